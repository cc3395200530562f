// Effects drawn on the offscreen device appear where their instance is.
#include "battle/effect_draw.h"
#include "battle/effect_table.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "platform/gfx.h"
#include "shell/app_window.h"
#include "tests/support/efc_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/image_writer.h"
#include "tests/support/temp_folder.h"

#include <string>

namespace {
using EffectOnScreen = GraphicsTest;
} // namespace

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
    quad.resourceId = 30;
    TestEfcKey k;
    k.scale[0] = k.scale[1] = 0.25f;
    quad.keys = {k};
    f.emitters = {quad};
    ASSERT_TRUE(WriteFileBytes(dir.File("q.efc"), MakeEfc(f)));
    ASSERT_TRUE(LoadEffectDefinitionFile("q.efc", 0, 0, nullptr));
    InitEffectList();

    Set3DMode();
    SetDeviceRenderState(GFXRS_LIGHTING, 0);
    SetProjection(60, -1.0f, 0.1f, 100.0f, 0);
    CkldVector3 eye = CkldVector3::Make(0, 0, -10), at, up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
    CkldVector3 where = CkldVector3::Make(4, 2, 0);
    CEffectInstance* e = SpawnEffect(&where, nullptr, 0, 0);
    ASSERT_NE(e, nullptr);
    FrameSeconds = 0.1f;
    UpdateEffects();
    DrawEffects();
    float x = 0, y = 0, depth = 0;
    GetCurrentCamera()->ProjectToScreen(&where, &x, &y, &depth);
    std::vector<uint32_t> frame = ReadFrame();
    EXPECT_NE(PixelAt(frame, int(x), int(y)) & 0xFFFFFF, 0u) << x << "," << y;
    // The opposite side of the screen stays clear.
    EXPECT_EQ(PixelAt(frame, int(kWidth) - 1 - int(x), int(kHeight) - 1 - int(y)) & 0xFFFFFF, 0u);

    ReleaseEffectList();
    FreeAllEffectDefinitions();
    FreeAllTextures();
}
