// Garro's skills in a battle on the sample data: the ring of shots standing upright in the
// world by the charge, and the beam whose strength, aim and quake follow the charge.
#include "battle/effect_instance.h"
#include "battle/stage_file.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const uint32_t kGarro = 9;
const float kFrame = 0.017f;

using GarroSkills = CharacterSkills<kGarro>;
} // namespace

// The ring: 12 shots 30 degrees apart at a full charge, 6 shots 60 degrees apart below it, in
// the world's upright x-y plane whatever the facing, the last pointing straight up, with no
// target; the circle appears, loops and vanishes.
TEST_F(GarroSkills, RingByCharge) {
    const struct {
        const char* name;
        float hold;
        float yaw; // the fighter's facing
        size_t shots;
    } rows[] = {
        {"tapped", 0, 0, 6},
        {"held short of a full charge", 1.2f, 0, 6},
        {"fully charged", 3, 0, 12},
        {"fully charged, turned", 3, 70, 12},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        f->facing.y = r.yaw;
        f->UpdatePose();
        const SkillRun run = RunSkill(f, {0, 0, r.hold}, 8);
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = Shots(14);
        ASSERT_EQ(shots.size(), r.shots);
        const float step = 360.0f / float(r.shots);
        for (size_t k = 0; k < shots.size(); ++k) {
            const float a = step * float(k + 1) * float(M_PI) / 180;
            EXPECT_NEAR(shots[k].direction.x, -std::sin(a), 1e-4f) << "shot " << k;
            EXPECT_NEAR(shots[k].direction.y, std::cos(a), 1e-4f) << "shot " << k;
            EXPECT_NEAR(shots[k].direction.z, 0, 1e-4f) << "shot " << k;
            EXPECT_EQ(shots[k].target, 0xFF);
        }
        EXPECT_EQ(CountOf(run.effects, 77), 1u) << "the circle appears";
        EXPECT_EQ(CountOf(run.effects, 78), 1u) << "and loops";
        EXPECT_EQ(CountOf(run.effects, 79), 1u) << "and vanishes";
        EXPECT_EQ(CountOf(run.effects, 44), r.shots == 12 ? 1u : 0u) << "the full-charge flash";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
        EXPECT_EQ(f->loopSoundId, 0xFFFF);
    }
}

