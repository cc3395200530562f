// The passes over the shots and what shots do to a moving fighter: the pulls, the solid
// blocking, the skill that shots leave alone, the blast's falloff, marker contact and the
// computer opponent's sensing of incoming shots.
#include "battle/shot_behaviour.h"
#include "battle/shot_common.h"
#include "battle/shot_effects.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/shot_kit.h"

#include <gtest/gtest.h>

namespace {
struct ShotForces : ShotTest {
    CChara* owner = nullptr;
    CChara* f = nullptr; // at the origin, its body sphere at y = 4
    void SetUp() override {
        ShotTest::SetUp();
        owner = FighterAt(0, 0, -900, 0, 0);
        f = FighterAt(0, 0, 0, 1, 1);
    }
    // The displacement the shots leave of a fighter about to move by `moving` this frame.
    CkldVector3 Forces(const CkldVector3& moving) {
        f->displacement = moving;
        ApplyShotForces(f);
        return f->displacement;
    }
};

void ExpectNear(const CkldVector3& a, const CkldVector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

// The blast hands on its power and knock in full at its centre, half at 20 units, nothing from
// 40 units on (never less); the knock picks the attack level and the reaction.
TEST(BlastFalloff, PowerAndKnockByDistance) {
    struct Row {
        int16_t power;
        float knock, distance;
        int16_t damage;
        float handed;
        uint8_t level, reaction;
    } rows[] = {
        {35, 35, 0, 35, 35, 3, 10},         {35, 35, 20, 17, 17.5f, 2, 5}, {35, 35, 40, 0, 0, 0, 4},
        {35, 35, 60, 0, 0, 0, 4},           {35, 35, 500, 0, 0, 0, 4},     {60, 60, 30, 15, 15, 0, 4},
        {60, 60, 10, 45, 45, 3, 10},        {60, 40, 10, 45, 30, 2, 5},    {10, 10, 0, 10, 10, 0, 4},
        {32767, 100, 0, 32767, 100, 3, 10},
    };
    for (const Row& r : rows) {
        const CBlastHit h = GetBlastHit(r.power, r.knock, r.distance);
        SCOPED_TRACE(r.distance);
        EXPECT_EQ(h.damage, r.damage);
        EXPECT_NEAR(h.knock, r.handed, 1e-4f);
        EXPECT_EQ(h.level, r.level);
        EXPECT_EQ(h.reaction, r.reaction);
    }
}

// A blast never strikes the fighter whose hit made it; it strikes another one in reach once.
TEST_F(ShotForces, BlastsSpareTheFighterTheyCameFrom) {
    CChara* near = FighterAt(10, 0, 0, 2, 1);
    CShot* blast = Make(131, V(5, 4, 0), V(0, 0, 1), 35, owner, f);
    EXPECT_EQ(blast->param.power, 35);
    blast->param.radius = 30;
    EXPECT_EQ(blast->HitChara(f), 0u);
    EXPECT_EQ(blast->HitChara(near), 1u);
    EXPECT_EQ(blast->hitCounts[2], 1);
    EXPECT_FLOAT_EQ(blast->hitTimers[2], 2.0f);
    EXPECT_EQ(blast->HitChara(near), 0u); // timer running and its one hit landed
    CShot* weak = Make(132, V(5, 4, 0), V(0, 0, 1), 4.7f, owner);
    EXPECT_EQ(weak->param.power, 10);
    EXPECT_FLOAT_EQ(weak->param.knock, 4.7f);
    CShot* strong = Make(132, V(5, 4, 0), V(0, 0, 1), 23.9f, owner);
    EXPECT_EQ(strong->param.power, 23);
    EXPECT_FLOAT_EQ(strong->param.knock, 23.9f);
}

// Pulls: type 84 draws fighters within 500 and never blocks them then; type 77 draws only
// those ahead of it and never nearer than its body radius and 10 units; type 64 draws within
// 300 while it is young. Type 73 does nothing at first.
TEST_F(ShotForces, PullsByType) {
    const float dt = 0.017f;
    {
        CShot* s = Make(84, V(0, 4, -300), V(0, 0, 1), 0, owner);
        ExpectNear(Forces(V(0, 0, 0)), V(0, 0, -200.0f * 0.5f * dt));
        s->position.Set(0, 4, -503); // beyond 500 it is a solid shot: the fighter halts at it
        const float halted = Forces(V(0, 0, -3)).z;
        EXPECT_GT(halted, -3.0f);
        EXPECT_LT(halted, -1.0f);
        s->Destroy();
    }
    {
        CShot* s = Make(77, V(0, 0, -100), V(0, 0, 1), 0, owner); // facing the fighter: it is ahead
        ExpectNear(Forces(V(0, 0, 0)), V(0, 0, -500.0f * dt));
        s->position.Set(0, 0, -11); // 11 from its feet: pushed back out to 12
        ExpectNear(Forces(V(0, 0, 0)), V(0, 0, 1.0f));
        s->position.Set(0, 0, -800);
        ExpectNear(Forces(V(0, 0, 0)), V(0, 0, -250.0f * dt));
        s->direction.Set(0, 0, -1); // the fighter is behind it now: no pull, the shot is solid
        ExpectNear(Forces(V(0, 0, 2)), V(0, 0, 0));
        s->Destroy();
    }
    {
        CShot* s = Make(64, V(0, -8, -100), V(0, 0, 1), 0, owner); // pulls from 12 above itself
        ExpectNear(Forces(V(0, 0, 0)), V(0, 0, -200.0f * dt));
        s->param.lifetime = 0.79f;
        ExpectNear(Forces(V(0, 0, 0)), V(0, 0, 0));
        s->Destroy();
    }
    {
        CShot* s = Make(73, V(0, 4, -5), V(0, 0, 1), 0, owner);
        ExpectNear(Forces(V(0, 0, -3)), V(0, 0, -3));
        s->param.lifetime = 1.9f;
        const float halted = Forces(V(0, 0, -3)).z;
        EXPECT_GT(halted, -3.0f);
        EXPECT_LT(halted, 0.0f);
        s->Destroy();
    }
}

// A solid shot stops the fighter where its first hit sphere would meet it; shots that do not
// block, or that have landed all their hits on it, let it through.
TEST_F(ShotForces, SolidShotsHaltTheFighterAtTheFirstSphereTheyMeet) {
    CShot* wall = Make(6, V(0, 4, -12), V(0, 0, 1), 0, owner); // radius 6
    const CkldVector3 left = Forces(V(0, 0, -10));
    EXPECT_GT(left.z, -10.0f);
    EXPECT_LT(left.z, -4.0f); // sphere 1 (radius 1) meets it 7 short of its centre
    EXPECT_EQ(left.x, 0.0f);
    ExpectNear(Forces(V(0, 0, 10)), V(0, 0, 10)); // moving away
    wall->hitCounts[1] = 1;
    ExpectNear(Forces(V(0, 0, -10)), V(0, 0, -10));
    wall->Destroy();
    for (uint8_t type : {61, 65, 67, 74, 82, 123, 144, 2}) {
        SCOPED_TRACE(int(type));
        CShot* s = Make(type, V(0, 4, -12), V(0, 0, 1), 0, owner);
        s->param.radius = 6;
        ExpectNear(Forces(V(0, 0, -10)), V(0, 0, -10));
        s->Destroy();
    }
    // A fighter that cannot be pushed is not pulled, but still halts.
    CShot* pull = Make(84, V(0, 4, -300), V(0, 0, 1), 0, owner);
    f->state = CHARA_SKILL;
    ASSERT_FALSE(f->IsPushable());
    ExpectNear(Forces(V(0, 0, 0)), V(0, 0, 0));
    pull->Destroy();
}

// While a fighter runs skill 82 in its third phase, or is held by one who does, no shot hits,
// pulls or touches it.
TEST_F(ShotForces, TheShieldingSkillLeavesFightersAlone) {
    CShot* pull = Make(84, V(0, 4, -300), V(0, 0, 1), 0, owner);
    CShot* marker = Make(144, V(0, 4, -30), V(0, 0, 1));
    CChara* holder = FighterAt(500, 0, 0, 3, 1);
    const CkldVector3 still = V(0, 0, 0);
    struct Row {
        const char* name;
        uint8_t state, skill, phase;
        bool exempt;
    } rows[] = {
        {"free", CHARA_FREE, 0, 0, false},
        {"skill 82 in phase 3", CHARA_SKILL, 82, 3, true},
        {"protected skill 82 in phase 3", CHARA_PROTECTED_SKILL, 82, 3, true},
        {"skill 82 in phase 2", CHARA_SKILL, 82, 2, false},
        {"another skill in phase 3", CHARA_SKILL, 81, 3, false},
        {"held by skill 82 in phase 3", CHARA_HELD, 0, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const bool held = r.state == CHARA_HELD;
        f->state = held ? uint8_t(CHARA_HELD) : r.state;
        f->skillId = r.skill;
        f->skillPhase = r.phase;
        f->owner = held ? holder : nullptr;
        holder->state = CHARA_SKILL;
        holder->skillId = 82;
        holder->skillPhase = 3;
        EXPECT_EQ(IsExemptFromShots(f), r.exempt ? 1u : 0u);
        EXPECT_EQ(HitTestMarkerShots(f, &still), r.exempt ? 0u : 1u);
        if (!held) {
            const bool pulled = Forces(V(0, 0, 0)).z < 0.0f;
            EXPECT_EQ(pulled, !r.exempt && f->IsPushable());
        }
    }
    (void)pull;
    (void)marker;
}

// The computer opponent's sensing: the first shot aimed at the fighter within its radius and a
// margin and moving toward it; whether a shot heads at a fighter at all.
TEST_F(ShotForces, SensingIncomingShots) {
    CShot* away = Make(0, V(0, 4, -10), V(0, 0, -1), 0, owner, f);
    away->step = V(0, 0, -3);
    CShot* other = Make(0, V(0, 4, -10), V(0, 0, 1), 0, owner, owner);
    other->step = V(0, 0, 3);
    CShot* far = Make(0, V(0, 4, -40), V(0, 0, 1), 0, owner, f);
    far->step = V(0, 0, 3);
    CShot* near = Make(0, V(0, 4, -10), V(0, 0, 1), 0, owner, f);
    near->step = V(0, 0, 3);
    EXPECT_EQ(FindIncomingShot(f, 20), near);
    EXPECT_EQ(FindIncomingShot(f, 9), nullptr);
    EXPECT_EQ(FindIncomingShot(f, 50), far);
    EXPECT_EQ(FindIncomingShot(owner, 1000), nullptr);
    EXPECT_EQ(near->IsHeadingAt(f), 1u);
    EXPECT_EQ(away->IsHeadingAt(f), 0u);
    EXPECT_EQ(near->IsHeadingAt(owner), 0u); // its own owner
    CShot* inert = Make(2, V(0, 4, -10), V(0, 0, 1), 0, owner, f);
    inert->step = V(0, 0, 3);
    EXPECT_EQ(inert->IsHeadingAt(f), 0u);
    EXPECT_EQ(near->IsHeadingAt(nullptr), 0u);
}

// The passes: a fighter that cannot be hit is tested by no shot; the held beams' touch pass
// only tests the beams aimed at that fighter.
TEST_F(ShotForces, PassesSkipWhatTheyShouldNotTest) {
    CShot* s = Make(4, V(0, 4, -20), V(0, 0, 1), 0, owner);
    s->step = V(0, 0, 25);
    f->invincibleTime = 1;
    EXPECT_EQ(HitShotsOnChara(f), 0u);
    EXPECT_EQ(s->hitCounts[1], 0);
    f->invincibleTime = 0;
    EXPECT_EQ(HitShotsOnChara(f), 1u);
    EXPECT_EQ(s->hitCounts[1], 1);

    CShot* held = Make(94, V(0, 4, -20), V(0, 0, 1), 0, owner, owner);
    held->step = V(0, 0, 25);
    EXPECT_EQ(HitTestBeamsOnChara(f), 0u);
    held->target = f;
    EXPECT_EQ(HitTestBeamsOnChara(f), 1u);
    EXPECT_NEAR(held->position.z + held->step.z, -1.25f, 0.6f);
}

// The owner-held beams (4, 15, 41, 105) start at their owner's first attachment point (41 eight
// units further along its facing) and turn with the owner; other types and a beam without an
// owner stay where they are.
TEST_F(ShotForces, HeldBeamsFollowTheirOwner) {
    const struct {
        uint8_t type;
        bool owned;
        bool follows;
        float ahead;
    } rows[] = {{4, true, true, 0},   {15, true, true, 0},  {41, true, true, 8},
                {105, true, true, 0}, {94, true, false, 0}, {4, false, false, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + (r.owned ? "" : " without an owner"));
        ClearShots();
        owner->facing = V(0, 30, 0);
        const CkldVector3 forward = TurnedByFacing(V(0, 0, -1), owner->facing);
        const CkldVector3 from = owner->position + V(0, 4, 0);
        CShot* s = Make(r.type, from, forward, 0, r.owned ? owner : nullptr);
        ASSERT_NE(s, nullptr);
        s->step = forward * 25;
        const CkldVector3 way = s->direction;
        // The owner moves its point and turns by 45 degrees.
        owner->attachPointPositions[0] = owner->position + V(3, 5, -1);
        owner->facing = V(0, 75, 0);
        const CkldVector3 turned = TurnedByFacing(V(0, 0, -1), owner->facing);
        EXPECT_EQ(s->FollowOwner(), r.follows ? 1u : 0u);
        if (!r.follows) {
            ExpectNear(s->position, from);
            ExpectNear(s->direction, way);
            continue;
        }
        ExpectNear(s->position, owner->attachPointPositions[0] + turned * r.ahead);
        ExpectNear(s->direction.Normalized(), turned);
        EXPECT_NEAR(s->direction.Length(), way.Length(), 1e-2f);
        ExpectNear(s->step, turned * 25);
        // Once turned it keeps its way until the owner turns again.
        EXPECT_EQ(s->FollowOwner(), 1u);
        ExpectNear(s->direction.Normalized(), turned);
    }
}
