/*
 * Checks font creation, glyph bitmaps and text measurement at a height of 22. Expected text widths
 * are built from the advances of glyphs fetched from the same face, so no widths are hard-coded
 * for them. The tests need WenQuanYi Zen Hei installed, since it is the family name they expect.
 */
#include "platform/gfx/font.h"

#include <gtest/gtest.h>
#include <string>

namespace {
TEST(Font, AMissingFaceFallsBackToAnInstalledCjkSans) {
    for (const char* name : {"SIMHEI", "WenQuanYi Zen Hei", ""}) {
        SCOPED_TRACE(name);
        FontFace* face = FontCreate(name, 22);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(std::string(FontGetFamilyName(face)), "WenQuanYi Zen Hei");
        FontMetrics m{};
        FontGetMetrics(face, &m);
        EXPECT_EQ(m.height, 22);
        EXPECT_EQ(m.ascent + m.descent, 22);
        EXPECT_GT(m.ascent, m.descent);
        EXPECT_GE(m.maxCharWidth, 18);
        EXPECT_LE(m.maxCharWidth, 26);
        FontDestroy(face);
    }
    EXPECT_EQ(FontCreate("SIMHEI", 0), nullptr);
}

TEST(Font, GlyphsHaveGreyBoxesWithinTheCell) {
    FontFace* face = FontCreate("SIMHEI", 22);
    ASSERT_NE(face, nullptr);
    FontMetrics m{};
    FontGetMetrics(face, &m);
    struct Row {
        const char* name;
        uint32_t code;
    } rows[] = {{"ASCII", 'H'}, {"CP936 two-byte", 0xD6D0 /* 中 */}, {"full-width letter", 0xA3C1 /* Ａ */}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FontGlyph g;
        ASSERT_EQ(FontGetGlyph(face, row.code, &g), 1);
        EXPECT_GT(g.blackBoxX, 2u);
        EXPECT_GT(g.blackBoxY, 8u);
        // Rows are padded to four bytes, so a box 13 wide needs a pitch of at least 16, and the
        // buffer holds pitch * blackBoxY bytes.
        EXPECT_EQ(g.pitch % 4, 0u);
        EXPECT_GE(g.pitch, g.blackBoxX);
        ASSERT_EQ(g.grey.size(), size_t(g.pitch) * g.blackBoxY);
        uint8_t most = 0;
        for (uint8_t v : g.grey)
            most = std::max(most, v);
        EXPECT_GE(most, 56); // strokes near full ink, nothing past the top grey level
        EXPECT_LE(most, 64);
        EXPECT_LE(g.originY, m.ascent);
        // originY is the height of the box top above the baseline; what remains of the box hangs
        // below it, with one pixel allowed past the descent.
        EXPECT_LE(int(g.blackBoxY) - g.originY, m.descent + 1);
        EXPECT_GT(g.cellIncX, 0);
    }
    FontGlyph g;
    EXPECT_EQ(FontGetGlyph(face, 0xB0, &g), 0); // a lead byte alone is no character
    EXPECT_EQ(FontGetGlyph(face, 0x10000, &g), 0);
    FontDestroy(face);
}

TEST(Font, TextExtentSumsAdvancesAndStopsAtTheLength) {
    FontFace* face = FontCreate("SIMHEI", 22);
    ASSERT_NE(face, nullptr);
    FontGlyph a, zhong;
    ASSERT_EQ(FontGetGlyph(face, 'A', &a), 1);
    ASSERT_EQ(FontGetGlyph(face, 0xD6D0, &zhong), 1);
    struct Row {
        const char* name;
        // A literal is split before an A that follows \xD0, because A is a hex digit and would be
        // read as part of the escape.
        std::string text;
        size_t length;
        int cx;
    } rows[] = {
        {"two letters", "AA", 2, 2 * a.cellIncX},
        {"length cuts", "AAAA", 1, a.cellIncX},
        {"two-byte",
         "\xD6\xD0"
         "A",
         3, zhong.cellIncX + a.cellIncX},
        {"lead byte cut by the length", "A\xD6\xD0", 2, a.cellIncX},
        {"line break has no width", "A\r\nA", 4, 2 * a.cellIncX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting at -1 shows an output that was never written.
        int cx = -1, cy = -1;
        FontGetTextExtent(face, row.text.c_str(), row.length, &cx, &cy);
        EXPECT_EQ(cx, row.cx);
        EXPECT_EQ(cy, 22);
    }
    FontDestroy(face);
}
} // namespace
