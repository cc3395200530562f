/*
 * Drives CFontTexture from single glyphs to laid-out text. RenderString puts a character's glyph
 * into the next free cell of the texture and caches it under its one- or two-byte key. The draw
 * calls look characters up there, render new ones as needed and send one quad for each, which the
 * recording device keeps for comparison. Cells are 6 + 2 wide and 10 + 2 high once Make has set up
 * the font, so it has to run before the shared font is used.
 */
#include "ui/font_texture.h"
#include "platform/formats/byte_order.h"

#include "platform/gfx/gfx.h"
#include "tests/support/fake_glyph_source.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/ui_recording_device.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// Font textures over a real device texture, with the fixed glyphs of FakeGlyphSource: every
// character a 5 x 6 box one texel right of the pen, cells 8 x 12 with their spacing.
class FontTextureTest : public GraphicsTest {
  protected:
    // Declared before the font, so it is destroyed after the font that takes its glyphs from it.
    FakeGlyphSource fake;
    CFontTexture font;

    // The glyph source and the height are replaced after Create, so the sizes expected below come
    // from the fake's numbers and not from the 24 asked for.
    void Make(uint32_t w, uint32_t h) {
        ASSERT_EQ(font.Create(w, h, GFXFMT_A8R8G8B8, "SIMHEI", 24), 1);
        font.glyphs = fake.Source();
        font.fontHeight = 10;
    }
    // Reads the copy in memory, which has four bytes a texel and no padding between rows. The
    // little-endian read gives 0xAARRGGBB.
    uint32_t Texel(uint32_t x, uint32_t y) const {
        const uint8_t* t = font.texels + (size_t(y) * font.width + x) * 4;
        return GetLe32(t);
    }
};

TEST_F(FontTextureTest, CreateNamesTheTextureAfterTheFace) {
    Make(64, 64);
    EXPECT_STREQ(font.GetName(), "SIMHEI");
    EXPECT_STREQ(font.faceName.text, "SIMHEI");
    EXPECT_STREQ(font.GetClassName(), "CFontTexture");
    EXPECT_EQ(font.GetClassSize(), 92u);
    EXPECT_EQ(font.usage, uint32_t(GFXUSAGE_DYNAMIC));
    CFontTexture none;
    EXPECT_EQ(none.Create(64, 64, GFXFMT_A8R8G8B8, nullptr, 24), 0);
    CFontTexture sixteenBits;
    EXPECT_EQ(sixteenBits.Create(64, 64, GFXFMT_R5G6B5, "SIMHEI", 24), 0);
}

TEST_F(FontTextureTest, CellsPackInRowsUntilTheTextureIsFull) {
    Make(64, 64);
    ASSERT_EQ(font.RenderString("A", 0, 0, font.font), 1);
    const tag_KLDFONTCHAR* a = font.FindEntry("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 0u);
    EXPECT_EQ(a->y, 0u);
    EXPECT_EQ(a->width, 8u);   // advance 6, spacing 2
    EXPECT_EQ(a->height, 12u); // line height 10, spacing 2
    EXPECT_EQ(font.cursorX, 8u);
    // The row height leaves the spacing out; the next row starts at 10 + 2 = 12.
    EXPECT_EQ(font.rowHeight, 10u);
    // A cached key renders nothing again.
    size_t asked = fake.codes.size();
    EXPECT_EQ(font.RenderString("A", 0, 0, font.font), 1);
    // The fake logs the codes asked of it, so an unchanged count means the cache answered.
    EXPECT_EQ(fake.codes.size(), asked);

    // Rows of eight cells; a row starts when the next cell would reach the right edge, and
    // the fifth row would end too close to the bottom.
    const char keys[] = "BCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh";
    int placed = 1;
    for (const char* k = keys; *k; k++) {
        const char key[2] = {*k, 0};
        if (!font.RenderString(key, 0, 0, font.font)) break;
        placed++;
    }
    // Four rows of eight: the fourth starts at 36, and 36 + 10 is below 64 - 10 = 54, while a
    // fifth at 48 would give 58. "A" was placed before the loop, so "f" is the last to fit and "g"
    // ends it.
    EXPECT_EQ(placed, 32);
    const tag_KLDFONTCHAR* i = font.FindEntry("I");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->x, 0u);
    EXPECT_EQ(i->y, 12u);
    EXPECT_EQ(font.FindEntry("h"), nullptr);
    EXPECT_EQ(font.entryCount, 32u);

    ASSERT_EQ(font.ResetCache(), 1);
    EXPECT_EQ(font.entryCount, 0u);
    EXPECT_EQ(font.cursorX + font.cursorY + font.rowHeight, 0u);
    EXPECT_EQ(Texel(1, 1), 0u);
}

