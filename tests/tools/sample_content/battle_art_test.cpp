// The sample console atlases against the HUD's own table of cells: every cell shows
// something, the cells that must tell apart do, nothing is painted the colour that loads as
// clear, and what the other screens cut from the atlas stays as their sheet paints it.
#include "tools/sample_content/battle_art.h"
#include "engine/graphics/texture_record.h"
#include "fighter/hud_atlas.h"
#include "modes/battle_pictures.h"
#include "shell/confirm_overlay.h"
#include "tools/sample_content/sheet_art.h"
#include "tools/sample_content/sprite_sheets.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {
// Also the row stride of the pixel vectors below: texel (x, y) sits at y * kSide + x, so a picture
// of another width would be read skewed without an error.
constexpr uint32_t kSide = 1024;

// The first call, with no buffer, only asks for the number of cells; the second fills a vector of
// that size.
std::vector<CHudCell> Cells() {
    std::vector<CHudCell> cells(ListHudCells(nullptr, 0));
    ListHudCells(cells.data(), uint32_t(cells.size()));
    return cells;
}

// Right and bottom are exclusive, and the texels come out row by row, so two cuts of the same rect
// compare texel by texel. The rect must lie inside the atlas: nothing here checks it.
std::vector<uint32_t> Cut(const std::vector<uint32_t>& px, const TexelRect& r) {
    std::vector<uint32_t> out;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            out.push_back(px[size_t(y) * kSide + size_t(x)]);
    return out;
}

// The cell's ink: where it is opaque and bright.
std::vector<bool> Ink(const std::vector<uint32_t>& px, const TexelRect& r) {
    std::vector<bool> ink;
    for (uint32_t p : Cut(px, r))
        ink.push_back((p >> 24) > 128 && (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) > 150);
    // Blue is not tested, so yellow counts as ink as white does: 0xFFFFFF00 gives true, 0xFF0000FF
    // gives false.
    return ink;
}
} // namespace

TEST(BattleArt, EveryHudCellShowsSomethingAndNoneLoadsClear) {
    const std::vector<uint32_t> atlases[2] = {HudAtlasPixels(HUD_ATLAS), HudAtlasPixels(HUD_ATLAS_LATE)};
    for (const CHudCell& cell : Cells()) {
        const std::vector<uint32_t>& px = atlases[cell.atlas == HUD_ATLAS ? 0 : 1];
        const std::vector<uint32_t> texels = Cut(px, cell.rect);
        int shown = 0, keyed = 0;
        for (uint32_t p : texels) {
            // One texel that is not wholly clear is enough for a cell to show something, while a
            // single texel equal to the key in all 32 bits fails it.
            shown += (p >> 24) != 0;
            keyed += p == kTextureColorKey;
        }
        EXPECT_GT(shown, 0) << "cell at " << cell.rect.left << "," << cell.rect.top << " of " << cell.atlas;
        EXPECT_EQ(keyed, 0) << "cell at " << cell.rect.left << "," << cell.rect.top;
    }
}

TEST(BattleArt, DigitsFacesAndStripsTellApart) {
    const std::vector<uint32_t> px = HudAtlasPixels(HUD_ATLAS);
    for (bool large : {false, true}) {
        std::set<std::vector<bool>> digits;
        for (uint32_t d = 0; d < 10; ++d) {
            const TexelRect* r = large ? HudLargeDigit(d) : HudSmallDigit(d);
            // Compare the common part of the two sizes of cells.
            const TexelRect common = {r->left, r->top, r->left + 40, r->top + 47};
            // Equal ink masks collapse in the set, so ten entries mean ten different shapes;
            // digits that differ only in a shade on the same side of the ink limits would count as
            // one.
            digits.insert(Ink(px, large ? common : *r));
        }
        EXPECT_EQ(digits.size(), 10u) << (large ? "large" : "small") << " digits";
    }
    std::set<uint32_t> faces;
    for (uint8_t r = 0; r < HUD_ROSTER_LATE; ++r) {
        const TexelRect f = HudFace(r);
        // One texel, 30 right and 30 down from the face's corner, stands for the face's colour.
        faces.insert(px[size_t(f.top + 30) * kSide + size_t(f.left + 30)]);
    }
    EXPECT_GE(faces.size(), 12u) << "faces of the roster in their own colours";
    std::set<uint32_t> strips;
    for (uint32_t n = 0; n < 5; ++n)
        strips.insert(px[size_t(HudHpStrip(n)->top + 1) * kSide + size_t(HudHpStrip(n)->left + 5)]);
    EXPECT_EQ(strips.size(), 5u) << "each sixth's strip its own colour";
}

TEST(BattleArt, OtherScreensKeepTheirPicturesInTheConsoleAtlas) {
    const char* entry = "Texture\\Battle\\Console_01.dds";
    const std::vector<uint32_t> ours = HudAtlasPixels(HUD_ATLAS);
    const std::vector<uint32_t> theirs = PaintSheet(kSide, kSide, entry, SheetAreas(entry));
    std::vector<TexelRect> kept = {ConfirmCursorMark, ConfirmRowTexts[0]};
    // A picture whose rect has no width is left out: both cuts would be empty and compare equal.
    for (uint8_t id = 0; id < BP_COUNT; ++id)
        if (BattlePicture(id).rect.right > BattlePicture(id).rect.left)
            kept.push_back(BattlePicture(id).rect);
    for (const TexelRect& r : kept)
        EXPECT_EQ(Cut(ours, r), Cut(theirs, r)) << r.left << "," << r.top;
}
