// Mardo's skills in a battle on the sample data: the two summonings with their shot, their chant
// repeated for 10 s and the camera circling the fighter; the ring volley by charge and target;
// the heal and its cap.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
const uint32_t kMardo = 14;
const float kFrame = 0.017f;
const float kSkillMotion = 1.2f;    // the sample's skill motions
const float kSampleLineSeconds = 1; // how long the sample's line 23 or 25 is spoken

using MardoSkills = CharacterSkills<kMardo>;
} // namespace

// The summonings: the shot (untargeted, kept) after the wind-up, then 10 s of chant with the
// line started again whenever none is spoken, stopped at the end, under a camera that circles
// the fighter's hips at its distance, 60 degrees a second; the larger one flashes once when the
// stage is dark.
TEST_F(MardoSkills, SummoningsAndTheirChant) {
    const struct {
        const char* name;
        SkillStart start;
        float windUp;
        uint8_t shot;
        float orbit;
        uint8_t voice;
        size_t flashes;
        uint8_t counter;
    } rows[] = {
        {"the summoning", {0, 0, 0}, 0.4f, 82, 5, 23, 0, SKILL_DONE_FIRST},
        {"the larger summoning", {1, 0, 0}, 2.0f, 84, 12, 25, 1, SKILL_DONE_FOURTH},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        float worstOrbit = 0, worstTurn = 0, chant = 0, lastAngle = 0;
        bool shotKept = true, chanting = false;
        eachFrame = [&] {
            if (f->skillPhase != 1 || f->state != CHARA_SKILL) return;
            chant += kFrame;
            shotKept = shotKept && f->shots[0] != nullptr;
            if (chant < 1.5f * kFrame) return; // the frame the shot leaves: the wind-up camera
            const CkldVector3 centre = SphereCentre(f, 0);
            const CkldVector3 d = f->skillCamera.eye - centre;
            worstOrbit = std::max(worstOrbit, std::fabs(d.Length() - r.orbit));
            worstOrbit = std::max(worstOrbit, (f->skillCamera.lookAt - centre).Length());
            const float angle = std::atan2(d.x, d.z) * 57.29578f;
            if (chanting) {
                float turn = std::fabs(angle - lastAngle);
                if (turn > 180) turn = 360 - turn;
                worstTurn = std::max(worstTurn, std::fabs(turn - 60 * kFrame));
            }
            lastAngle = angle;
            chanting = true;
        };
        const SkillRun run = RunSkill(f, r.start, 16);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, kSkillMotion + r.windUp + 10, 0.1f);
        EXPECT_NEAR(chant, 10, 0.05f);
        EXPECT_EQ(run.shots, std::vector<uint8_t>{r.shot});
        EXPECT_EQ(ShotsBy(f)[0].target, 0xFF);
        EXPECT_TRUE(shotKept);
        EXPECT_LT(worstOrbit, 1e-3f);
        EXPECT_LT(worstTurn, 0.05f) << "60 degrees a second";
        const size_t lines = CountBy(f, SENT_VOICE, r.voice);
        EXPECT_GE(lines, size_t(10 / (kSampleLineSeconds + kFrame)));
        EXPECT_LE(lines, size_t(10 / kSampleLineSeconds) + 1);
        EXPECT_EQ(CountBy(f, SENT_VOICE_STOP, r.voice), 1u) << "the last line cut off";
        EXPECT_EQ(CountOf(run.effects, 32), r.flashes);
        EXPECT_GT(run.darkness, 0);
        EXPECT_EQ(f->stats.counters[r.counter], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The volley: four shots 90 degrees apart below a full charge, eight 45 degrees apart at full;
// across the forward with a target, on a cone 45 degrees about it without one.
TEST_F(MardoSkills, VolleyByChargeAndTarget) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        size_t shots;
        float step;
    } rows[] = {
        {"tapped", 0, OPPONENT_STANDING, 4, 90},
        {"half charged", 0.6f, OPPONENT_GUARDING, 4, 90},
        {"fully charged", 1.5f, OPPONENT_STANDING, 8, 45},
        {"no target", 0, OPPONENT_NONE, 4, 90},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        const SkillRun run = RunSkill(f, {0, 1, r.hold}, 8);
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(f);
        ASSERT_EQ(shots.size(), r.shots);
        const CkldVector3 flat = FlatForward(f);
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_EQ(shots[i].codes[0], 83);
            EXPECT_EQ(shots[i].value, 0);
            EXPECT_NEAR(shots[i].direction.Dot(&flat), t ? 0.0f : 0.7071f, 2e-3f) << i;
            EXPECT_EQ(shots[i].target, t ? t->GetFighterIndex() : 0xFF);
            if (i > 0) {
                // Neighbours in the ring, measured about the forward axis.
                const CkldVector3 a = shots[i - 1].direction - flat * shots[i - 1].direction.Dot(&flat);
                const CkldVector3 b = shots[i].direction - flat * shots[i].direction.Dot(&flat);
                EXPECT_NEAR(a.AngleTo(&b), r.step, 0.05f) << i;
            }
        }
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The heal: 60 HP back, never above the maximum, the shown bar likewise; 2 s long.
TEST_F(MardoSkills, HealAndItsCap) {
    const struct {
        const char* name;
        float below; // HP under the maximum at the start
        float shownBelow;
        float healed;
    } rows[] = {
        {"far below", 200, 200, 60},
        {"20 below", 20, 20, 20},
        {"full", 0, 0, 0},
        {"the bar lagging behind", 100, 30, 60},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        const float max = float(f->maxHp);
        f->hp = max - r.below;
        f->shownHp = max - r.shownBelow;
        float hpAfterStart = 0, shownAfterStart = 0;
        bool seen = false;
        eachFrame = [&] {
            if (seen) return;
            hpAfterStart = f->hp;
            shownAfterStart = f->shownHp;
            seen = true;
        };
        const SkillRun run = RunSkill(f, {0, 2, 0}, 5);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, 2.0f, 2 * kFrame);
        // Training refills the HP slowly as well: a frame's worth at most on top.
        EXPECT_NEAR(hpAfterStart, max - r.below + r.healed, r.healed == r.below ? 0 : 1.5f);
        EXPECT_LE(shownAfterStart, max);
        EXPECT_LE(shownAfterStart, max - r.shownBelow + 60 + 1.5f);
        EXPECT_EQ(CountOf(run.effects, 32), 1u);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], 1u);
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The final skill: a catch is marked, reached 14 units short, circled ever faster at an
// unchanged distance and struck every 0.3 s without damage (the flourish on blows 1, 4, 7...),
// then hit for real from behind; a miss ends once the catching shot is gone or the opening's
// time has run out again; a catch lost while circled ends at once; none counts.
TEST_F(MardoSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        bool loseHold;
        bool counted;
    } rows[] = {
        {"nothing caught", OPPONENT_NONE, false, false},
        {"caught", OPPONENT_STANDING, false, true},
        {"hold lost while circled", OPPONENT_STANDING, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 30);
        const float hp = t ? t->hp : 0;
        uint8_t deepest = 0;
        float opening = 0, wait = 0, circling = 0, worstRadius = 0, radius = -1, hpBeforeLast = 0;
        float turnAt1 = 0, turnAt7 = 0, lastAngle = 0;
        bool reachedShortOf = false;
        std::vector<uint8_t> comboAtBlows;
        uint8_t combo = 0;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (f->skillPhase == 0) opening += kFrame;
            if (f->skillPhase == 1) wait += kFrame;
            if (f->skillPhase == 3 && t && f->owner) {
                const CkldVector3 d = t->position - f->position;
                if (!reachedShortOf) {
                    EXPECT_NEAR(d.Length(), 14, 0.05f) << "the dash stops 14 short";
                    reachedShortOf = true;
                }
                if (f->phaseTimer >= 0.6f + kFrame) {
                    circling += kFrame;
                    if (radius < 0) radius = d.Length();
                    worstRadius = std::max(worstRadius, std::fabs(d.Length() - radius));
                    const float angle = std::atan2(d.x, d.z) * 57.29578f;
                    float turn = std::fabs(angle - lastAngle);
                    if (turn > 180) turn = 360 - turn;
                    if (std::fabs(f->phaseTimer - 1) < kFrame / 2) turnAt1 = turn / kFrame;
                    if (std::fabs(f->phaseTimer - 7) < kFrame / 2) turnAt7 = turn / kFrame;
                    lastAngle = angle;
                    if (f->hitCount != combo) {
                        combo = f->hitCount;
                        comboAtBlows.push_back(combo);
                    }
                    hpBeforeLast = t->hp;
                    if (r.loseHold && f->phaseTimer > 3) BreakHold(f);
                } else {
                    lastAngle = std::atan2(d.x, d.z) * 57.29578f;
                }
            }
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 25);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        EXPECT_EQ(CountOf(run.effects, 32), 1u) << "the flash when the stage is dark";
        EXPECT_EQ(f->owner.Get(), nullptr);
        if (!t) {
            EXPECT_EQ(deepest, 1);
            EXPECT_LE(wait, opening + 2 * kFrame) << "the wait lasts no longer than the opening";
            continue;
        }
        ASSERT_EQ(deepest, r.counted ? 4 : 3);
        EXPECT_GE(CountOf(run.effects, 296), 1u) << "the catch is marked";
        EXPECT_LT(worstRadius, 0.05f);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_NE(t->state, CHARA_HELD);
        if (r.loseHold) {
            EXPECT_EQ(t->hp, hp);
            EXPECT_LT(circling, 3);
            continue;
        }
        EXPECT_NEAR(circling, 8 - 0.6f, 0.05f);
        EXPECT_NEAR(turnAt1, 160, 6) << "160 degrees a second at 1 s";
        EXPECT_NEAR(turnAt7, 1120, 30) << "1120 at 7 s";
        // One blow each 0.3 s (18 frames) from 0.6 s to 8 s, none of them hurting; the first may
        // come early, its clock running on from the dash.
        ASSERT_GE(comboAtBlows.size(), size_t((8 - 0.6f) / (18 * kFrame)));
        ASSERT_LE(comboAtBlows.size(), size_t((8 - 0.6f) / (18 * kFrame)) + 1);
        for (size_t i = 0; i < comboAtBlows.size(); ++i)
            EXPECT_EQ(comboAtBlows[i], i + 1);
        EXPECT_EQ(CountOf(run.effects, 298), (comboAtBlows.size() + 2) / 3);
        EXPECT_EQ(hpBeforeLast, hp);
        EXPECT_LT(t->hp, hp) << "the heavy blow";
        EXPECT_EQ(run.shots.back(), 131);
    }
}
