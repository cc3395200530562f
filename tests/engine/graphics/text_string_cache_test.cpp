#include "engine/graphics/text_string_cache.h"

#include "tests/support/fake_glyph_source.h"
#include "tests/support/texel_buffer.h"

#include <gtest/gtest.h>
#include <string>

namespace {
struct Packer {
    FakeGlyphSource fake;
    CTextGlyphSource source;
    TexelBuffer tex;
    CTextStringCache cache;

    Packer(uint32_t w, uint32_t h) : tex(w, h) {
        source = fake.Source();
        TextCacheReset(&cache, w, h);
    }
    int Render(const char* text) { return TextCacheRenderString(&cache, &source, &tex.texels, text); }
};

TEST(TextStringCache, ACachedStringRendersNothingNew) {
    Packer p(256, 256);
    ASSERT_EQ(p.Render("Damage"), 1);
    EXPECT_EQ(p.fake.codes.size(), 6u);
    CTextStringEntry* first = TextCacheFind(&p.cache, "Damage");
    ASSERT_NE(first, nullptr);
    CTextStringEntry before = *first;
    ASSERT_EQ(p.Render("Damage"), 1);
    EXPECT_EQ(p.fake.codes.size(), 6u);
    EXPECT_EQ(p.cache.entries.size(), 1u);
    EXPECT_EQ(TextCacheFind(&p.cache, "Damage")->x, before.x);
    EXPECT_EQ(p.cache.cursorX, before.width);
    EXPECT_EQ(TextCacheFind(&p.cache, "Damag"), nullptr);
    EXPECT_EQ(TextCacheFind(&p.cache, nullptr), nullptr);
    EXPECT_EQ(p.Render(nullptr), 0);
    // Adding an existing text hands back its entry unchanged.
    EXPECT_EQ(TextCacheAdd(&p.cache, "Damage")->width, before.width);
    EXPECT_EQ(p.cache.entries.size(), 1u);
}

// Each string alone in a fresh cache: the codes asked of the glyph source and the entry's
// size. The fake's glyphs advance 6, its maximum character width is 12, its height 10.
TEST(TextStringCache, LayoutOfOneString) {
    struct Row {
        const char* name;
        const char* text;
        std::vector<uint32_t> codes;
        uint32_t width, height;
    } rows[] = {
        {"plain", "AB", {'A', 'B'}, 6 + 6 + 2, 10 + 2},
        {"half-width space", "A B", {'A', 'B'}, 6 + 6 + 6 + 2, 12},
        {"full-width blank",
         "A\x81\x40"
         "B",
         {'A', 'B'},
         6 + 12 + 6 + 2,
         12},
        {"CR LF", "AB\r\nC", {'A', 'B', 'C'}, 12 + 2, 2 * 10 + 2},
        {"lone LF", "A\nBCD", {'A', 'B', 'C', 'D'}, 18 + 2, 2 * 10 + 2},
        {"lone CR is a character", "A\rB", {'A', '\r', 'B'}, 18 + 2, 12},
        {"two-byte character",
         "\xB0\xA1"
         "A",
         {0xB0A1, 'A'},
         12 + 2,
         12},
        {"lone lead byte at the end", "A\xB0", {'A', 0xB0}, 6 + 2, 12},
        {"empty", "", {}, 2, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Packer p(256, 256);
        ASSERT_EQ(p.Render(row.text), 1);
        EXPECT_EQ(p.fake.codes, row.codes);
        const CTextStringEntry* e = TextCacheFind(&p.cache, row.text);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->x, 0u);
        EXPECT_EQ(e->y, 0u);
        EXPECT_EQ(e->width, row.width);
        EXPECT_EQ(e->height, row.height);
    }
}

TEST(TextStringCache, StringsFillARowThenWrapBelowTheTallest) {
    Packer p(64, 256);
    const char* texts[] = {"AAAA", "BBBB", "CCCC", "DD\nDD", "EEEE"};
    // AAAA is 24 wide plus the margin: 26 per string; 52 + 24 passes 64, so CCCC wraps
    // to a new row 10 + 2 below. The two-line string leaves the cursor on its last line.
    struct Place {
        uint32_t x, y;
    } expected[] = {{0, 0}, {26, 0}, {0, 12}, {26, 12}, {0, 12 + 10 + 10 + 2}};
    for (size_t i = 0; i < 5; i++) {
        SCOPED_TRACE(texts[i]);
        ASSERT_EQ(p.Render(texts[i]), 1);
        const CTextStringEntry* e = TextCacheFind(&p.cache, texts[i]);
        EXPECT_EQ(e->x, expected[i].x);
        EXPECT_EQ(e->y, expected[i].y);
    }
    EXPECT_TRUE(p.tex.GuardsIntact());
}

TEST(TextStringCache, AFullTextureRefusesAndWritesNothing) {
    // Height 130: text must end above row 30. Rows start at 0, 12, 24.
    Packer p(40, 130);
    ASSERT_EQ(p.Render("AAAAA"), 1); // 30 + 2 wide: one per row
    ASSERT_EQ(p.Render("BBBBB"), 1); // row at 12 ends at 22
    std::vector<uint8_t> before = p.tex.memory;
    size_t asked = p.fake.codes.size();
    EXPECT_EQ(p.Render("CCCCC"), 0); // row at 24 would end at 34
    EXPECT_EQ(p.tex.memory, before);
    EXPECT_EQ(p.fake.codes.size(), asked);
    EXPECT_EQ(p.cache.entries.size(), 2u);
    EXPECT_EQ(TextCacheFind(&p.cache, "CCCCC"), nullptr);
    // Refusals of over-long input: wider than any row, taller than the space left.
    std::string wide(2000, 'W');
    EXPECT_EQ(p.Render(wide.c_str()), 0);
    Packer q(256, 256);
    std::string tall;
    for (int i = 0; i < 20; i++)
        tall += "T\r\n";
    EXPECT_EQ(q.Render(tall.c_str()), 0);
    EXPECT_EQ(q.fake.codes.size(), 0u);
    // The cache keeps what it had: the earlier strings still hit.
    EXPECT_EQ(p.Render("AAAAA"), 1);
    EXPECT_EQ(p.fake.codes.size(), asked);
}

TEST(TextStringCache, GreyBecomesAlphaOverWhiteAtTheGlyphOrigin) {
    Packer p(64, 200);
    p.fake.ramp = true;
    ASSERT_EQ(p.Render("AA"), 1); // places the next string at x = 14
    CTextPlacement at{};
    ASSERT_EQ(TextCachePlace(&p.cache, &p.source, "A", &at), 1);
    CTextWritten written{};
    ASSERT_NE(TextCacheRender(&p.cache, &p.source, &p.tex.texels, "A", at, &written), nullptr);
    // The box covers the glyph's rows and its padded columns: 5 wide, padded to 8.
    EXPECT_EQ(written.left, 15u);
    EXPECT_EQ(written.top, 1u);
    EXPECT_EQ(written.right, 15u + 8);
    EXPECT_EQ(written.bottom, 1u + 6);
    // The glyph's top-left texel: x + originX, y + ascent - originY.
    const uint32_t x0 = 14 + 1, y0 = 0 + 8 - 7;
    for (uint32_t r = 0; r < p.fake.boxY; r++)
        for (uint32_t c = 0; c < p.fake.boxX; c++) {
            uint32_t grey = (r * p.fake.boxX + c) % 65;
            uint32_t want = grey ? (grey * 255 >> 6) << 24 | 0xFFFFFF : 0x00FFFFFF;
            ASSERT_EQ(p.tex.At(x0 + c, y0 + r), want) << r << "," << c;
        }
    // Grey 64 is full alpha; untouched texels stay transparent black.
    EXPECT_EQ(p.tex.At(x0 + 4, y0 + 5) >> 24, ((5 * 5 + 4) % 65) * 255u >> 6);
    EXPECT_EQ(p.tex.At(x0, y0 + p.fake.boxY), 0u);
    EXPECT_EQ(p.tex.At(14, 0), 0u);
}

TEST(TextStringCache, GlyphsOutsideTheirRectangleAreClipped) {
    struct Row {
        const char* name;
        int originX, originY;
        uint32_t width;
        int extentAdvance; // a measured width narrower than the ink lets it reach the edge
    } rows[] = {
        {"left of the string", -3, 7, 64, -1},
        {"above the ascent", 1, 12, 64, -1},
        {"past the right edge", 1, 7, 5, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Packer p(row.width, 120);
        p.fake.originX = row.originX;
        p.fake.originY = row.originY;
        p.fake.boxX = 7;
        p.fake.extentAdvance = row.extentAdvance;
        ASSERT_EQ(p.Render("A"), 1);
        EXPECT_TRUE(p.tex.GuardsIntact());
        EXPECT_GT(p.tex.InkIn(0, 0, row.width, 120), 0u);
    }
}

TEST(TextStringCache, ClearEmptiesEverything) {
    Packer p(128, 256);
    ASSERT_EQ(p.Render("AAA"), 1);
    TextCacheReset(&p.cache, 128, 256);
    EXPECT_EQ(p.cache.entries.size(), 0u);
    EXPECT_EQ(p.cache.cursorX, 0u);
    EXPECT_EQ(p.cache.cursorY, 0u);
    EXPECT_EQ(p.cache.rowHeight, 0u);
}

TEST(TextStringCache, TheInstalledCjkFontDrawsChinese) {
    FontFace* face = FontCreate("SIMHEI", 22);
    ASSERT_NE(face, nullptr);
    CTextGlyphSource source = TextGlyphSourceOfFont(face);
    TexelBuffer tex(256, 256);
    CTextStringCache cache;
    TextCacheReset(&cache, 256, 256);
    ASSERT_EQ(TextCacheRenderString(&cache, &source, &tex.texels, "AB"), 1);
    // "中文" in CP936.
    const char* text = "\xD6\xD0\xCE\xC4";
    ASSERT_EQ(TextCacheRenderString(&cache, &source, &tex.texels, text), 1);
    const CTextStringEntry* e = TextCacheFind(&cache, text);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->height, 22u + 2);
    EXPECT_GT(e->width, 30u);
    // Ink in each half (one character each), none below the string nor beside it.
    uint32_t mid = e->x + (e->width - 2) / 2;
    EXPECT_GT(tex.InkIn(e->x, e->y, mid, e->y + e->height), 20u);
    EXPECT_GT(tex.InkIn(mid, e->y, e->x + e->width, e->y + e->height), 20u);
    EXPECT_EQ(tex.InkIn(0, e->y + e->height, 256, 256), 0u);
    EXPECT_EQ(tex.InkIn(e->x + e->width, 0, 256, 256), 0u);
    // The vertical bar of 中 crosses the middle of the cell, in the first character.
    bool bar = false;
    for (uint32_t x = e->x; x < mid; x++)
        bar = bar || tex.At(x, e->y + 11) >> 24 == 0xFF;
    EXPECT_TRUE(bar);
    EXPECT_TRUE(tex.GuardsIntact());
    FontDestroy(face);
}
} // namespace
