// Effects drawn on the offscreen device appear where their instance is.
#include "battle/effect_draw.h"
#include "battle/effect_table.h"
#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/efc_writer.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/triangle_mesh_writer.h"

#include <string>

namespace {
using EffectOnScreen = GraphicsTest;
} // namespace

// The spawn point goes through the camera's own projection to find the pixel to read, so no screen
// position is fixed in the test. That pixel must be lit, and the one mirrored through the middle
// of the screen must stay black.
TEST_F(EffectOnScreen, AQuadShowsAtItsInstance) {
    TempFolder dir(true);
    ASSERT_TRUE(WriteFileBytes(dir.File("white.bmp"), [] {
        ImageBytes b = WriteBmp24(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
        return std::string(b.begin(), b.end());
    }()));
    ASSERT_TRUE(LoadTextureFile(dir.File("white.bmp").c_str(), 30));
    TestEfc f;
    TestEfcEmitter quad;
    quad.kind = 2;
    quad.end = 10;
    // Matches the id the texture was loaded under above. The definition is loaded without the
    // resource check, so nothing looks this id up by file name.
    quad.resourceId = 30;
    TestEfcKey k;
    k.scale[0] = k.scale[1] = 0.25f;
    quad.keys = {k};
    f.emitters = {quad};
    ASSERT_TRUE(WriteFileBytes(dir.File("q.efc"), MakeEfc(f)));
    // The file is written through dir.File but loaded by its bare name, so the load depends on
    // relative names being looked up in the temp folder.
    ASSERT_TRUE(LoadEffectDefinitionFile("q.efc", 0, 0, nullptr));
    InitEffectList();

    LookAtOriginFrom(-10);
    SetDeviceRenderState(GFXRS_LIGHTING, 0);
    CkldVector3 where = CkldVector3::Make(4, 2, 0);
    CEffectInstance* e = SpawnEffect(&where, nullptr, 0, 0);
    ASSERT_NE(e, nullptr);
    FrameSeconds = 0.1f;
    UpdateEffects();
    DrawEffects();
    float x = 0, y = 0, depth = 0;
    GetCurrentCamera()->ProjectToScreen(&where, &x, &y, &depth);
    std::vector<uint32_t> frame = ReadFrame();
    // The mask drops the alpha byte, so a cleared pixel counts as black whatever its alpha is.
    EXPECT_NE(PixelAt(frame, int(x), int(y)) & 0xFFFFFF, 0u) << x << "," << y;
    // The opposite side of the screen stays clear.
    EXPECT_EQ(PixelAt(frame, int(kWidth) - 1 - int(x), int(kHeight) - 1 - int(y)) & 0xFFFFFF, 0u);

    // Instances go before the definitions because each one points into its definition's data.
    ReleaseEffectList();
    FreeAllEffectDefinitions();
    FreeAllTextures();
}

namespace {
// The effect system on the device as the game starts it: the effect shader, the ribbon
// buffers, the list and the queue's effect draws; the camera at z = -10.
class EffectDevice : public GraphicsTest {
  protected:
    TempFolder dir{true};

    // The base class comes first because the rest needs its device. A failed ASSERT in SetUp makes
    // the test framework skip the test body, so tests may rely on all of this being in place.
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_EQ(InitEffectSystem(), 1);
        InstallResourceTableQueueSources();
        // Set after the install, since installing the sources later could replace this hook, and
        // queued effect elements are drawn through it.
        GetRenderQueueSources()->drawEffectElement = DrawQueuedEffectElement;
        ClearRenderQueue();
        LookAtOriginFrom(-10);
        SetDeviceRenderState(GFXRS_LIGHTING, 0);
        // Comes after the camera is placed because g_ViewProj is computed from the current view. A
        // test that changes the camera, light or fog has to call it again.
        ASSERT_EQ(SetEffectShaderConstants(), 1);
    }
    // Runs in the reverse direction of SetUp: the effect system and queue sources go first, then
    // the resources, and the base class last.
    void TearDown() override {
        ReleaseEffectSystem();
        SetRenderQueueSources(nullptr);
        FreeAllTextures();
        FreeAllMeshes();
        FreeEffects();
        GraphicsTest::TearDown();
    }

    // The bitmap holds 24 bits per pixel, so the alpha in argb is lost. A failed ASSERT leaves
    // only this helper and the calling test carries on, because the helper returns nothing to
    // check.
    void LoadImage(const char* name, uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, uint16_t id) {
        ImageBytes b = WriteBmp24(w, h, argb);
        ASSERT_TRUE(WriteFileBytes(dir.File(name), std::string(b.begin(), b.end())));
        ASSERT_TRUE(LoadTextureFile(dir.File(name).c_str(), id));
    }
    // One definition in slot 0 holding the emitter, spawned at `where` and run for `seconds`.
    CEffectInstance* Run(const TestEfcEmitter& emitter, const CkldVector3& where, float seconds) {
        TestEfc f;
        f.emitters = {emitter};
        // EXPECT is used because ASSERT can't be used in a function that returns a value. Callers
        // therefore check the returned pointer themselves before using it.
        EXPECT_TRUE(WriteFileBytes(dir.File("e.efc"), MakeEfc(f)));
        EXPECT_TRUE(LoadEffectDefinitionFile("e.efc", 0, 0, nullptr));
        // The third argument of 0 means the instance isn't released when it finishes, so the
        // caller has to destroy it.
        CEffectInstance* e = SpawnEffect(&where, nullptr, 0, 0);
        EXPECT_NE(e, nullptr);
        FrameSeconds = seconds;
        UpdateEffects();
        return e;
    }
    // Draws the effects (and the queue) on a cleared frame and reads it back.
    std::vector<uint32_t> DrawFrame() {
        // Clearing to black lets the tests read any non-zero colour as something drawn, and depth
        // 1.0 is the far end, so nothing from an earlier frame hides the effects.
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawEffects();
        // Elements that DrawEffects put in the render queue reach the frame only here, so reading
        // the frame before the flush would miss them.
        FlushRenderQueue();
        return ReadFrame();
    }
    uint32_t PixelOf(const std::vector<uint32_t>& frame, const CkldVector3& p) {
        float x = 0, y = 0, depth = 0;
        GetCurrentCamera()->ProjectToScreen(&p, &x, &y, &depth);
        return PixelAt(frame, int(x), int(y));
    }
};
} // namespace

