// The text entry line drawn on the offscreen device: the text around the cursor mark, the
// composition between, and the blue box under the clause being converted.
#include "engine/graphics/render_state.h"
#include "engine/graphics/text_texture.h"
#include "net/text_entry_line.h"
#include "platform/gfx/gfx.h"
#include "platform/window/ime.h"
#include "tests/support/graphics_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
class TextEntryDrawTest : public GraphicsTest {
  protected:
    CTextEntryLine line;
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_EQ(InitTextTexture(512, 512, "SIMHEI", 22), 1);
        ASSERT_EQ(line.Init(TEXT_ENTRY_CAPACITY), 1);
    }
    void TearDown() override {
        line.Destroy();
        FreeTextTexture();
        GraphicsTest::TearDown();
    }
    static float Width(const char* s) {
        CTextTexture* t = GetTextTexture();
        t->RenderString(s);
        return float(t->FindString(s)->width);
    }
    // Columns of the frame where red ink shows, within rows y0..y1.
    static bool InkBetween(const std::vector<uint32_t>& f, int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Red(PixelAt(f, x, y)) > 128) return true;
        return false;
    }
};

TEST_F(TextEntryDrawTest, TheCompositionSitsBetweenTheHalvesWithItsConvertedClauseBoxed) {
    for (char c : std::string("abcd"))
        line.InsertChar(uint8_t(c));
    line.MoveCursor(-1);
    line.MoveCursor(-1);
    ImeSetCurrent(ImeStrings{"xyz", std::string("\0\1\0", 3), ""});
    line.InsertImeResult(IME_GCS_COMPSTR | IME_GCS_COMPATTR);
    Set2DMode();
    const float x = 100, y = 50;
    DrawTextEntryLine(x, y, 1.0f, 0xFFFF0000, &line);
    const std::vector<uint32_t> f = ReadFrame();
    const int left = int(x + Width("ab"));
    const int boxFrom = left + int(Width("x")), boxTo = boxFrom + int(Width("y"));
    const int after = left + int(Width("xyz"));
    const int height = int(GetTextTexture()->FindString("y")->height);
    // The box: translucent blue where no ink is, from its left edge to its right edge.
    int blue = 0, outsideBlue = 0;
    for (int py = int(y); py < int(y) + height; ++py)
        for (int px = boxFrom - 3; px < boxTo + 3; ++px) {
            const uint32_t p = PixelAt(f, px, py);
            const bool inBox = px >= boxFrom && px < boxTo;
            if (Red(p) > 0) continue;
            if (inBox) blue += Blue(p) > 100;
            if (!inBox) outsideBlue += Blue(p) > 0;
        }
    EXPECT_GT(blue, (boxTo - boxFrom) * height / 2);
    EXPECT_EQ(outsideBlue, 0);
    // Ink of the text before, of the composition and of the text after, and none past it.
    EXPECT_TRUE(InkBetween(f, int(x), left, int(y), int(y) + height));
    EXPECT_TRUE(InkBetween(f, left, after, int(y), int(y) + height));
    EXPECT_TRUE(InkBetween(f, after, after + int(Width("cd")), int(y), int(y) + height));
    EXPECT_FALSE(InkBetween(f, after + int(Width("cd")) + 2, int(kWidth), 0, int(kHeight)));
    EXPECT_FALSE(InkBetween(f, 0, int(x), 0, int(kHeight)));
    // Without a composition nothing blue is drawn.
    line.InsertImeResult(0);
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawTextEntryLine(x, y, 1.0f, 0xFFFF0000, &line);
    const std::vector<uint32_t> g = ReadFrame();
    for (int py = 0; py < int(kHeight); ++py)
        for (int px = 0; px < int(kWidth); ++px)
            ASSERT_EQ(Blue(PixelAt(g, px, py)), 0) << px << "," << py;
}
} // namespace
