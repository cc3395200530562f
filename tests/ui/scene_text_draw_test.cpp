// A scene and text drawn on the real device, read back from the back buffer.
#include "ui/font_texture.h"
#include "ui/scene.h"

#include "engine/graphics/render_state.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"
#include "tools/writers/image_writer.h"
#include "ui/graphics_context.h"
#include "ui/lobby_system.h"

#include <gtest/gtest.h>

namespace {
class SceneTextDrawTest : public GraphicsTest {
  protected:
    // Light grey to white pixels inside [x0, x1) x [y0, y1).
    static int InkIn(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const uint32_t p = PixelAt(frame, x, y);
                if (Red(p) > 0x80 && Green(p) > 0x80 && Blue(p) > 0x80) n++;
            }
        return n;
    }
};

TEST_F(SceneTextDrawTest, ObjectsAndTextLandWhereTheSceneAndTheLayoutPutThem) {
    CSystem system(nullptr, nullptr, kWidth, kHeight, kLobbyWindowStyle, "QZV");
    CGraphicsContext context;
    context.system = &system;
    SetGraphicsContext(&context);

    // The lobby texture: a 4 x 4 picture, red on the left half, blue on the right.
    std::vector<uint32_t> pixels(16);
    for (int i = 0; i < 16; i++)
        pixels[size_t(i)] = i % 4 < 2 ? 0xFFFF0000 : 0xFF0000FF;
    ImageBytes png = WritePng32(4, 4, pixels);
    CTexture texture;
    ASSERT_EQ(texture.CreateFromFileInMemory(png.data(), "Lobby", uint32_t(png.size())), 1);

    // A panel showing the red half, its child the blue half, laid out for 1024 x 768 and
    // scaled to the screen by height / 768.
    CSceneResource scene;
    auto* panel = new CSceneObject("Panel", nullptr);
    panel->block.visible = 1;
    panel->block.anchor = ANCHOR_LEFT | ANCHOR_TOP;
    panel->block.base.position = CkldVector3::Make(160, 160, 0);
    panel->block.base.scale = CkldVector2::Make(40, 40); // 2 x 4 texels become 80 x 160
    panel->block.base.rect = CRect::Make(0, 0, 2, 4);
    auto* badge = new CSceneObject("Badge", nullptr);
    badge->block.visible = 1;
    badge->block.anchor = ANCHOR_LEFT | ANCHOR_TOP;
    badge->block.base.position = CkldVector3::Make(2, 0, 0); // in the panel's units
    badge->block.base.rect = CRect::Make(2, 0, 4, 4);
    ASSERT_TRUE(panel->AppendChild(badge));
    ASSERT_TRUE(scene.AppendObject(panel));
    const float scale = float(kHeight) / 768.0f;
    scene.state.scale = CkldVector2::Make(scale, scale);
    scene.SetTexture(&texture);
    ASSERT_EQ(scene.Init(0), 1u);
    ASSERT_EQ(scene.FindObject("Badge"), badge);

    CFontTexture font;
    ASSERT_EQ(font.Create(512, 512, GFXFMT_A8R8G8B8, "SIMHEI", 24), 1);

    Set2DMode();
    SetBlendMode(1);
    GfxSetSamplerState(0, GFXSAMP_MINFILTER, GFXTEXF_POINT);
    GfxSetSamplerState(0, GFXSAMP_MAGFILTER, GFXTEXF_POINT);
    GfxSetSamplerState(0, GFXSAMP_MIPFILTER, GFXTEXF_NONE);
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(scene.Draw(nullptr), 1u);
    float outX = 0;
    ASSERT_EQ(font.DrawText(400, 300, 0, 400, 0xFFFFFFFF, 24, 1.0f, "QZV \xD6\xD0\xCE\xC4", 17, &outX, nullptr), 1);
    const std::vector<uint32_t> frame = ReadFrame();

    // The panel: 160 * 0.625 = 100 from the corner, 80 * 0.625 = 50 wide, 100 high.
    EXPECT_EQ(PixelAt(frame, 110, 110) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(frame, 145, 195) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(frame, 95, 110) & 0xFFFFFF, 0u);
    // The badge: two panel units (of 25 pixels) to the right, as wide again, blue.
    EXPECT_EQ(PixelAt(frame, 175, 150) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(PixelAt(frame, 205, 150) & 0xFFFFFF, 0u);
    // The text: white ink inside its line, nothing above or below it.
    EXPECT_GT(InkIn(frame, 400, 300, int(outX), 326), 100);
    EXPECT_EQ(InkIn(frame, 400, 270, 600, 298), 0);
    EXPECT_EQ(InkIn(frame, 400, 330, 600, 360), 0);
    EXPECT_GT(outX, 400 + 4 * 10.0f);
    SetGraphicsContext(nullptr);
}
} // namespace