TEST_F(EffectDevice, RibbonsShowAlongTheirPathAtTheInstance) {
    LoadImage("white.bmp", 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF), 30);
    TestEfcEmitter ribbon;
    ribbon.kind = 2;
    ribbon.flags = EFC_PATH;
    ribbon.resourceId = 30;
    ribbon.segments = 9;
    ribbon.pathMode = EFC_PATH_JAGGED; //, without jitter: straight up to 3 units
    ribbon.pathEnd[1] = 3;
    ribbon.ribbonCount = 3;
    TestEfcKey k;
    // For ribbons the x scale is the half-width, so each one is half a unit across.
    k.scale[0] = 0.25f;
    ribbon.keys = {k};
    const CkldVector3 where = CkldVector3::Make(3, -1, 0);
    // Both values must give the same picture and the same number of draws, whether or not the
    // ribbons pass through the render queue.
    for (uint32_t queue : {0u, 1u}) {
        SCOPED_TRACE(queue);
        ribbon.queue = queue;
        CEffectInstance* e = Run(ribbon, where, 0.95f);
        ASSERT_NE(e, nullptr);
        // Taken right before the frame is drawn, so draws made while loading or updating don't
        // enter the difference.
        const uint32_t before = GfxGetDrawCallCount();
        std::vector<uint32_t> frame = DrawFrame();
        // One indexed draw per ribbon.
        EXPECT_EQ(GfxGetDrawCallCount() - before, 3u);
        // 95 % of the way the head is at 2.85 units.
        EXPECT_NE(PixelOf(frame, where + CkldVector3::Make(0, 1.5f, 0)) & 0xFFFFFF, 0u);
        EXPECT_NE(PixelOf(frame, where + CkldVector3::Make(0, 2.7f, 0)) & 0xFFFFFF, 0u);
        // Lies past the head at 2.85 and also past the full path of 3, so a ribbon drawn too long
        // would show here.
        EXPECT_EQ(PixelOf(frame, where + CkldVector3::Make(0, 3.3f, 0)) & 0xFFFFFF, 0u);
        // Mirrors the ribbon's midpoint (3, 0.5) to the other side of the y axis, where nothing
        // may be drawn.
        EXPECT_EQ(PixelOf(frame, CkldVector3::Make(-3, 0.5f, 0)) & 0xFFFFFF, 0u);
        // Without this the first pass's ribbons would still be alive in the second pass and add to
        // its draw count.
        e->Destroy();
    }
}

