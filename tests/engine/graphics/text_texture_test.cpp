#include "engine/graphics/text_texture.h"

#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"

#include <string>

namespace {
class TextTextureTest : public GraphicsTest {
  protected:
    void TearDown() override {
        FreeTextTexture();
        GraphicsTest::TearDown();
    }
};

// "中文" in CP936.
const char* const kChinese = "\xD6\xD0\xCE\xC4";

// Texels of the entry that pass the device's alpha test (alpha above 5), from the texture
// record's own copy.
uint32_t InkTexels(const CTextTexture* t, const CTextStringEntry* e) {
    uint32_t n = 0;
    for (uint32_t y = e->y; y < e->y + e->height; y++)
        for (uint32_t x = e->x; x < e->x + e->width; x++)
            n += t->texels[(size_t(y) * t->width + x) * 4 + 3] > 5;
    return n;
}

uint8_t TexelAlpha(const CTextTexture* t, uint32_t x, uint32_t y) {
    return t->texels[(size_t(y) * t->width + x) * 4 + 3];
}

TEST_F(TextTextureTest, AChineseStringIsRenderedOnceAndDrawnWhereItsInkIs) {
    ASSERT_EQ(InitTextTexture(256, 256, "SIMHEI", 22), 1);
    CTextTexture* t = GetTextTexture();
    ASSERT_NE(t, nullptr);
    Set2DMode();
    ASSERT_EQ(t->DrawString(100, 50, 0xFFFF0000, 1.0f, 0, kChinese), 1);
    ASSERT_EQ(t->cache.entries.size(), 1u);
    const CTextStringEntry* e = t->FindString(kChinese);
    ASSERT_NE(e, nullptr);
    std::vector<uint32_t> f = ReadFrame();
    // Every covered texel shows as red ink at the same offset from the draw position.
    uint32_t onScreen = 0, outside = 0;
    for (int y = 0; y < int(kHeight); y++)
        for (int x = 0; x < int(kWidth); x++) {
            bool ink = Red(PixelAt(f, x, y)) > 0;
            bool inRect = x >= 100 && x < 100 + int(e->width) && y >= 50 && y < 50 + int(e->height);
            onScreen += ink && inRect;
            outside += ink && !inRect;
        }
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(onScreen, InkTexels(t, e));
    for (uint32_t y = 0; y < e->height; y++)
        for (uint32_t x = 0; x < e->width; x++) {
            if (TexelAlpha(t, e->x + x, e->y + y) != 255) continue;
            ASSERT_EQ(PixelAt(f, 100 + int(x), 50 + int(y)) & 0xFFFFFF, 0xFF0000u) << x << "," << y;
        }
    // Drawn again: found, nothing new rendered.
    ASSERT_EQ(t->DrawString(10, 10, 0xFFFFFFFF, 1.0f, 0, kChinese), 1);
    EXPECT_EQ(t->cache.entries.size(), 1u);
    EXPECT_EQ(t->DrawString(10, 10, 0xFFFFFFFF, 1.0f, 0, nullptr), 0);
}

TEST_F(TextTextureTest, OutlinesSurroundTheTextAndTheTextLiesNearest) {
    ASSERT_EQ(InitTextTexture(256, 256, "SIMHEI", 22), 1);
    CTextTexture* t = GetTextTexture();
    Set2DMode();
    for (int withDepth = 0; withDepth < 2; withDepth++) {
        SCOPED_TRACE(withDepth ? "outlined with depth" : "outlined");
        // With depth on and only nearer pixels passing, the text must be the nearest copy.
        GfxSetRenderState(GFXRS_ZENABLE, uint32_t(withDepth));
        GfxSetRenderState(GFXRS_ZWRITEENABLE, uint32_t(withDepth));
        GfxSetRenderState(GFXRS_ZFUNC, GFXCMP_LESS);
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        int drawn = withDepth
                        ? t->DrawStringOutlinedZ(200, 100, 0.5f, 0xFFFFFFFF, 0xFF0000FF, 1.0f, 3, 0, "H")
                        : t->DrawStringOutlined(200, 100, 0xFFFFFFFF, 0xFF0000FF, 1.0f, 3, 0, "H");
        ASSERT_EQ(drawn, 1);
        const CTextStringEntry* e = t->FindString("H");
        std::vector<uint32_t> f = ReadFrame();
        // A well covered texel whose neighbour three to the right is clear: mostly the text's
        // colour at the texel, the outline's there (the copy moved right by 3 covers it).
        bool checked = false;
        for (uint32_t y = 0; y < e->height && !checked; y++)
            for (uint32_t x = 0; x + 3 < e->width && !checked; x++) {
                if (TexelAlpha(t, e->x + x, e->y + y) < 220 || TexelAlpha(t, e->x + x + 3, e->y + y) != 0)
                    continue;
                uint32_t text = PixelAt(f, 200 + int(x), 100 + int(y));
                uint32_t outline = PixelAt(f, 200 + int(x) + 3, 100 + int(y));
                EXPECT_GE(Red(text), 210);
                EXPECT_GE(Blue(outline), 210);
                EXPECT_LE(Red(outline), 10);
                checked = true;
            }
        EXPECT_TRUE(checked);
    }
}

TEST_F(TextTextureTest, AFullTextureRefusesAndDrawsNothing) {
    // 128 rows leave 28 for text: one row of 22.
    ASSERT_EQ(InitTextTexture(64, 128, "SIMHEI", 22), 1);
    CTextTexture* t = GetTextTexture();
    Set2DMode();
    ASSERT_EQ(t->DrawString(0, 0, 0xFFFFFFFF, 1.0f, 0, "\xD6\xD0"), 1);
    ASSERT_EQ(t->DrawString(0, 0, 0xFFFFFFFF, 1.0f, 0, "\xCE\xC4"), 1);
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Wider than the texture, then a second row that would reach the bottom margin.
    EXPECT_EQ(t->DrawString(0, 0, 0xFFFFFFFF, 1.0f, 0, "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4"), 0);
    EXPECT_EQ(t->DrawString(0, 0, 0xFFFFFFFF, 1.0f, 0, "\xD6\xD0\xD6\xD0"), 0);
    // A lone lead byte at the end is a byte of its own, which is no character: no ink.
    EXPECT_EQ(t->DrawString(0, 0, 0xFFFFFFFF, 1.0f, 0, "\xD6"), 1);
    std::vector<uint32_t> f = ReadFrame();
    for (uint32_t px : f)
        ASSERT_EQ(px & 0xFFFFFF, 0u);
    EXPECT_EQ(t->cache.entries.size(), 3u);
}

TEST_F(TextTextureTest, AStringTheTextureDidNotTakeIsNotCached) {
    ASSERT_EQ(InitTextTexture(256, 256, "SIMHEI", 22), 1);
    CTextTexture* t = GetTextTexture();
    ASSERT_EQ(t->RenderString("HP"), 1);
    const uint32_t cursor = t->cache.cursorX;
    // A texture held locked elsewhere takes no upload.
    GfxLockedRect locked;
    ASSERT_EQ(GfxLockRect(t->texture, 0, &locked, 0), 1);
    EXPECT_EQ(t->RenderString("Damage"), 0);
    EXPECT_EQ(t->FindString("Damage"), nullptr);
    EXPECT_EQ(t->cache.cursorX, cursor);
    ASSERT_EQ(GfxUnlockRect(t->texture, 0), 1);
    EXPECT_EQ(t->RenderString("Damage"), 1);
    EXPECT_EQ(t->FindString("Damage")->x, cursor);
}

TEST_F(TextTextureTest, ClearingAndResetEmptyTheCache) {
    ASSERT_EQ(InitTextTexture(256, 256, "SIMHEI", 22), 1);
    CTextTexture* t = GetTextTexture();
    ASSERT_EQ(t->RenderString("Damage"), 1);
    ASSERT_EQ(t->ClearCache(), 1);
    EXPECT_EQ(t->cache.entries.size(), 0u);
    EXPECT_EQ(t->cache.cursorX, 0u);
    ASSERT_EQ(t->RenderString("Damage"), 1);
    ReleaseTextTexture();
    EXPECT_EQ(t->RenderString("HP"), 0); // no texture while the device is away
    RestoreTextTexture();
    EXPECT_EQ(t->cache.entries.size(), 0u);
    EXPECT_NE(t->texture, nullptr);
    EXPECT_EQ(t->RenderString("HP"), 1);
    FreeTextTexture();
    EXPECT_EQ(GetTextTexture(), nullptr);
}
} // namespace
