// The targeting services: the near target within 40 units, the head and upper body turning
// toward the target within their limits, turning the whole fighter, and the curve helpers.
#include "battle/shot_effects.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "fighter/chara.h"
#include "platform/gfx/gfx.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/math_checks.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"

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
        {"straight ahead: nothing to turn", V(0, 0, -20), false},     {"to the side", V(10, 0, -20), true},
        {"86 degrees off", V(20 * 0.9976f, 0, -20 * 0.0698f), false}, {"a little above", V(0, 5, -20), true},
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

namespace {
// The lock-on marker drawn on the device: texture 22 carries its three pictures in colours of
// their own (in range red, out of range or short of MP green, not hittable blue; the green is
// not the textures' transparent key).
class LockOnMarker : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        std::vector<uint32_t> atlas(512 * 512, 0xFF000000);
        const struct {
            int left;
            uint32_t colour;
        } pictures[] = {{248, 0xFFFF0000}, {328, 0xFF10E010}, {408, 0xFF0000FF}};
        for (const auto& p : pictures)
            for (int y = 432; y < 512; ++y)
                for (int x = p.left; x < p.left + 80; ++x)
                    atlas[size_t(y) * 512 + size_t(x)] = p.colour;
        ASSERT_TRUE(LoadTextureFile(WriteTempFile("console.png", WritePng32(512, 512, atlas)).c_str(), 22));
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter(1, 0);
        m = kit.Fighter(2, 1);
        f->hp = 100;
        f->mp = 100;
        f->shotMpCost = 10;
        m->alpha = 1;
        m->hp = 100;
        m->position = V(0, -4, 0);
        m->hitSphereCentres[1] = V(0, 0, 0); // its body sphere at the origin
        f->position = V(0, 0, 20);
        LookAtOriginFrom(20);
    }
    void TearDown() override {
        FreeTexture(22);
        GraphicsTest::TearDown();
    }
    // The colour at the centre of the view after the marker is drawn (black: nothing).
    uint32_t Draw(const CkldVector3& eye = V(0, 0, 20), int x = 320) {
        ClearFrameForTest();
        f->DrawLockOnMarker(&eye, m, 0xFFFFFFFF);
        return PixelAt(ReadFrame(), x, 240) & 0xFFFFFF;
    }
    static void ClearFrameForTest() {
        GfxEndScene();
        BeginFrame();
    }
    FighterKit kit;
    CChara* f = nullptr;
    CChara* m = nullptr;
};
} // namespace

TEST_F(LockOnMarker, ThePictureSaysWhetherAShotCanReach) {
    const float reach = GetShotReach(f->shotType);
    if (reach <= 0) GTEST_SKIP() << "the character's shot has no reach";
    const struct {
        const char* row;
        float distance; // between the feet
        float mp;
        float invincible;
        uint32_t colour;
    } rows[] = {
        {"in reach", reach * 0.5f, 100, 0, 0xFF0000},
        {"out of reach", reach * 2, 100, 0, 0x10E010},
        {"short of MP", reach * 0.5f, 5, 0, 0x10E010},
        {"not hittable", reach * 0.5f, 100, 1, 0x0000FF},
    };
    for (const auto& r : rows) {
        f->position = V(0, -4, r.distance); // on the line of sight, behind the camera's eye
        f->mp = r.mp;
        m->invincibleTime = r.invincible;
        EXPECT_EQ(Draw(), r.colour) << r.row;
    }
}

TEST_F(LockOnMarker, NoMarkerForTheNearTargetOrABlindedOrFallenViewer) {
    EXPECT_NE(Draw(), 0u);
    const struct {
        const char* row;
        void (*set)(CChara* viewer, CChara* marked);
    } rows[] = {
        {"the near target", [](CChara* v, CChara* x) { v->nearTarget = x; }},
        {"no HP", [](CChara* v, CChara*) { v->hp = 0; }},
        {"down", [](CChara* v, CChara*) { v->state = CHARA_DOWN; }},
        {"blinded", [](CChara* v, CChara*) { v->displayTime = 2; }},
        {"held", [](CChara*, CChara* x) { x->state = CHARA_HELD; }},
    };
    for (const auto& r : rows) {
        r.set(f, m);
        EXPECT_EQ(Draw(), 0u) << r.row;
        f->nearTarget = nullptr;
        f->hp = 100;
        f->state = CHARA_FREE;
        f->displayTime = 0;
        m->state = CHARA_FREE;
    }
    f->DrawLockOnMarker(nullptr, nullptr, 0xFFFFFFFF);
}

TEST_F(LockOnMarker, AFarTargetIsMarkedTwoHundredFromTheEye) {
    SetProjection(60, -1.0f, 0.1f, 1000.0f, 0);
    const CkldVector3 eye = V(0, 0, 20), at, up = V(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
    // The eye passed sits 50 to the side of the camera: the marker's place along the line from
    // that eye shows in where it appears on screen (looking down -z, +x is to the left).
    m->hitSphereCentres[1] = V(50, 0, -480);
    const float x200 = 320 - 50 / (200 * std::tan(30 * kDegToRad)) * 240;
    const float x500 = 320 - 50 / (500 * std::tan(30 * kDegToRad)) * 240;
    EXPECT_NE(Draw(V(50, 0, 20), int(x200)), 0u);
    EXPECT_EQ(Draw(V(50, 0, 20), int(x500)), 0u);
}
