/*
 * Exercises the life of the graphics device: its description, frame clearing, loss and reset, mode
 * changes, drawing from a second thread and shut-down. Results are read from device state, from
 * the pixels of the frame and from counters that the resource hooks raise. Hooks, fog, lights and
 * queue sources are global, so a test that installs them removes them before it ends.
 */
#include "engine/graphics/app_window_create.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture_record.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"
#include "platform/window/window.h"
#include "tests/support/graphics_fixture.h"

#include <algorithm>
#include <cstring>

namespace {
using DeviceTest = GraphicsTest;

// Counts of what the resource modules were asked to do around resets.
struct HookCounts {
    // These counters and renderTarget are globals because the hooks are plain function pointers,
    // to which only lambdas without captures convert.
    int released, textRestored, targetsRestored, freed;
} hookCounts;

CTextureRecord* renderTarget = nullptr;

void InstallHooks() {
    hookCounts = HookCounts{};
    CGraphicsResourceHooks hooks{};
    hooks.releaseDeviceObjects = [] {
        // The render target lives in the default pool, whose contents do not survive a reset, so
        // its texture is let go here and made again in restoreRenderTargets.
        hookCounts.released++;
        if (renderTarget) renderTarget->OnLostDevice();
    };
    hooks.restoreTextTexture = [] { hookCounts.textRestored++; };
    hooks.restoreRenderTargets = [] {
        hookCounts.targetsRestored++;
        if (renderTarget) TextureRestore(renderTarget);
    };
    hooks.freeResources = [] { hookCounts.freed++; };
    SetGraphicsResourceHooks(&hooks);
}

TEST_F(DeviceTest, DeviceInformationBlock) {
    const CGfxDeviceInfo* info = GetDeviceInfo();
    EXPECT_EQ(info->adapterCount, 1u);
    EXPECT_EQ(info->deviceType, 1u);
    EXPECT_GT(strlen(info->adapterDescription), 0u);
    EXPECT_GE(info->vertexShaderVersion, 0xFFFE0200u);
    EXPECT_GE(info->pixelShaderVersion, 0xFFFF0200u);
    ASSERT_EQ(info->fullscreenFormatCount, 5u);
    // An entry of 0 marks a format without a display mode. The choice passes over it, so the
    // fullscreen format is the one in entry 1.
    EXPECT_EQ(info->fullscreenFormats[0], 0u) << "no display mode with alpha";
    EXPECT_EQ(info->fullscreenFormats[1], uint32_t(GFXFMT_X8R8G8B8));
    EXPECT_EQ(GetFullscreenFormat(), uint32_t(GFXFMT_X8R8G8B8));
    ASSERT_EQ(info->textureFormatCount, 8u);
    EXPECT_EQ(info->textureFormats[2], uint32_t(GFXFMT_A8R8G8B8));
    EXPECT_EQ(GetTextureFormat(), 0u);
    EXPECT_NE(GetDevice(), nullptr);
}

// The clear has to reach colour and depth even while both write masks are off. The test leaves a
// white fan at depth 0.2 behind, turns the masks off and begins a new frame.
TEST_F(DeviceTest, BeginFrameClearsEvenAfterAFlushLeftDepthWritesOff) {
    Set3DMode();
    CkldVector3 eye = CkldVector3::Make(0, 0, -10), at, up = CkldVector3::Make(0, 1, 0);
    SetProjection(60, -1.0f, 0.1f, 100.0f, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
    QueueCallback(
        &at, 0.0f, [](uintptr_t) {}, 0);
    FlushRenderQueue();
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZWRITEENABLE), 0u) << "the flush leaves depth writes off";
    // Depth written at 0.2 in the last frame must not survive the next frame's clear.
    GfxSetRenderState(GFXRS_ZWRITEENABLE, 1);
    Set2DMode();
    // Set after Set2DMode, so that the fan is depth tested and leaves its 0.2 in the depth buffer
    // whatever that mode chose.
    GfxSetRenderState(GFXRS_ZENABLE, 1);
    GfxSetRenderState(GFXRS_ZWRITEENABLE, 1);
    CScreenColourVertex v[4];
    BuildRectFan(v, TexelRect{0, 0, 640, 480}, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    for (CScreenColourVertex& p : v)
        p.z = 0.2f;
    DrawUserPrimitives(GFXFVF_XYZRHW | GFXFVF_DIFFUSE, GFXPT_TRIANGLEFAN, 2, v, sizeof(v[0]));
    GfxSetRenderState(GFXRS_ZWRITEENABLE, 0);
    GfxSetRenderState(GFXRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(EndFrame(), 1);
    ASSERT_EQ(BeginFrame(), 1);
    EXPECT_EQ(PixelAt(ReadFrame(), 100, 100) & 0xFFFFFF, 0u) << "colour cleared";
    // Colour writes come back on only after the clear has been checked; with the mask still at 0
    // the red fan could not show.
    GfxSetRenderState(GFXRS_COLORWRITEENABLE, 0xF);
    // The fan now lies at 0.9, behind the old 0.2. It can pass the depth test only if the buffer
    // was really cleared to 1.
    for (CScreenColourVertex& p : v)
        p.z = 0.9f, p.diffuse = 0xFFFF0000;
    DrawUserPrimitives(GFXFVF_XYZRHW | GFXFVF_DIFFUSE, GFXPT_TRIANGLEFAN, 2, v, sizeof(v[0]));
    EXPECT_EQ(PixelAt(ReadFrame(), 100, 100) & 0xFFFFFF, 0xFF0000u) << "depth cleared to 1";
}

TEST_F(DeviceTest, LostDeviceIsResetAndEverythingComesBack) {
    InstallHooks();
    renderTarget = new CTextureRecord;
    ASSERT_EQ(
        TextureCreate(renderTarget, 64, 64, GFXUSAGE_RENDERTARGET, GetFullscreenFormat(), GFXPOOL_DEFAULT),
        1);
    // Fog, light, projection and camera are set to values other than the defaults, so finding them
    // on the device after the reset shows that they were sent again. The blend mode is different:
    // it goes back to mode 1 instead of the 3 set here.
    SetFog(0xFF102030, 5.0f, 50.0f);
    SetDirectionalLight(1000.0f, nullptr, 0xFFFFFFFF, 0xFF101010, 0, 0);
    SetBlendMode(3);
    SetProjection(45, 2.0f, 1.0f, 500.0f, 1);
    CkldVector3 eye = CkldVector3::Make(0, 5, -10), at, up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
    // Copied by value, to be compared with what the device holds once it has been reset.
    CkldMatrix view = *GetCurrentViewMatrix();

    // Lost for two tests of the device: two frames fail, then the reset goes through.
    GfxSimulateDeviceLoss(2, 0);
    EXPECT_EQ(EndFrame(), 0);
    EXPECT_EQ(EndFrame(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(EndFrame(), 1);

    EXPECT_EQ(std::count(messages.begin(), messages.end(), uint32_t(WMSG_USER + 12)), 1)
        << "restore notice once";
    // The release hook runs three times over the two failed frames and the one that resets, while
    // each restore hook runs once. A release hook must therefore bear being called again with
    // nothing left to release.
    EXPECT_EQ(hookCounts.released, 3);
    EXPECT_EQ(hookCounts.textRestored, 1);
    EXPECT_EQ(hookCounts.targetsRestored, 1);
    EXPECT_NE(renderTarget->texture, nullptr) << "render target recreated";
    EXPECT_EQ(GetBlendMode(), 1u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_SRCBLEND), uint32_t(GFXBLEND_SRCALPHA));
    EXPECT_EQ(GfxGetRenderState(GFXRS_BLENDOP), uint32_t(GFXBLENDOP_ADD));
    EXPECT_EQ(GfxGetRenderState(GFXRS_ALPHAREF), 5u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_FOGENABLE), 1u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_FOGCOLOR), 0xFF102030u);
    EXPECT_TRUE(GfxIsLightEnabled(0));
    float sent[16];
    GfxGetTransform(GFXTS_PROJECTION, sent);
    // Element 11 carries z into w in a row-vector perspective matrix: +1 is left-handed, -1
    // right-handed.
    EXPECT_EQ(sent[11], 1.0f) << "left-handed after the reset";
    GfxGetTransform(GFXTS_VIEW, sent);
    EXPECT_EQ(memcmp(sent, view.m, sizeof(sent)), 0);

    // A reset that fails twice ends the frame with 0 and is tried again next frame.
    messages.clear();
    // Both failures are used up by a single EndFrame, as the next one succeeds, so one frame makes
    // two attempts at the reset.
    GfxSimulateDeviceLoss(0, 2);
    EXPECT_EQ(EndFrame(), 0);
    EXPECT_EQ(EndFrame(), 1);
    EXPECT_EQ(messages.size(), 1u);

    ClearFogRecord();
    FreeLights();
    TextureDestroy(renderTarget);
    // Cleared because the hooks test this pointer before they use the record.
    renderTarget = nullptr;
    SetGraphicsResourceHooks(nullptr);
}

TEST_F(DeviceTest, DisplayModeChangeResetsEvenAtTheSameSize) {
    InstallHooks();
    SetBlendMode(4);
    GfxSetRenderState(GFXRS_ALPHAREF, 99);
    // The size is the one already in use, yet the hooks run and the altered alpha reference and
    // blend mode return to their defaults, so the reset does not depend on a change of size.
    ASSERT_EQ(ChangeDisplayMode(1, 0, 640, 480), 1);
    EXPECT_EQ(GfxGetRenderState(GFXRS_ALPHAREF), 5u);
    EXPECT_EQ(GetBlendMode(), 1u);
    EXPECT_EQ(hookCounts.released, 1);
    EXPECT_EQ(hookCounts.targetsRestored, 1);
    EXPECT_TRUE(messages.empty()) << "no notice for a mode change";
    ASSERT_EQ(ChangeDisplayMode(0, 0, 800, 600), 1);
    EXPECT_EQ(GfxGetBackBufferWidth(), 800u);
    EXPECT_EQ(GetProjectionRecord()->viewportWidth, 800u);
    // Still 1: this second change resized the back buffer and the viewport without running the
    // release hook.
    EXPECT_EQ(hookCounts.released, 1);
    // Puts the size back, because the other tests place their pixels for a frame of 640 by 480.
    ASSERT_EQ(ChangeDisplayMode(0, 0, 640, 480), 1);
    SetGraphicsResourceHooks(nullptr);
}

// A loading screen draws whole frames from its own thread; the main thread draws after it.
TEST_F(DeviceTest, AnotherThreadDrawsFramesAndGivesTheContextBack) {
    ASSERT_EQ(EndFrame(), 1);
    // The device context belongs to one thread at a time, so the main thread lets go of it before
    // the worker starts drawing.
    ReleaseDeviceThread();
    SysThread* t = SysStartThread(
        [](void*) {
            BeginFrame();
            Set2DMode();
            TexelRect r{0, 0, 50, 50};
            FillScreenRect(&r, 0xFFFF0000);
            EndFrame();
        },
        nullptr);
    // Joining first guarantees that the worker's frame is finished before the main thread touches
    // the device; the red pixel is that frame, and the next BeginFrame clears it to black.
    SysJoinThread(t);
    EXPECT_EQ(PixelAt(ReadFrame(), 10, 10) & 0xFFFFFF, 0xFF0000u);
    ASSERT_EQ(BeginFrame(), 1);
    EXPECT_EQ(PixelAt(ReadFrame(), 10, 10) & 0xFFFFFF, 0u);
}

// One frame of every kind of drawing, read back.
TEST_F(DeviceTest, AFrameOfQuadsPrimitivesLitFoggedGeometryAndQueuedSprites) {
    CTextureRecord sprite;
    ASSERT_EQ(TextureCreate(&sprite, 4, 4, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED), 1);
    ASSERT_TRUE(sprite.Fill(0xFFFFFFFF));
    // Static, so that the lambda for getTexture can reach it without a capture. Texture id 0 is
    // the white sprite, which leaves the queued colours unchanged.
    static CTextureRecord* table[1];
    table[0] = &sprite;
    CRenderQueueSources sources{};
    sources.textureCount = [] { return 1u; };
    sources.getTexture = [](uint16_t id) { return table[id]; };
    SetRenderQueueSources(&sources);

    // 3D: a lit floor-facing quad in fog, then two queued sprites.
    SetProjection(60, -1.0f, 0.1f, 1000.0f, 0);
    CkldVector3 eye = CkldVector3::Make(0, 0, -10), at, up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
    SetFog(0xFF0000FF, 5.0f, 25.0f);
    SetDirectionalLight(1000.0f, nullptr, 0xFFFFFFFF, 0xFF000000, 0, 0);
    Set3DMode();
    GfxSetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    GfxMaterial m{};
    m.diffuse = {1, 1, 1, 1};
    GfxSetMaterial(&m);
    struct LitVertex {
        float x, y, z, nx, ny, nz;
    } lit[4] = {{-8, 8, 10, 0, 1, 0}, {-2, 8, 10, 0, 1, 0}, {-2, 2, 10, 0, 1, 0}, {-8, 2, 10, 0, 1, 0}};
    CkldMatrix identity;
    identity.SetIdentity();
    SetWorldMatrix(&identity);
    // With no texture bound, the pixel colour comes from light, material and fog alone, which the
    // expected values rely on.
    GfxSetTexture(0, nullptr);
    DrawUserPrimitives(GFXFVF_XYZ | GFXFVF_NORMAL, GFXPT_TRIANGLEFAN, 2, lit, sizeof(LitVertex));
    CkldMatrix near, far;
    // Both centres lie on one ray from the eye at z -10: 3 / 10 equals 6 / 20. The near sprite is
    // queued first on purpose, so the right picture appears only if the flush sorts from far to
    // near.
    near.SetTranslationXYZ(3, -3, 0);
    far.SetTranslationXYZ(6, -6, 10); // on the same line of sight, twice as far
    QueueSprite3D(&near, 1.0f, nullptr, 0x80FF0000, BLEND_ALPHA, 0);
    QueueSprite3D(&far, 1.0f, nullptr, 0xFF00FF00, BLEND_OPAQUE, 0);
    FlushRenderQueue();

    // 2D on top: a sprite quad, a filled rectangle and a circle.
    Set2DMode();
    DrawTextureQuad(&sprite, 10, 10, nullptr, 0xFFFFFF00, 0);
    TexelRect box{600, 10, 630, 40};
    FillScreenRect(&box, 0xFF00FFFF);
    FillCircle(600, 400, 20, 0xFFFF00FF);

    // The sprite is 4 by 4 texels placed at 10, 10, so it covers pixels 10 to 13: 12, 12 is inside
    // and 9, 9 just outside.
    std::vector<uint32_t> f = ReadFrame();
    EXPECT_EQ(PixelAt(f, 12, 12) & 0xFFFFFF, 0xFFFF00u) << "sprite quad";
    EXPECT_EQ(PixelAt(f, 9, 9) & 0xFFFFFF, 0u);
    EXPECT_EQ(PixelAt(f, 615, 25) & 0xFFFFFF, 0x00FFFFu) << "rectangle";
    EXPECT_EQ(PixelAt(f, 600, 400) & 0xFFFFFF, 0xFF00FFu) << "circle";
    // The lit quad at depth 20 in fog 5..25: a quarter of its lit colour, the rest fog blue.
    // Light (0, -0.8, 0.6) on normal (0, 1, 0): 0.8 diffuse.
    uint32_t q = PixelAt(f, 175, 150);
    // Red is 0.25 * 0.8 * 255 = 51. Blue has the same lit share plus 191 from the fog, about 242.
    EXPECT_NEAR(Red(q), 0.25 * 0.8 * 255, 3);
    EXPECT_NEAR(Blue(q), 0.25 * 0.8 * 255 + 0.75 * 255, 3);
    // The sprites at the same screen place: the far green one first, the near red one over it
    // at half alpha, both fogged by their own depth.
    CCameraRecord* c = GetCurrentCamera();
    CkldVector3 spot = CkldVector3::Make(3, -3, 0);
    float sx, sy;
    // The camera gives the pixel, so the check follows the projection instead of a position worked
    // out by hand.
    c->ProjectToScreen(&spot, &sx, &sy, nullptr);
    uint32_t s = PixelAt(f, int(sx), int(sy));
    // Far: fog 0.25 of green, 0.75 of blue. Near: fog 0.75 of red, 0.25 of blue, at half alpha.
    EXPECT_NEAR(Red(s), 0.5 * 0.75 * 255, 3) << "the near sprite is drawn last";
    EXPECT_NEAR(Green(s), 0.5 * 0.25 * 255, 3) << "over the far one";
    // Green is about 32 and red about 96. Blue is 96 from the fog on the far sprite plus 32 from
    // the near one, about 128.
    EXPECT_NEAR(Blue(s), 0.5 * 0.75 * 255 + 0.5 * 0.25 * 255, 3);

    // The sources lead to a record on this test's stack, so they are dropped before it goes out of
    // scope. The texture is likewise unbound before it is released.
    SetRenderQueueSources(nullptr);
    ClearFogRecord();
    FreeLights();
    GfxSetTexture(0, nullptr);
    GfxReleaseTexture(sprite.texture);
    sprite.texture = nullptr;
}
} // namespace

// Shut-down is checked in a suite of its own, at its end.
TEST(DeviceShutdown, LeavesNoDeviceAndEmptyTables) {
    // A plain TEST without the fixture, so it makes a window and a device of its own to shut down.
    ASSERT_EQ(CreateAppWindow(&AppWindow, nullptr, "QZV", 320, 240, 101, nullptr), 1);
    ASSERT_EQ(InitGraphics(&AppWindow, 0, 0, 0), 1);
    // One light and one camera are added first, so that the zero counts after the shut-down mean
    // the tables were emptied.
    SetDirectionalLight(1000.0f, nullptr, 0xFFFFFFFF, 0, 0, 1);
    CkldVector3 eye = CkldVector3::Make(0, 0, -1), at, up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
    ShutdownGraphics();
    EXPECT_EQ(GetDevice(), nullptr);
    EXPECT_EQ(GetLightCount(), 0);
    EXPECT_EQ(GetCameraCount(), 0);
    EXPECT_EQ(GetCurrentCamera(), nullptr);
    EXPECT_EQ(BeginFrame(), 0);
    WindowDestroy();
}