TEST_F(FontTextureTest, GlyphTexelsAreWhiteWithTheirCoverageAndStayInTheirCell) {
    Make(64, 64);
    // Must be set before the first rendering, as a cached character is not drawn again.
    fake.ramp = true;
    ASSERT_EQ(font.RenderString("A", 0, 0, font.font), 1);
    // Row r, column c of the glyph lands at (1 + c, 1 + r): origin x 1, ascent 8 - origin y 7.
    for (uint32_t r = 0; r < 6; r++)
        for (uint32_t c = 0; c < 5; c++) {
            // Coverage of 0 to 64 is stretched to 0 to 255: row 2, column 2 has level 12 and alpha
            // 12 * 255 / 64 = 47. Level 0 still writes white, 0x00FFFFFF, unlike the untouched 0
            // at (0, 0).
            uint32_t level = (r * 5 + c) % 65;
            EXPECT_EQ(Texel(1 + c, 1 + r), 0x00FFFFFFu | (level * 255 / 64) << 24) << r << "," << c;
        }
    EXPECT_EQ(Texel(0, 0), 0u);
    // The device texture holds the same texels.
    GfxLockedRect locked{};
    ASSERT_EQ(GfxLockRect(font.texture, 0, &locked, 0), 1);
    // Texel (3, 3) is row 2, column 2 of the glyph. Rows are stepped by the locked pitch, which
    // may be wider than the texels; byte 3 is the alpha.
    const uint8_t* t = static_cast<const uint8_t*>(locked.bits) + size_t(locked.pitch) * 3 + 4 * 3;
    EXPECT_EQ(t[3], uint8_t((2 * 5 + 2) * 255 / 64));
    GfxUnlockRect(font.texture, 0);

    // A glyph left of its pen, and one reaching above the line, write nothing outside the
    // new cell: the first cell's blank columns 6 and 7 keep no ink.
    fake.ramp = false;
    // The pen of "B" is at x 8, so its box would cover columns 5 to 9 and rows -2 to 3. Only
    // columns 8 and 9 from row 0 down may be written, which leaves (8, 0) inked.
    fake.originX = -3;
    fake.originY = 10;
    ASSERT_EQ(font.RenderString("B", 0, 0, font.font), 1);
    EXPECT_EQ(font.FindEntry("B")->x, 8u);
    EXPECT_EQ(Texel(6, 1) >> 24, 0u);
    EXPECT_EQ(Texel(7, 3) >> 24, 0u);
    EXPECT_EQ(Texel(8, 0), 0xFFFFFFFFu);
    // A glyph the font does not have is a blank cell of spacing only.
    ASSERT_EQ(font.RenderString("\xC8", 0, 0, font.font), 1);
    EXPECT_EQ(font.FindEntry("\xC8")->width, 2u);
}

TEST_F(FontTextureTest, SpacesAndTheIdeographicSpaceAreBlank) {
    Make(128, 64);
    ASSERT_EQ(font.RenderString(" ", 0, 0, font.font), 1);
    // Spacing aside, a space is half as wide as the ideographic one: 6 + 2 = 8 against 12 + 2 =
    // 14.
    EXPECT_EQ(font.FindEntry(" ")->width, 12u / 2 + 2);
    ASSERT_EQ(font.RenderString("\xA1\xA1", 0, 0, font.font), 1);
    EXPECT_EQ(font.FindEntry("\xA1\xA1")->width, 12u + 2);
    // In this code page 0x8140 is a character like any other.
    ASSERT_EQ(font.RenderString("\x81\x40", 0, 0, font.font), 1);
    EXPECT_EQ(font.FindEntry("\x81\x40")->width, 8u);
    // Neither blank asked for a glyph, and the first key byte is the high one of the code.
    EXPECT_EQ(fake.codes, std::vector<uint32_t>{0x8140});
}