// The beam: let go at once it fires 0.45 s after the release with strength 0 and shakes for
// 1.0 s; fully charged after 0.6 s with strength 1 and for 2.0 s; it flies at a target's body
// within 15 degrees of the forward direction, else straight ahead, and never carries a target.
TEST_F(GarroSkills, BeamByCharge) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        float strength, aim, quake;
    } rows[] = {
        {"tapped", 0, OPPONENT_STANDING, 0, 0.45f, 1},
        {"fully charged", 3, OPPONENT_STANDING, 1, 0.6f, 2},
        {"no target", 3, OPPONENT_NONE, 1, 0.6f, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 80);
        float aim = 0, quake = 0;
        CkldVector3 forward = {}, from = {}, body = {};
        eachFrame = [&] {
            if (f->state != CHARA_SKILL) return;
            if (f->skillPhase == 2) aim += kFrame;
            if (f->skillPhase == 3) quake += kFrame;
            if (!Shots(15).empty()) return;
            forward = Forward(f);
            from = *AttachPoint(f, 0);
            if (t) t->GetBodySphereCentre(&body);
        };
        const SkillRun run = RunSkill(f, {0, 1, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = Shots(15);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NEAR(shots[0].value, r.strength, 1e-4f);
        EXPECT_EQ(shots[0].target, 0xFF);
        const CkldVector3 expected = t ? (body - from).Normalized() : forward;
        EXPECT_NEAR(shots[0].direction.AngleTo(&expected), 0, 1);
        EXPECT_NEAR(aim, r.aim, kFrame + 1e-3f);
        EXPECT_NEAR(quake, r.quake, kFrame + 1e-3f);
        EXPECT_GT(run.quake, 0);
        EXPECT_EQ(CountOf(run.effects, 79), 1u) << "the circle vanishes";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
        EXPECT_EQ(f->shots[0], nullptr);
    }
}

// The bind: only a full charge binds; the target must stand within reach when the motion
// nears its end, and still stand on the circle when the strike rises under it 0.4 s after the
// circles formed; a guard of kind 2 or more holds it off, a lesser one does not. The count is
// made by the landed bind.
TEST_F(GarroSkills, BindByChargeReachAndGuard) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        float distance;
        int guardKind; // -1: the character's own
        bool stepOff;  // the target steps off the circle before the strike
        uint8_t deepest;
        bool struck, held; // the bind struck (and counted); the target taken by it
    } rows[] = {
        {"released short", 0.5f, OPPONENT_STANDING, 20, -1, false, 0, false, false},
        {"no target", 3, OPPONENT_NONE, 0, -1, false, 1, false, false},
        {"within reach", 3, OPPONENT_STANDING, 59.5f, -1, false, 3, true, true},
        {"beyond reach", 3, OPPONENT_STANDING, 60.5f, -1, false, 1, false, false},
        // A lesser guard lets the strike through; the guard itself then decides the reaction.
        {"guard of kind 1", 3, OPPONENT_GUARDING, 20, 1, false, 3, true, false},
        {"guard of kind 2", 3, OPPONENT_GUARDING, 20, 2, false, 3, false, false},
        {"stepped off the circle", 3, OPPONENT_STANDING, 20, -1, true, 3, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) {
            PlaceAhead(f, t, r.distance);
            if (r.guardKind >= 0) t->guardType = uint8_t(r.guardKind);
        }
        uint8_t deepest = 0;
        bool bound = false, moved = false;
        eachFrame = [&] {
            if (f->state != CHARA_SKILL) return;
            deepest = std::max(deepest, f->skillPhase);
            if (t && t->reactionType == 13 && t->state == CHARA_HIT_STUN) bound = true;
            if (r.stepOff && !moved && f->GetEffectSlot(6)) {
                t->position.x += 20;
                moved = true;
            }
        };
        const SkillRun run = RunSkill(f, {0, 2, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(deepest, r.deepest);
        EXPECT_EQ(bound, r.held);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], r.struck ? 1u : 0u);
        EXPECT_EQ(CountOf(run.effects, 85), r.deepest == 3 ? 1u : 0u) << "the strike under the target";
        EXPECT_EQ(CountOf(run.effects, 77), r.deepest == 3 ? 2u : 0u) << "a circle under each";
        EXPECT_EQ(CountOf(run.effects, 79), r.deepest == 3 ? 2u : 0u) << "both vanish";
        EXPECT_EQ(CleanEnd(f), "");
    }
}

// The pillars rise at 1.0, 1.6, 2.2 and 2.8 s, 240 units out ahead and at 90, 180 and 270
// degrees from the facing, high above the arena; the four shots fall straight down from below
// them, the stage quakes and the skill is counted.
TEST_F(GarroSkills, PillarsAroundTheFacing) {
    for (const float yaw : {0.0f, 70.0f}) {
        SCOPED_TRACE(yaw);
        Begin(OPPONENT_STANDING);
        f->facing.y = yaw;
        f->UpdatePose();
        const float top = GetBattleStage()->GetHalfExtents()->y;
        float raised[4] = {-1, -1, -1, -1};
        CkldVector3 at[4] = {};
        eachFrame = [&] {
            if (f->skillPhase != 0) return;
            for (int k = 0; k < 4; ++k)
                if (raised[k] < 0 && f->GetEffectSlot(uint8_t(6 + k))) {
                    raised[k] = f->phaseTimer;
                    at[k] = *f->GetEffectSlot(uint8_t(6 + k))->GetPosition();
                }
        };
        const CkldVector3 from = f->position;
        const SkillRun run = RunSkill(f, {1, 0, 0}, 16);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(raised[k], 1.0f + 0.6f * float(k), kFrame + 1e-3f);
            const CkldVector3 out = TurnedAboutY(CkldVector3::Make(0, 0, -240), yaw + 90.0f * float(k));
            EXPECT_NEAR(at[k].x, from.x + out.x, 0.01f);
            EXPECT_NEAR(at[k].z, from.z + out.z, 0.01f);
            EXPECT_NEAR(at[k].y, top + 21, 0.01f);
        }
        const std::vector<SentEvent> shots = Shots(16);
        ASSERT_EQ(shots.size(), 4u);
        for (size_t k = 0; k < shots.size(); ++k) {
            EXPECT_NEAR(shots[k].position.y, top + 15, 0.01f) << "shot " << k;
            EXPECT_NEAR(shots[k].direction.Normalized().y, -1, 1e-5f) << "shot " << k;
        }
        EXPECT_GT(run.quake, 0);
        EXPECT_EQ(CountOf(run.effects, 79), 1u) << "the circle vanishes";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(f->shots[k], nullptr);
    }
}

