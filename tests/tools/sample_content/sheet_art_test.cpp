// Painting sprite sheets: each kind of area shows what it stands for, inside its rectangle.
#include "tools/sample_content/sheet_art.h"
#include "tools/sample_content/placeholder_art.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {
constexpr uint32_t kSide = 256;
// The name also decides the ground colour, so LabelBackground(Entry) is what to expect only while
// PaintSheet is given this same name.
const char* const Entry = "Texture\\Test.dds";

// Texels lie row after row, so (3, 2) is index 2 * 256 + 3 = 515. Nothing checks the range: x and
// y must stay within 0 to 255.
uint32_t At(const std::vector<uint32_t>& px, int32_t x, int32_t y) {
    return px[size_t(y) * kSide + size_t(x)];
}

// The right and bottom edges are excluded, as in the scanning loops below: {40, 60, 220, 110}
// holds x 219 but not 220.
bool Inside(const TexelRect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Each row is painted alone on a fresh sheet, so a colour found or a texel spilt can come only
// from that row's area or the sheet's name.
TEST(SheetArt, EachKindOfAreaShowsItsColoursAndStaysInsideItsRectangle) {
    struct Row {
        const char* what;
        SheetFill fill;
        std::string text;
        TexelRect rect;
        // A 0 in the list asks for a fully clear texel, so such an area may not be filled solid.
        std::vector<uint32_t> colours; // each shows somewhere inside the rectangle
        bool clearCentre;
    };
    const TexelRect wide = {40, 60, 220, 110};
    const Row rows[] = {
        {"menu entry", SHEET_BUTTON, "STORY", wide, {kButtonBox, kButtonInk, kButtonBorder}, false},
        {"entry under the cursor", SHEET_BUTTON_SELECTED, "STORY", wide, {kSelectedBox, kSelectedInk}, false},
        {"label over a picture", SHEET_TEXT, "OPTIONS", wide, {kTextInk, kTextOutline, 0}, false},
        {"long label in a narrow area",
         SHEET_TEXT,
         "GUARD / SKILL 3 / CANCEL",
         {40, 60, 140, 100},
         {kTextInk, kTextOutline},
         false},
        {"digit cell", SHEET_DIGITS, "7", {100, 60, 132, 100}, {kTextInk, kTextOutline}, false},
        {"gauge fill", SHEET_BAR, "", wide, {0xFF30C040}, false},
        {"gauge frame", SHEET_FRAME, "", wide, {kTextInk, kTextOutline}, true},
        {"cursor", SHEET_CURSOR, "", {100, 60, 116, 100}, {kTextInk, kTextOutline}, false},
        {"window", SHEET_WINDOW, "", wide, {0xC0182838, 0xFFC8D8F0}, false},
        {"picture", SHEET_PICTURE, "PICTURE 01", wide, {LabelBackground(Entry), kTextInk}, false},
        {"decoration", SHEET_PATTERN, "", wide, {LabelBackground(Entry), 0}, false},
    };
    for (const Row& row : rows) {
        const std::vector<uint32_t> px = PaintSheet(kSide, kSide, Entry, {{row.rect, row.fill, row.text}});
        for (uint32_t colour : row.colours) {
            bool found = false;
            for (int32_t y = row.rect.top; y < row.rect.bottom && !found; ++y)
                for (int32_t x = row.rect.left; x < row.rect.right && !found; ++x)
                    found = At(px, x, y) == colour;
            EXPECT_TRUE(found) << row.what << ": no texel of " << std::hex << colour;
        }
        const int32_t cx = (row.rect.left + row.rect.right) / 2, cy = (row.rect.top + row.rect.bottom) / 2;
        if (row.clearCentre) {
            // The shift leaves the alpha alone, so a clear texel passes whatever its colour bits
            // hold.
            EXPECT_EQ(At(px, cx, cy) >> 24, 0u) << row.what;
        }
        // Outside the area only the ground and the sheet's name in its corner.
        const uint32_t ground = At(px, 0, 0);
        // The areas end at row 110 at the latest, so the name is expected in the bottom 24 rows,
        // 232 to 255. Texel (0, 0) is outside every area and gives the ground colour.
        const TexelRect corner = {0, int32_t(kSide) - 24, int32_t(kSide), int32_t(kSide)};
        int spilt = 0;
        for (int32_t y = 0; y < int32_t(kSide); ++y)
            for (int32_t x = 0; x < int32_t(kSide); ++x)
                if (!Inside(row.rect, x, y) && !Inside(corner, x, y) && At(px, x, y) != ground) ++spilt;
        EXPECT_EQ(spilt, 0) << row.what;
    }
}

// The height the ink of an area's text takes.
int32_t InkHeight(const std::vector<uint32_t>& px, const TexelRect& r) {
    // Both ends start inverted, so an area without ink gives a negative height: -33 for rows 46 to
    // 79. Ink in rows 50 to 63 gives 64 - 50 = 14.
    int32_t top = r.bottom, bottom = r.top;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (At(px, x, y) == kTextInk) top = std::min(top, y), bottom = std::max(bottom, y + 1);
    return bottom - top;
}

TEST(SheetArt, ANarrowDigitCellShowsItsDigitAsTallAsItsNeighbours) {
    // The battle rules' choice digits: a "1" in a cell half as wide as the "2" beside it.
    const TexelRect one = {3, 46, 14, 79}, two = {19, 46, 41, 79};
    const auto px = PaintSheet(kSide, kSide, Entry, {{one, SHEET_DIGITS, "1"}, {two, SHEET_DIGITS, "2"}});
    // Needed beside the equality: two cells without ink would both measure -33 and match.
    EXPECT_GE(InkHeight(px, two), 14);
    EXPECT_EQ(InkHeight(px, one), InkHeight(px, two));
}

// Rectangle, fill and entry are the same for all three sheets, so only the text can make them
// differ.
TEST(SheetArt, LabelsOfDifferentTextsDiffer) {
    const TexelRect r = {20, 20, 236, 70};
    const auto story = PaintSheet(kSide, kSide, Entry, {{r, SHEET_BUTTON, "STORY"}});
    const auto quit = PaintSheet(kSide, kSide, Entry, {{r, SHEET_BUTTON, "QUIT"}});
    const auto blank = PaintSheet(kSide, kSide, Entry, {{r, SHEET_BUTTON, ""}});
    EXPECT_NE(story, quit);
    EXPECT_NE(story, blank);
}

TEST(SheetArt, TheNameGoesInACornerNoAreaCovers) {
    // An area over the lower half: the name moves to the top right.
    const TexelRect lower = {0, 128, int32_t(kSide), int32_t(kSide)};
    // The window covers rows 128 to 255 and has no text of its own, so ink in the top 24 rows must
    // be the name's.
    const auto px = PaintSheet(kSide, kSide, Entry, {{lower, SHEET_WINDOW, ""}});
    int ink = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < int32_t(kSide); ++x)
            ink += At(px, x, y) == kTextInk;
    EXPECT_GT(ink, 0);
    // A sheet of opaque areas keeps the entry's colour as its ground.
    const auto opaque = PaintSheet(kSide, kSide, Entry, {{{0, 0, 64, 32}, SHEET_BUTTON, "A"}});
    EXPECT_EQ(At(opaque, 128, 128), LabelBackground(Entry));
}
} // namespace