class FontLayoutTest : public FontTextureTest {
  protected:
    UiRecordingDevice rec;
    void SetUp() override {
        FontTextureTest::SetUp();
        Make(256, 128);
    }
    // Left and top of every quad drawn, in order.
    std::vector<std::pair<float, float>> Drawn() const {
        // The first vertex is the left top corner of a quad. Untextured quads, the boxes, are left
        // out.
        std::vector<std::pair<float, float>> out;
        for (const RecordedDraw& d : rec.draws)
            if (!d.textured.empty()) out.push_back({d.textured[0].x, d.textured[0].y});
        return out;
    }
};

using Quads = std::vector<std::pair<float, float>>;

TEST_F(FontLayoutTest, PlainTextAndItsAnchors) {
    // Size 20 over font height 10 doubles every cell: 16 x 24.
    struct Row {
        const char* name;
        const char* text;
        // The anchor moves the quads but not the pen handed back: "AB" is 32 wide, so centring
        // starts it at 100 - 16 = 84 and no bits at 100 - 32 = 68, yet outX stays 132.
        uint8_t anchor;
        Quads quads;
        // After a line feed the text goes on at the margin 50 and at 200 + 12 = 212; the carriage
        // return draws nothing. A line feed with no character before it returns to the margin
        // without moving down.
        float outX, outY;
    } rows[] = {
        {"left top", "AB", ANCHOR_LEFT | ANCHOR_TOP, {{100, 200}, {116, 200}}, 132, 200},
        {"centred", "AB", ANCHOR_CENTRE | ANCHOR_TOP, {{84, 200}, {100, 200}}, 132, 200},
        {"no bits: ends at x and y", "AB", 0, {{68, 176}, {84, 176}}, 132, 200},
        {"middle", "AB", ANCHOR_LEFT | ANCHOR_MIDDLE, {{100, 188}, {116, 188}}, 132, 200},
        // The line advance is the unscaled cell height times the layout scale.
        {"line feed to the left margin",
         "A\r\nB",
         ANCHOR_LEFT | ANCHOR_TOP,
         {{100, 200}, {50, 212}},
         66,
         212},
        {"a lone line feed", "\n", ANCHOR_LEFT | ANCHOR_TOP, {}, 50, 200},
    };
    for (const Row& row : rows) {
        rec.draws.clear();
        float outX = -1, outY = -1;
        ASSERT_EQ(font.DrawText(100, 200, 0.5f, 50, 0xFFFF0000, 20, 1.0f, row.text, row.anchor, &outX, &outY),
                  1)
            << row.name;
        EXPECT_EQ(Drawn(), row.quads) << row.name;
        EXPECT_EQ(outX, row.outX) << row.name;
        EXPECT_EQ(outY, row.outY) << row.name;
    }
    rec.draws.clear();
    ASSERT_EQ(font.DrawText(0, 0, 0.5f, 0, 0xFFFF0000, 20, 1.0f, "A", 17, nullptr, nullptr), 1);
    const RecordedDraw& d = rec.draws.at(0);
    EXPECT_EQ(d.texture, font.texture);
    EXPECT_EQ(d.textured[2].x, 16.0f);
    EXPECT_EQ(d.textured[2].y, 24.0f);
    EXPECT_EQ(d.textured[0].z, 0.5f);
    EXPECT_EQ(d.textured[0].colour, 0xFFFF0000u);
    // The texture coordinate uses the cell's own width of 8, not the drawn 16.
    EXPECT_FLOAT_EQ(d.textured[2].u, 8.0f / 256);
    EXPECT_EQ(font.DrawText(0, 0, 0, 0, 0, 20, 1.0f, nullptr, 17, nullptr, nullptr), 0);
}

TEST_F(FontLayoutTest, ALoneLeadByteAtTheEndIsItsOwnCharacter) {
    // The lead byte must not take the closing zero as its second half, or the scan would run past
    // the end.
    ASSERT_EQ(font.DrawText(0, 0, 0, 0, 0xFFFFFFFF, 10, 1.0f, "A\xD6", 17, nullptr, nullptr), 1);
    EXPECT_NE(font.FindEntry("\xD6"), nullptr);
    EXPECT_EQ(Drawn().size(), 2u);
}

