// Garro's skills in a battle on the sample data: the ring of shots standing upright in the
// world by the charge, and the beam whose strength, aim and quake follow the charge.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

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
