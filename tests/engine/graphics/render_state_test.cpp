/*
 * Checks the state layer between the engine and the graphics device: blend presets, projection,
 * camera, billboards, lights, fog and viewport. A test calls a setter, then compares the engine's
 * own record with what the device reports, or reads pixels back where only the drawn result proves
 * the state. The count of states sent shows when a call was filtered out as redundant. Records and
 * lights outlive a single call, so some tests clear them before they start or when they end.
 */
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"

#include <algorithm>
#include <cmath>

namespace {
using RenderStateTest = GraphicsTest;

// Destination colour, then a quad of the source colour with the preset in force.
TEST_F(RenderStateTest, SevenBlendPresetsAgainstTheirFormulas) {
    // Source alpha is 0x80, about 0.502. For red, with source 192 and destination 128, alpha gives
    // 96.4 + 63.8 = 160, additive 224 and subtractive 32, while one-one reaches 320 and is clamped
    // to 255.
    const uint32_t dst = 0xFF806040, src = 0x80C04020;
    const double d[3] = {0x80 / 255.0, 0x60 / 255.0, 0x40 / 255.0};
    const double s[3] = {0xC0 / 255.0, 0x40 / 255.0, 0x20 / 255.0}, a = 0x80 / 255.0;
    struct Row {
        uint32_t preset;
        const char* name;
        double (*f)(double s, double d, double a);
    } rows[] = {
        {0, "opaque", [](double s, double, double) { return s; }},
        {1, "alpha", [](double s, double d, double a) { return s * a + d * (1 - a); }},
        {2, "additive", [](double s, double d, double a) { return s * a + d; }},
        {3, "subtractive", [](double s, double d, double a) { return d - s * a; }},
        {4, "one-one", [](double s, double d, double) { return s + d; }},
        {5, "destination-colour add", [](double s, double d, double) { return s * d + d; }},
        {6, "negative", [](double s, double d, double) { return s * (1 - d); }},
    };
    Set2DMode();
    for (const Row& r : rows) {
        // The background has to go down opaque: it wipes the previous row's result and puts the
        // exact destination colour under the blended quad.
        SetBlendMode(BLEND_OPAQUE);
        FillScreenRect(nullptr, dst);
        SetBlendMode(r.preset);
        TexelRect rect{0, 0, 16, 16};
        FillScreenRect(&rect, src);
        uint32_t p = PixelAt(ReadFrame(), 8, 8);
        int got[3] = {Red(p), Green(p), Blue(p)};
        for (int c = 0; c < 3; c++) {
            double want = std::clamp(r.f(s[c], d[c], a), 0.0, 1.0) * 255.0;
            // One step of tolerance covers the device's rounding to 8 bits.
            EXPECT_NEAR(got[c], want, 1.0) << r.name << " channel " << c;
        }
    }
}

TEST_F(RenderStateTest, RepeatedPresetsSendNothing) {
    SetBlendMode(3);
    uint32_t before = GfxGetRenderStateSetCount();
    SetBlendMode(3);
    EXPECT_EQ(GfxGetRenderStateSetCount(), before);
    // The unknown preset is still remembered as the current one, although the device keeps the
    // states of preset 3.
    SetBlendMode(9);
    EXPECT_EQ(GfxGetRenderStateSetCount(), before) << "an unknown preset sends nothing";
    EXPECT_EQ(GetBlendMode(), 9u);
    SetBlendMode(1);
    // Preset 1 differs from the remembered 9, so it is sent in full: three states, the two blend
    // factors among them.
    EXPECT_EQ(GfxGetRenderStateSetCount(), before + 3);
    EXPECT_EQ(GfxGetRenderState(GFXRS_SRCBLEND), uint32_t(GFXBLEND_SRCALPHA));
    EXPECT_EQ(GfxGetRenderState(GFXRS_DESTBLEND), uint32_t(GFXBLEND_INVSRCALPHA));
}

TEST_F(RenderStateTest, ProjectionMatricesAndAspect) {
    struct Row {
        // An aspect of zero or less stands for the client area's own, 640 / 480; a positive one is
        // taken as given. Handedness 1 flips the signs of m[10] and m[11].
        int handedness;
        float aspect, wantAspect;
    } rows[] = {{0, -1.0f, 640.0f / 480.0f}, {1, 2.0f, 2.0f}, {0, 0.0f, 640.0f / 480.0f}};
    for (const Row& r : rows) {
        SetProjection(60, r.aspect, 0.1f, 20000.0f, r.handedness);
        const CProjectionRecord* p = GetProjectionRecord();
        EXPECT_FLOAT_EQ(p->aspect, r.wantAspect);
        EXPECT_FLOAT_EQ(p->fieldOfView, 60.0f);
        // Half the field of view in radians: for 60 degrees ys is 1 / tan(30°) = 1.732, and at 4:3
        // the x scale m[0] becomes 1.299.
        float ys = float(1.0 / std::tan(60 * 0.01745329238474369 / 2));
        const float* m = p->matrix.m;
        EXPECT_NEAR(m[5], ys, 1e-5);
        EXPECT_NEAR(m[0], ys / r.wantAspect, 1e-5);
        float q = 20000.0f / (20000.0f - 0.1f);
        EXPECT_NEAR(m[10], r.handedness == 1 ? -q : q, 1e-5);
        // This element copies view z into w for the perspective divide, negated when the camera
        // looks along -z.
        EXPECT_FLOAT_EQ(m[11], r.handedness == 1 ? -1.0f : 1.0f);
        // Reading the transform back shows that the matrix went to the device and not just into
        // the record.
        float sent[16];
        GfxGetTransform(GFXTS_PROJECTION, sent);
        EXPECT_EQ(sent[0], m[0]);
    }
}

TEST_F(RenderStateTest, CameraTargetProjectsToTheViewportCentre) {
    SetProjection(60, -1.0f, 0.1f, 20000.0f, 0);
    CkldVector3 eye = CkldVector3::Make(3, 4, -10), target = CkldVector3::Make(1, 2, 5),
                up = CkldVector3::Make(0, 1, 0);
    // This has to come before the valid call: the current camera is still null here, so a refused
    // index can be seen to leave it so.
    SetupCamera(1, 1, &eye, &target, &up, 0);
    EXPECT_EQ(GetCurrentCamera(), nullptr) << "index 1 does not exist";
    SetupCamera(0, 1, &eye, &target, &up, 0);
    CCameraRecord* c = GetCurrentCamera();
    ASSERT_NE(c, nullptr);
    float x, y, depth;
    c->ProjectToScreen(&target, &x, &y, &depth);
    // Half of the 640 x 480 client area, since a point on the view axis projects to the middle.
    EXPECT_NEAR(x, 320.0f, 1e-3);
    EXPECT_NEAR(y, 240.0f, 1e-3);
    EXPECT_GT(depth, 0.0f);
    // The billboard is the camera's rotation: it turns +z into the view direction.
    CkldVector3 forward = CkldVector3::Make(0, 0, 1).Transformed(*c->GetBillboardMatrix());
    // The direction is (-2, -2, 15) over its length of 15.26, so x is about -0.131 and z about
    // 0.983.
    CkldVector3 dir = (target - eye).Normalized();
    EXPECT_NEAR(forward.x, dir.x, 1e-5);
    EXPECT_NEAR(forward.z, dir.z, 1e-5);
}

TEST_F(RenderStateTest, YawBillboardByViewDirection) {
    struct Row {
        float dx, dz, degrees;
        bool identity;
    } rows[] = {{1, 1, 45, false}, {-1, 1, -45, false}, {1, 0, 90, false}, {0, 1, 0, true}, {0, -1, 0, true}};
    // Only eye and target are filled in, because the yaw comes from the difference between them;
    // no SetupCamera call is needed.
    CCameraRecord c{};
    for (const Row& r : rows) {
        c.eye = CkldVector3::Make(0, 0, 0);
        c.target = CkldVector3::Make(r.dx, 0, r.dz);
        CkldMatrix out, want;
        BuildYawBillboardMatrix(&c, &out);
        if (r.identity)
            want.SetIdentity();
        else
            want.SetRotationY(r.degrees);
        for (int i = 0; i < 16; i++)
            EXPECT_NEAR(out.m[i], want.m[i], 1e-5) << r.dx << "," << r.dz << " [" << i << "]";
    }
}

TEST_F(RenderStateTest, LightTableGrowsToTheSlot) {
    // Starts from an empty table, so the count of 3 below comes from filling slot 2 alone, with
    // slots 0 and 1 added as disabled records.
    FreeLights();
    SetDirectionalLight(1000.0f, nullptr, 0xFFFFFFFF, 0xFF202020, 0, 2);
    ASSERT_EQ(GetLightCount(), 3);
    EXPECT_EQ(GetLight(0)->enabled, 0);
    EXPECT_EQ(GetLight(1)->enabled, 0);
    const CLightRecord* l = GetLight(2);
    EXPECT_EQ(l->enabled, 1);
    EXPECT_EQ(l->type, 3);
    // No direction was passed, so these are the components of the built-in default, which points
    // down and forward.
    EXPECT_NEAR(l->direction.y, -0.8f, 1e-6);
    EXPECT_NEAR(l->direction.z, 0.6f, 1e-6);
    EXPECT_EQ(GetLight(3), nullptr);
    EXPECT_TRUE(GfxIsLightEnabled(2));
    SetDirectionalLight(1000.0f, nullptr, 0, 0, 0, 255);
    EXPECT_EQ(GetLightCount(), 3) << "a slot the device has no light for is refused";
    FreeLights();
    EXPECT_EQ(GetLightCount(), 0);
    // Freeing has to switch the device's light off too, or it would go on lighting the scene
    // without a record.
    EXPECT_FALSE(GfxIsLightEnabled(2));
}

TEST_F(RenderStateTest, ModesSwitchFogOnlyWhenTheRecordIsOn) {
    ClearFogRecord();
    Set3DMode();
    EXPECT_EQ(GfxGetRenderState(GFXRS_FOGENABLE), 0u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_CULLMODE), uint32_t(GFXCULL_CCW));
    EXPECT_EQ(GfxGetRenderState(GFXRS_AMBIENT), 0xFF404040u);
    // The record stays on through 2D mode, which only turns the device state off; the next
    // Set3DMode brings fog back from it.
    SetFog(0xFF808080, 10.0f, 100.0f);
    Set2DMode();
    EXPECT_EQ(GfxGetRenderState(GFXRS_FOGENABLE), 0u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZENABLE), 0u);
    Set3DMode();
    EXPECT_EQ(GfxGetRenderState(GFXRS_FOGENABLE), 1u);
    // The record is not tied to this test, so it is cleared to keep fog out of later ones.
    ClearFogRecord();
}

TEST_F(RenderStateTest, ViewportRecordTakesTheClientSizeForZero) {
    EXPECT_EQ(SetViewport(0, 240, 640, 240), 1);
    EXPECT_EQ(GetProjectionRecord()->viewportY, 240u);
    EXPECT_EQ(SetViewport(0, 0, 0, 0), 1);
    EXPECT_EQ(GetProjectionRecord()->viewportHeight, 480u);
    // 600 + 640 = 1240 passes the client width of 640, so the call is refused.
    EXPECT_EQ(SetViewport(600, 0, 640, 0), 0);
    EXPECT_EQ(GetProjectionRecord()->viewportX, 0u) << "a refused viewport leaves the record";
}
} // namespace