// The final skill: three flashes, then the binding circle where the target stood; a target
// still on it when it has formed is bound; five slashes at the run's slash times between four
// banish moves (the last behind the bound fighter), a rush of cuts, and the heavy blow from in
// front of it with the back turned. A missing, guarding or departed target, or a hold broken
// from outside, ends the skill uncounted with the fighter shown.
TEST_F(GarroSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        int guardKind;
        bool stepOff, breakHold;
        bool counted;
    } rows[] = {
        {"no target", OPPONENT_NONE, -1, false, false, false},
        {"bound", OPPONENT_STANDING, -1, false, false, true},
        {"guard of kind 2", OPPONENT_GUARDING, 2, false, false, false},
        {"stepped off the circle", OPPONENT_STANDING, -1, true, false, false},
        {"hold broken while slashing", OPPONENT_STANDING, -1, false, true, false},
    };
    const float kSlashes[] = {0.28f, 0.64f, 1.06f, 1.48f, 1.94f};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) {
            PlaceAhead(f, t, 20);
            if (r.guardKind >= 0) t->guardType = uint8_t(r.guardKind);
        }
        const float hp = t ? t->hp : 0;
        std::vector<float> slashTimes;
        uint32_t slashes = 0, banishes = 0;
        bool behind = false, placed = false, moved = false, protectedSkill = false;
        float gap = 0, awayDot = 0;
        eachFrame = [&] {
            if (f->state == CHARA_PROTECTED_SKILL) protectedSkill = true;
            if (r.stepOff && !moved && f->GetEffectSlot(5) && f->skillPhase == 0) {
                t->position.x += 20;
                moved = true;
            }
            if (!t || !f->owner) return;
            if (f->skillPhase == 2 && f->hitMask > slashes) {
                slashes = f->hitMask;
                slashTimes.push_back(f->motionTime);
            }
            if (f->skillPhase == 2 && f->skillCounter > banishes) {
                banishes = f->skillCounter;
                if (banishes == 4) {
                    const CkldVector3 fromHeld = f->position - t->position, ahead = Forward(t);
                    behind = fromHeld.Dot(&ahead) < 0;
                }
            }
            if (r.breakHold && f->skillPhase == 2 && slashes == 2) BreakHold(f);
            if (f->skillPhase == 3 && !placed) {
                placed = true;
                CkldVector3 d = f->position - t->position;
                d.y = 0;
                gap = d.Length();
                const CkldVector3 ahead = FlatForward(f);
                awayDot = d.Normalized().Dot(&ahead);
            }
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 25);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        EXPECT_EQ(CountOf(run.effects, 93), 3u) << "three flashes";
        EXPECT_EQ(CountOf(run.effects, 94), t ? 1u : 0u) << "the binding circle";
        EXPECT_FLOAT_EQ(f->alpha, 1);
        EXPECT_EQ(CleanEnd(f), "");
        if (t) {
            EXPECT_EQ(t->owner.Get(), nullptr);
            EXPECT_NE(t->state, CHARA_HELD);
        }
        if (!r.counted) {
            if (t && !r.breakHold) {
                EXPECT_FLOAT_EQ(t->hp, hp);
            }
            continue;
        }
        EXPECT_TRUE(protectedSkill);
        ASSERT_EQ(slashTimes.size(), 5u);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_NEAR(slashTimes[k], kSlashes[k], 2 * kFrame + 1e-3f) << "slash " << k;
        EXPECT_EQ(banishes, 4u);
        EXPECT_TRUE(behind) << "the fourth reappearance behind the bound fighter";
        EXPECT_TRUE(placed);
        EXPECT_NEAR(gap, t->radius + f->radius + 2, 0.05f) << "in front of it";
        EXPECT_GT(awayDot, 0.99f) << "its back turned";
        EXPECT_GE(f->hitCount, 18) << "the slashes and the rush";
        EXPECT_LT(t->hp, hp) << "the heavy blow";
    }
}
