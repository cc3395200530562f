// Vorpe1's skills in a battle on the sample data: the grabbing dash that catches, clings to and
// beats its catch six times (only the last beat hurts), that misses, and whose catch is lost
// half way; the wind blast whose strength and length follow the charge, aimed only through its
// direction and only within 45 degrees of the fighter's forward.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
const uint32_t kVorpe1 = 10;
const float kFrame = 0.017f;
const float kSkillMotion = 1.2f; // the sample's skill motions

using Vorpe1Skills = CharacterSkills<kVorpe1>;
} // namespace

// The grab: a catch ahead is beaten six times at the own motion's beat times while the fighter
// clings at the catch's radius less 0.8, facing it; beats 1 to 5 only raise the combo, the sixth
// deals the damage and lets go; the skill counts 0.6 s later. Nothing to catch: 1.0 s of dash
// straight ahead, then an uncounted end.
TEST_F(Vorpe1Skills, GrabAndBeating) {
    const struct {
        const char* name;
        SkillOpponent against;
        float distance;
        bool caught;
    } rows[] = {
        {"a standing opponent ahead", OPPONENT_STANDING, 12, true},
        {"an opponent far away", OPPONENT_STANDING, 240, false},
        {"no target", OPPONENT_NONE, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, r.distance);
        const float hp = t ? t->hp : 0;
        const CkldVector3 start = f->position;
        const float yaw = f->facing.y;
        std::vector<float> beatAt;        // own motion time at each beat
        std::vector<uint32_t> beatFrame;  // the frame of each beat
        std::vector<float> hpAtBeat;      // the catch's HP after each beat
        std::vector<uint8_t> comboAtBeat; // the combo after each beat
        float worstCling = 0, worstFacing = 0, dashSeconds = 0, releasedAt = -1, clock = 0;
        uint8_t beats = 0;
        uint32_t frames = 0;
        eachFrame = [&] {
            clock += kFrame;
            ++frames;
            if (f->skillPhase == 1) dashSeconds += kFrame;
            if (f->skillPhase == 2 && f->owner && f->skillCounter >= 1 && f->skillCounter < 6) {
                CChara* held = f->owner;
                const CkldVector3 d = held->position - f->position;
                worstCling = std::max(worstCling, std::fabs(d.Length() - (held->radius - 0.8f)));
                worstFacing = std::max(worstFacing, FlatForward(f).AngleTo(&d));
            }
            if (f->skillCounter != beats && f->skillPhase == 2) {
                beats = f->skillCounter;
                beatAt.push_back(f->motionTime);
                beatFrame.push_back(frames);
                hpAtBeat.push_back(t ? t->hp : 0);
                comboAtBeat.push_back(f->hitCount);
            }
            if (releasedAt < 0 && beats == 6 && !f->owner) releasedAt = clock;
        };
        const SkillRun run = RunSkill(f, {0, 0, 0}, 8);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], r.caught ? 1u : 0u);
        EXPECT_GT(run.darkness, 0);
        if (!r.caught) {
            EXPECT_EQ(beats, 0);
            EXPECT_NEAR(dashSeconds, 1.0f, 3 * kFrame);
            if (t) {
                EXPECT_EQ(t->hp, hp);
            } else {
                // Straight ahead along the yaw it started with.
                const CkldVector3 moved = f->position - start;
                const CkldVector3 ahead = TurnedAboutY(CkldVector3::Make(0, 0, -1), yaw);
                EXPECT_LT(ahead.AngleTo(&moved), 1.0f);
            }
            continue;
        }
        ASSERT_EQ(beats, 6);
        // The sample's motion lasts 1.2 s: the beats due later land as it ends, one a frame.
        const float times[6] = {0.8f, 1.05f, 1.3f, 1.55f, 1.8f, 2.05f};
        for (int n = 0; n < 6; ++n) {
            SCOPED_TRACE("beat " + std::to_string(n + 1));
            if (times[n] < kSkillMotion) {
                EXPECT_GE(beatAt[size_t(n)], times[n]);
                EXPECT_LT(beatAt[size_t(n)], times[n] + 2.5f * kFrame);
            } else {
                EXPECT_NEAR(beatAt[size_t(n)], kSkillMotion, 1e-3);
                if (times[n - 1] >= kSkillMotion) {
                    EXPECT_EQ(beatFrame[size_t(n)], beatFrame[size_t(n - 1)] + 1);
                }
            }
            if (n < 5) {
                EXPECT_EQ(hpAtBeat[size_t(n)], hp) << "no damage before the last beat";
                EXPECT_EQ(comboAtBeat[size_t(n)], n + 1);
            }
        }
        EXPECT_LT(t->hp, hp) << "the last beat hurts";
        EXPECT_EQ(CountOf(run.effects, 8), 6u);
        EXPECT_LT(worstCling, 0.05f);
        EXPECT_LT(worstFacing, 3.0f);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_NE(t->state, CHARA_HELD);
        ASSERT_GE(releasedAt, 0);
        EXPECT_NEAR(clock - releasedAt, 0.6f, 2 * kFrame) << "the closing";
    }
}