TEST_F(EffectDevice, MeshEmittersShowTheirChosenTextureMovedByTheKeyOffset) {
    // Material 0 shows blue; material 1's texture has a red left and a green right column (not
    // the pure green that keys out).
    LoadImage("blue.bmp", 1, 1, {0xFF0000FF}, 30);
    // Both rows of the image are the same, so the result doesn't depend on which row is stored
    // first.
    LoadImage("rg.bmp", 2, 2, {0xFFFF0000, 0xFF00F000, 0xFFFF0000, 0xFF00F000}, 31);
    ASSERT_TRUE(WriteFileBytes(dir.File("quad.x"), MakeTexturedQuadX(2, 1, {"blue.bmp", "rg.bmp"})));
    ASSERT_TRUE(LoadMeshFile(dir.File("quad.x").c_str(), 12));
    struct Row {
        uint32_t queue;
        uint8_t choice; // the texture material 0 shows
        float u;
        uint32_t rgb; // at a quarter of the quad's width
    };
    // The rows add one change at a time: the mesh's own texture, the other texture, that texture
    // shifted by half its width, and the same again with the queue value set.
    const Row rows[] = {
        {0, 0, 0.0f, 0x0000FF}, {0, 1, 0.0f, 0xFF0000}, {0, 1, 0.5f, 0x00F000}, {1, 1, 0.5f, 0x00F000}};
    const CkldVector3 where = CkldVector3::Make(2, 1, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.queue << " " << int(r.choice) << " " << r.u);
        TestEfcEmitter mesh;
        mesh.kind = 1;
        mesh.queue = r.queue;
        mesh.resourceId = 12;
        TestEfcKey k;
        // The index is the material and the value is the texture it shows, so 1 here makes
        // material 0 borrow material 1's texture.
        k.textureMap[0] = r.choice;
        k.uv[0] = r.u;
        mesh.keys = {k};
        CEffectInstance* e = Run(mesh, where, 0.1f);
        ASSERT_NE(e, nullptr);
        std::vector<uint32_t> frame = DrawFrame();
        // The quad reaches 2 units to each side, so x - 1 is a quarter of its width, u = 0.25.
        // Without an offset that falls in the red column; an offset of 0.5 moves it to 0.75, in
        // the green one.
        uint32_t quarter = PixelOf(frame, where + CkldVector3::Make(-1, 0, 0));
        // Each channel is only compared with half brightness, so small losses from filtering or
        // colour depth don't matter: green 0xF0 is 240 and counts as on.
        for (int shift : {16, 8, 0})
            EXPECT_EQ(int(quarter >> shift & 0xFF) > 128, (r.rgb >> shift & 0xFF) != 0)
                << std::hex << quarter;
        EXPECT_EQ(PixelOf(frame, CkldVector3::Make(-3, -1.5f, 0)) & 0xFFFFFF, 0u);
        e->Destroy();
    }
    // The mesh has its own texture back.
    EXPECT_EQ(GetMesh(12)->GetCurrentTexture(0), GetMesh(12)->loadedTextures[0]);
    // If both materials had the same texture, the check above couldn't tell a restored texture
    // from a borrowed one.
    EXPECT_NE(GetMesh(12)->GetCurrentTexture(0), GetMesh(12)->GetCurrentTexture(1));
}

TEST_F(EffectDevice, ShaderConstantsFollowTheCameraLightAndFog) {
    const CkldVector3 down = CkldVector3::Make(0, -1, 0);
    SetDirectionalLight(1000.0f, &down, 0xFFFFFFFF, 0x80FF4000, 0, 0);
    SetFog(0xFF808080, 100.0f, 300.0f);
    // SetUp already set the constants once, but before this light and fog existed.
    ASSERT_EQ(SetEffectShaderConstants(), 1);
    ShaderFx* fx = GetBuiltinEffect(FX_EFFECTS);
    float viewProj[16], light[3], ambient[4], fogStart, fogEnd;
    ASSERT_EQ(FxGetFloatArray(fx, "g_ViewProj", viewProj, 16), 1);
    CkldMatrix projection;
    // View comes before projection because the matrices keep their translation in the last row and
    // multiply row vectors.
    const CkldMatrix expected = *GetCurrentViewMatrix() * *GetProjectionMatrix(&projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(viewProj[i], expected.m[i]) << i;
    ASSERT_EQ(FxGetFloatArray(fx, "g_LightDir", light, 3), 1);
    EXPECT_EQ(light[1], GetLight(0)->direction.y);
    // The colour 0x80FF4000 has alpha in its top byte, while the shader takes red, green, blue,
    // alpha: 0xFF gives 1, 0x40 gives 64/255, 0x00 gives 0 and 0x80 gives 128/255.
    ASSERT_EQ(FxGetFloatArray(fx, "g_MaterialAmbient", ambient, 4), 1);
    EXPECT_FLOAT_EQ(ambient[0], 1.0f);
    EXPECT_FLOAT_EQ(ambient[1], 64 / 255.0f);
    EXPECT_FLOAT_EQ(ambient[2], 0.0f);
    EXPECT_FLOAT_EQ(ambient[3], 128 / 255.0f);
    ASSERT_EQ(FxGetFloatArray(fx, "g_FogStart", &fogStart, 1), 1);
    ASSERT_EQ(FxGetFloatArray(fx, "g_FogEnd", &fogEnd, 1), 1);
    EXPECT_EQ(fogStart, 100.0f);
    EXPECT_EQ(fogEnd, 200.0f); // the range beyond the start
    // With the shader gone the setter must report 0. TearDown calls FreeEffects again, so a second
    // call has to be harmless.
    FreeEffects();
    EXPECT_EQ(SetEffectShaderConstants(), 0);
}
