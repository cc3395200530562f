// The skill cameras: key tracks sampled at a timer with their cuts, the hold after the last
// key and the eased keys, and the body camera that draws back.
#include "skills/skill_camera.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct SkillCamera : ::testing::Test {
    FighterKit kit;
    CChara* f = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter();
        f->position.Set(3, 1, -2);
        f->facing.Set(20, 70, 0);
    }
    // The camera block the pose gives, with up flag `up`.
    CCameraOverride Expected(const SkillCameraPose& p, uint32_t up = 1) {
        const CkldVector3 look = CkldVector3::Make(p.lookX, p.lookY, p.lookZ);
        f->SetSkillCamera(p.distance, p.pitch, p.turn, &look, up, nullptr);
        CCameraOverride c = f->skillCamera;
        f->skillCamera = CCameraOverride();
        return c;
    }
};

bool Near(const CkldVector3& a, const CkldVector3& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

SkillCameraPose Mix(const SkillCameraPose& a, const SkillCameraPose& b, float u) {
    auto m = [u](float x, float y) { return x + (y - x) * u; };
    return {m(a.distance, b.distance), m(a.pitch, b.pitch), m(a.turn, b.turn),
            m(a.lookX, b.lookX),       m(a.lookY, b.lookY), m(a.lookZ, b.lookZ)};
}
} // namespace

TEST_F(SkillCamera, KeyTrackCutsAndHolds) {
    const SkillCameraPose a = {6, -8, 144, -2.4f, 4.3f, -0.7f}, b = {13, -8, 144, -2.4f, 4.3f, -0.7f},
                          c = {9, 0, -20, 4, 3.5f, -1.4f}, d = {20, 10, 30, 0, 0, 0};
    // Two keys at 4 s cut from b to c.
    const CCameraKey keys[] = {CameraKey(0, a), CameraKey(4, b), CameraKey(4, c), CameraKey(6, d, 0)};
    const struct {
        float time;
        SkillCameraPose pose;
        uint32_t up;
    } rows[] = {
        {0, a, 1},  {2, Mix(a, b, 0.5f), 1}, {4, b, 1}, {4.5f, Mix(c, d, 0.25f), 0}, {6, d, 0},
        {60, d, 0}, // held after the last key
    };
    for (const auto& r : rows) {
        const CCameraOverride want = Expected(r.pose, r.up);
        SetCameraFromKeys(f, keys, 4, r.time);
        EXPECT_EQ(f->skillCamera.active, 1u);
        EXPECT_TRUE(Near(f->skillCamera.eye, want.eye)) << r.time;
        EXPECT_TRUE(Near(f->skillCamera.lookAt, want.lookAt)) << r.time;
        EXPECT_TRUE(Near(f->skillCamera.up, want.up)) << r.time;
    }
    // A track of one key is that key at every time.
    const CCameraOverride first = Expected(a);
    SetCameraFromKeys(f, keys, 1, 3);
    EXPECT_TRUE(Near(f->skillCamera.eye, first.eye));
}

// An ease of 1 on the earlier key makes the distance, pitch and turn move slowly first.
TEST_F(SkillCamera, EasedKeysStartSlowly) {
    const SkillCameraPose a = {10, 0, 0, 0, 4, 0}, b = {30, 20, 40, 0, 4, 0};
    const CCameraKey9 keys[] = {CameraKey9(0, a, 1), CameraKey9(2, b, 0)};
    const CCameraOverride quarter = Expected(Mix(a, b, 0.25f)), half = Expected(Mix(a, b, 0.5f));
    SetCameraFromKeys9(f, keys, 2, 1);
    EXPECT_TRUE(Near(f->skillCamera.eye, quarter.eye));
    const CCameraKey9 linear[] = {CameraKey9(0, a, 0), CameraKey9(2, b, 0)};
    SetCameraFromKeys9(f, linear, 2, 1);
    EXPECT_TRUE(Near(f->skillCamera.eye, half.eye));
}

// The body camera draws back until its time, then stays at its end offset.
TEST_F(SkillCamera, BodyCameraDrawsBackThenStays) {
    const BodyCameraRamp ramp = {-5, -13, 0.5f, -1.7f, 0.3f, -9, 0, 10, 15, 0};
    const struct {
        float t, z, h;
    } rows[] = {{0, -5, 0.5f}, {0.1f, -6.3f, 0.33f}, {0.29f, -8.77f, 0.007f}, {0.3f, -9, 0}, {2, -9, 0}};
    for (const auto& r : rows) {
        const CkldVector3 eye = CkldVector3::Make(0, 0, r.z);
        f->SetSkillCameraAtBody(&eye, 10, f->facing.y + 15, r.h, 0);
        const CCameraOverride want = f->skillCamera;
        f->skillCamera = CCameraOverride();
        SetBodyCamera(f, ramp, r.t);
        EXPECT_TRUE(Near(f->skillCamera.eye, want.eye)) << r.t;
        EXPECT_TRUE(Near(f->skillCamera.lookAt, want.lookAt)) << r.t;
        EXPECT_TRUE(Near(f->skillCamera.up, CkldVector3::Make(0, 1, 0))) << r.t;
    }
    CameraOff(f);
    EXPECT_EQ(f->skillCamera.active, 0u);
}

// Lightening: done on the frame the stage is light again, and at once on a stage that is light
// already (where the fade itself never answers).
TEST_F(SkillCamera, LightenDoneOnTheLightFrameOrAtOnce) {
    EXPECT_EQ(f->FadeOutSkillDarkness(), 0u);
    EXPECT_TRUE(LightenDone(f));
    for (int i = 0; i < 200 && !f->FadeInSkillDarkness(); ++i) {
    }
    ASSERT_EQ(f->stageDarkness, 192);
    int frames = 0, done = 0;
    for (; frames < 200 && f->stageDarkness != 0; ++frames)
        done += LightenDone(f) ? 1 : 0;
    EXPECT_EQ(f->stageDarkness, 0);
    EXPECT_EQ(done, 1);
    EXPECT_GT(frames, 1);
}