// A catch freed by someone else half way: no more beats, the closing at once, counted.
TEST_F(Vorpe1Skills, CatchLostHalfWay) {
    Begin(OPPONENT_STANDING);
    PlaceAhead(f, t, 12);
    const float hp = t->hp;
    eachFrame = [&] {
        if (f->skillCounter == 3) BreakHold(f);
    };
    const SkillRun run = RunSkill(f, {0, 0, 0}, 8);
    eachFrame = nullptr;
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(f->skillCounter, 3);
    EXPECT_EQ(CountOf(run.effects, 8), 3u);
    EXPECT_EQ(t->hp, hp);
    EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
    EXPECT_EQ(CleanEnd(f), "");
}

// The blast: strength and length follow the charge at the moment of the shot (0 and 1.0 s
// tapped, 1 and 3.0 s at full charge, 1 + 2 x the charge seconds between); the shot carries no
// target; the quake shakes the stage.
TEST_F(Vorpe1Skills, BlastByCharge) {
    const struct {
        const char* name;
        float hold;
        float strength;
    } rows[] = {
        {"tapped", 0, 0},
        {"half charged", 0.6f, 0.6f * 0.8f},
        {"fully charged", 1.5f, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        PlaceAhead(f, t, 60);
        float blast = 0;
        bool armouredAfter = false, shotKept = false;
        eachFrame = [&] {
            if (f->skillPhase == 3) {
                blast += kFrame;
                shotKept = shotKept || f->shots[0] != nullptr;
            }
            if (f->skillPhase == 4) armouredAfter = armouredAfter || f->skillArmour;
        };
        const SkillRun run = RunSkill(f, {0, 1, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(f);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 4);
        EXPECT_NEAR(shots[0].value, r.strength, 0.05f);
        EXPECT_EQ(shots[0].target, 0xFF) << "aimed only through its direction";
        EXPECT_NEAR(blast, 1 + 2 * shots[0].value, 0.03f) << "the length of the charge at the shot";
        EXPECT_TRUE(shotKept);
        EXPECT_EQ(f->shots[0], nullptr) << "let go when the blast ends";
        EXPECT_FALSE(armouredAfter);
        EXPECT_NEAR(run.quake, 0.08f, 1e-4);
        EXPECT_GT(run.darkness, 0);
        EXPECT_EQ(CountOf(run.effects, 44), r.hold >= 1.25f ? 1u : 0u) << "the full-charge flash";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The aim: toward the target's body sphere when it stands within 45 degrees of the forward
// direction as the shot leaves, else (and without a target) straight along the forward.
TEST_F(Vorpe1Skills, BlastAimsOnlyWithinLimit) {
    const struct {
        const char* name;
        SkillOpponent against;
        float side; // degrees off the forward the opponent is moved to just before the shot
        bool aimed;
    } rows[] = {
        {"ahead", OPPONENT_STANDING, 0, true},
        {"30 degrees off", OPPONENT_STANDING, 30, true},
        {"90 degrees off", OPPONENT_STANDING, 90, false},
        {"no target", OPPONENT_NONE, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 60);
        bool moved = false;
        CkldVector3 bodyAtShot;
        eachFrame = [&] {
            if (t && f->shots[0] && bodyAtShot.LengthSq() == 0) t->GetBodySphereCentre(&bodyAtShot);
            if (!t || moved || f->skillPhase != 2 || f->phaseTimer < 0.6f - 1.5f * kFrame) return;
            // Set aside just before the shot (the fighter turns 5 degrees a frame at most).
            t->position = f->position + TurnedAboutY(FlatForward(f), r.side) * 60;
            t->UpdatePose();
            moved = true;
        };
        const SkillRun run = RunSkill(f, {0, 1, 0}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(f);
        ASSERT_EQ(shots.size(), 1u);
        const CkldVector3 d = shots[0].direction;
        const CkldVector3 forward = Forward(f);
        if (r.aimed) {
            const CkldVector3 toward = (bodyAtShot - shots[0].position).Normalized();
            EXPECT_LT(d.AngleTo(&toward), 2.0f);
        } else {
            EXPECT_LT(d.AngleTo(&forward), 6.0f) << "along the forward";
        }
    }
}
