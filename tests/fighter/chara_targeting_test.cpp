// The targeting services: the near target within 40 units, the head and upper body turning
// toward the target within their limits, turning the whole fighter, and the curve helpers.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Targeting : ::testing::Test {
    FighterKit kit;
    CChara* f = nullptr;
    CChara* others[3] = {};
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter(1, 0);
        for (int i = 0; i < 3; ++i)
            others[i] = kit.Fighter(2u << i, 1);
    }
};
} // namespace

TEST_F(Targeting, TheNearTargetIsTheClosestWithinForty) {
    const struct {
        const char* row;
        float x[3];
        int target;  // index of f's target among the others, -1 none
        int downed;  // index of a downed one, -1 none
        int nearest; // expected, -1 none
    } rows[] = {
        {"the closest wins", {30, 10, 20}, -1, -1, 1},
        {"exactly 40 never counts", {40, 50, 60}, -1, -1, -1},
        {"the first of equals", {15, 15, 30}, -1, -1, 0},
        {"a downed fighter is passed over", {30, 10, 20}, -1, 1, 2},
        {"the target within 40 even when another is closer", {35, 5, 20}, 0, -1, 0},
        {"the target at 40 does not hold", {40, 5, 20}, 0, -1, 1},
    };
    for (const auto& r : rows) {
        for (int i = 0; i < 3; ++i) {
            others[i]->position = V(r.x[i], 0, 0);
            others[i]->state = i == r.downed ? CHARA_DOWN : CHARA_FREE;
        }
        f->target = r.target >= 0 ? others[r.target] : nullptr;
        f->FindNearTarget(others, 3);
        EXPECT_EQ(f->nearTarget.Get(), r.nearest >= 0 ? others[r.nearest] : nullptr) << r.row;
    }
    f->FindNearTarget(nullptr, 0);
    EXPECT_EQ(f->nearTarget.Get(), nullptr);
}

TEST_F(Targeting, TheHeadTurnsTowardTheTargetWithinItsLimits) {
    CChara* t = others[0];
    f->target = t;
    f->facing = V(0, 0, 0);
    SetFrameTime(17);
    const struct {
        const char* row;
        CkldVector3 at;
        bool turns;
    } rows[] = {
        {"straight ahead: nothing to turn", V(0, 0, -20), false},
        {"to the side", V(10, 0, -20), true},
        {"86 degrees off", V(20 * 0.9976f, 0, -20 * 0.0698f), false},
        {"a little above", V(0, 5, -20), true},
        {"far above the pitch limit", V(0, 30, -20), false},
    };
    for (const auto& r : rows) {
        f->aimVector = V(0, 0, 0);
        t->position = r.at;
        for (int k = 0; k < 300; ++k)
            f->UpdateAimVector();
        EXPECT_EQ(f->aimVector.Length() > 1, r.turns) << r.row;
        EXPECT_LE(std::fabs(f->aimVector.x), 25) << r.row;
        EXPECT_LE(std::fabs(f->aimVector.y), 80) << r.row;
    }
    // Turned toward the side, then eased back when the fighter is hit.
    t->position = V(10, 0, -20);
    for (int k = 0; k < 300; ++k)
        f->UpdateAimVector();
    const float turned = f->aimVector.Length();
    f->state = CHARA_HIT_STUN;
    f->UpdateAimVector();
    EXPECT_NEAR(f->aimVector.Length(), turned * (1 - 5 * 0.017f), 1e-3f);
    for (int k = 0; k < 600; ++k)
        f->UpdateAimVector();
    EXPECT_LT(f->aimVector.Length(), 1e-3f);
}

TEST_F(Targeting, TheUpperBodyTurnsOnlyInTheMovingShot) {
    CChara* t = others[0];
    f->target = t;
    t->position = V(20, 0, -20); // 45 degrees to the side
    f->moveShotEnabled = 1;
    f->motionTable[50] = 5; // its own motion, apart from the neutral one
    f->SetMotion(f->motionTable[50], 1, 1);
    EXPECT_EQ(f->UpdateAimBoneAngle(), 0u);
    for (int k = 0; k < 300; ++k)
        f->UpdateAimBoneAngle();
    // The goal is the angle times the sine of it (the cross product's length).
    EXPECT_NEAR(std::fabs(f->aimBoneAngle), 45 * 0.70710678f, 0.05f);
    // Another motion eases it back.
    f->SetMotion(f->motionTable[0], 1, 1);
    EXPECT_EQ(f->UpdateAimBoneAngle(), 1u);
    for (int k = 0; k < 600; ++k)
        f->UpdateAimBoneAngle();
    EXPECT_LT(std::fabs(f->aimBoneAngle), 1e-3f);
    // Straight ahead: no change at all; beyond 100 degrees: back to zero.
    f->SetMotion(f->motionTable[50], 1, 1);
    f->aimBoneAngle = 7;
    t->position = V(0, 0, -20);
    EXPECT_EQ(f->UpdateAimBoneAngle(), 1u);
    EXPECT_FLOAT_EQ(f->aimBoneAngle, 7);
    t->position = V(0, 0, 20);
    EXPECT_EQ(f->UpdateAimBoneAngle(), 1u);
    EXPECT_LT(f->aimBoneAngle, 7);
}

TEST_F(Targeting, TurningTowardTheTargetAtARate) {
    CChara* t = others[0];
    t->position = V(10, 0, 0);
    f->facing = V(0, 0, 0);
    SetFrameTime(100);
    f->TurnTowardTarget(90); // 9 degrees this frame
    EXPECT_NEAR(std::fabs(f->facing.y), 0, 1e-4f);
    f->target = t;
    f->TurnTowardTarget(90);
    EXPECT_NEAR(std::fabs(f->facing.y - 360 * (f->facing.y > 180)), 9, 1e-3f);
    SetFrameTime(17);
}

TEST_F(Targeting, CurvesThroughTheirControlPoints) {
    const CkldVector3 one[] = {V(3, 4, 5)};
    const CkldVector3 line[] = {V(0, 0, 0), V(10, 20, 30)};
    const CkldVector3 cubic[] = {V(0, 0, 0), V(0, 10, 0), V(10, 10, 0), V(10, 0, 0)};
    CkldVector3 out;
    for (float t : {0.0f, 0.3f, 1.0f}) {
        BezierPoint(one, 1, &out, t);
        ExpectNear(out, V(3, 4, 5));
        BezierPoint(line, 2, &out, t);
        ExpectNear(out, V(10, 20, 30) * t, 1e-5f);
    }
    BezierPoint(cubic, 4, &out, 0.5f);
    ExpectNear(out, V(5, 7.5f, 0), 1e-5f);
    // The direction looks a little ahead along the curve.
    CkldVector3 p, d;
    f->GetBezierDirection(line, 2, &p, &d, 0.5f);
    ExpectNear(p, V(5, 10, 15), 1e-5f);
    ExpectNear(d, V(10, 20, 30) * 0.016f, 1e-4f);
    BezierPoint(line, 0, &out, 0.5f);
    ExpectNear(out, V(0, 0, 0));
}