TEST_F(FontLayoutTest, WrappingAtTheByteCountAndTheRightEdge) {
    std::string fifteen;
    // Sixteen characters of two bytes are 32 bytes; the limit of 30 keeps fifteen on the first
    // line and sends the last to the margin, 30 lower. A right edge of 0 sets no limit.
    for (int i = 0; i < 16; i++)
        fifteen += "\xD6\xD0";
    float outX, outY;
    ASSERT_EQ(
        font.DrawTextWrapped(10, 20, 10, 30, 30, 0, 0xFFFFFFFF, 10, 1.0f, fifteen.c_str(), 17, &outX, &outY),
        1);
    Quads q = Drawn();
    ASSERT_EQ(q.size(), 16u);
    EXPECT_EQ(q[14], std::make_pair(10.0f + 14 * 8, 20.0f));
    EXPECT_EQ(q[15], std::make_pair(10.0f, 50.0f));
    EXPECT_EQ(outX, 18.0f);
    EXPECT_EQ(outY, 50.0f);

    // A right edge breaks before the character that would cross it; the layout scale
    // scales the line height.
    rec.draws.clear();
    // At half scale a cell is 4 wide. "E" ends exactly on the edge at 20 and stays; "F" would end
    // at 24 and goes to the margin 5, 30 * 0.5 = 15 lower.
    ASSERT_EQ(font.DrawTextWrapped(0, 0, 5, 30, 100, 20, 0xFFFFFFFF, 10, 0.5f, "ABCDEF", 17, &outX, &outY),
              1);
    EXPECT_EQ(Drawn(), (Quads{{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {5, 15}}));
    float mx, my;
    ASSERT_EQ(font.MeasureTextWrapped(0, 0, 5, 30, 100, 20, 10, 0.5f, "ABCDEF", 17, &mx, &my), 1);
    EXPECT_EQ(mx, outX);
    EXPECT_EQ(my, outY);

    // Bounds: the widest pen reached and the last line's bottom.
    CRect bounds;
    // With two bytes a line, "A" and "B" take the pen from 20 to 36, then "C" wraps to (5, 30) and
    // its cell ends at 30 + 12 = 42.
    ASSERT_EQ(font.MeasureTextBounds(20, 0, 5, 30, 2, 0, 10, 1.0f, "ABC", 17, &bounds), 1);
    EXPECT_EQ(bounds.left, 5.0f);
    EXPECT_EQ(bounds.top, 0.0f);
    EXPECT_EQ(bounds.right, 36.0f);
    EXPECT_EQ(bounds.bottom, 42.0f);
    ASSERT_EQ(font.MeasureTextBounds(20, 0, 5, 30, 2, 0, 10, 1.0f, "ABC", 18, &bounds), 1);
    EXPECT_EQ(bounds.left, 5.0f - 8);
    EXPECT_EQ(font.MeasureTextBounds(0, 0, 0, 0, 1, 0, 10, 1, "A", 17, nullptr), 0);
}

TEST_F(FontLayoutTest, BoxesBehindOrOverTheCharacters) {
    struct Row {
        uint32_t mode;
        // The vertex format tells a box from a character, so this is the order of drawing; a mode
        // that is neither of the two gives no box.
        std::vector<uint32_t> formats;
    } rows[] = {
        {FONT_BOX_BEHIND, {kColourVertexFormat, kTexturedVertexFormat}},
        {FONT_BOX_OVER, {kTexturedVertexFormat, kColourVertexFormat}},
        {7, {kTexturedVertexFormat}},
    };
    for (const Row& row : rows) {
        rec.draws.clear();
        ASSERT_EQ(font.DrawTextWrappedBoxed(10, 20, 10, 24, 100, 0, 0xFFFFFFFF, 10, 1.0f, "A", 17, 0x800000FF,
                                            row.mode, nullptr, nullptr),
                  1);
        std::vector<uint32_t> formats;
        for (const RecordedDraw& d : rec.draws)
            formats.push_back(d.fvf);
        EXPECT_EQ(formats, row.formats) << row.mode;
        for (const RecordedDraw& d : rec.draws)
            if (!d.coloured.empty()) {
                EXPECT_EQ(d.coloured[0].colour, 0x800000FFu);
                EXPECT_EQ(d.coloured[0].x, 10.0f);
                EXPECT_EQ(d.coloured[2].x, 18.0f);
                // The box has the height of the cell, 20 + 12, not the line height of 24.
                EXPECT_EQ(d.coloured[2].y, 32.0f);
            }
    }
}

// Later quads paint over earlier ones, so the unshifted text has to come last to end on top.
TEST_F(FontLayoutTest, OutlinesAreEightOffsetCopiesThenTheText) {
    ASSERT_EQ(
        font.DrawTextOutlined(100, 100, 0xFFFFFFFF, 0xFF000000, 20, 1.0f, 1.5f, "A", 17, nullptr, nullptr),
        1);
    ASSERT_EQ(rec.draws.size(), 9u);
    const float d = 3; // 20 / 10 * 1 * 1.5
    const Quads expected = {{100 + d, 100 + d}, {100 + d, 100 - d}, {100 + d, 100},
                            {100 - d, 100 + d}, {100 - d, 100 - d}, {100 - d, 100},
                            {100, 100 + d},     {100, 100 - d},     {100, 100}};
    EXPECT_EQ(Drawn(), expected);
    for (size_t i = 0; i < 9; i++)
        EXPECT_EQ(rec.draws[i].textured[0].colour, i < 8 ? 0xFF000000u : 0xFFFFFFFFu) << i;
    rec.draws.clear();
    float outX, outY;
    ASSERT_EQ(font.DrawTextWrappedOutlined(100, 100, 100, 24, 100, 0xFFFFFFFF, 0xFF000000, 20, 1.0f, 1.0f,
                                           "A\nB", 17, &outX, &outY),
              1);
    EXPECT_EQ(rec.draws.size(), 18u);
    // The second line of the first copy starts at the shifted margin.
    EXPECT_EQ(Drawn()[1], std::make_pair(102.0f, 126.0f));
    // The pen handed back is that of the unshifted copy: 100 + 16 and 100 + 24.
    EXPECT_EQ(outX, 116.0f);
    EXPECT_EQ(outY, 124.0f);
    EXPECT_EQ(font.DrawTextOutlined(0, 0, 0, 0, 20, 1, 1, nullptr, 17, nullptr, nullptr), 0);
}

TEST_F(FontLayoutTest, AFullTextureStopsDrawingAtTheFirstNewCharacter) {
    CFontTexture small;
    ASSERT_EQ(small.Create(32, 32, GFXFMT_A8R8G8B8, "SIMHEI", 24), 1);
    small.glyphs = fake.Source();
    small.fontHeight = 10;
    // Room for one row of cells only: y + 10 must stay below 32 - 10.
    float outX;
    ASSERT_EQ(small.DrawText(0, 0, 0, 0, 0xFFFFFFFF, 10, 1.0f, "ABCD", 17, &outX, nullptr), 1);
    EXPECT_EQ(small.entryCount, 4u);
    rec.draws.clear();
    // "A" is cached and drawn, "Z" needs a second row and fails, and "B" is not reached although
    // it is cached too.
    EXPECT_EQ(small.DrawText(0, 0, 0, 0, 0xFFFFFFFF, 10, 1.0f, "AZB", 17, nullptr, nullptr), 0);
    EXPECT_EQ(Drawn(), (Quads{{0, 0}}));
    // Measuring skips it.
    float mx, my;
    ASSERT_EQ(small.MeasureTextWrapped(0, 0, 0, 10, 100, 0, 10, 1.0f, "AB", 17, &mx, &my), 1);
    EXPECT_EQ(mx, 16.0f);
    CRect bounds;
    ASSERT_EQ(small.MeasureTextBounds(0, 0, 0, 10, 100, 0, 10, 1.0f, "AZB", 17, &bounds), 1);
    EXPECT_EQ(bounds.right, 16.0f);
}

TEST_F(FontLayoutTest, CopiesHaveTheirOwnCacheAndShareTheTexture) {
    ASSERT_EQ(font.RenderString("A", 0, 0, font.font), 1);
    auto* copy = static_cast<CFontTexture*>(font.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->texture, font.texture);
    ASSERT_EQ(copy->entryCount, 1u);
    // The keys are equal as text but stored apart, so neither cache depends on the other's.
    EXPECT_NE(copy->entries[0].key, font.entries[0].key);
    EXPECT_STREQ(copy->entries[0].key, "A");
    EXPECT_NE(copy->font, nullptr);
    EXPECT_NE(copy->font, font.font);
    EXPECT_EQ(copy->fontHeight, 10u);
    DestroyObject(copy);
    EXPECT_NE(font.texture, nullptr);
}
} // namespace
