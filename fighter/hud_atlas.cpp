// The console atlases' rectangles (left, top, right, bottom in texels) and what each shows.
#include "fighter/hud_atlas.h"

#include <algorithm>

namespace {
// Holds the texel rectangles of the HUD's sprites, some written out in tables and some computed
// from an index, and answers lookups by index. Most lookups return pointers into constant tables,
// which a caller may keep; faces and the larger name plates are computed on request and returned
// by value. ListHudCells walks the same tables and helpers as the lookups, so an atlas drawn from
// its list matches what the HUD cuts out.
struct Picture {
    TexelRect rect;
    uint8_t kind;
    // Alpha in the top byte, then red, green and blue: 0xC0203040 is a dark blue at about three
    // quarters opacity.
    uint32_t colour;
    const char* label;
};

// In the order of HudPicture.
const Picture Pictures[HUD_PICTURE_COUNT] = {
    {{0, 0, 296, 121}, HUD_CELL_PANEL, 0xC0203040, ""},
    {{313, 0, 431, 121}, HUD_CELL_RING, 0xC0103020, "RADAR"},
    {{0, 121, 120, 240}, HUD_CELL_RING, 0xFF606060, "BURST"},
    {{0, 240, 120, 360}, HUD_CELL_GLOW, 0xFFFF8040, ""},
    {{0, 360, 117, 477}, HUD_CELL_GLOW, 0xFFFFE080, ""},
    {{120, 320, 302, 332}, HUD_CELL_BAR, 0xFFFFC0C0, ""},
    {{128, 352, 140, 360}, HUD_CELL_PIP, 0xFF40FF40, ""},
    {{120, 336, 296, 344}, HUD_CELL_BAR, 0xFF3070FF, ""},
    {{144, 346, 175, 350}, HUD_CELL_BAR, 0xFF40E0E0, ""},
    {{176, 346, 207, 350}, HUD_CELL_BAR, 0xFFC060FF, ""},
    {{176, 354, 207, 358}, HUD_CELL_BAR, 0xFFFFE0FF, ""},
    {{880, 920, 980, 924}, HUD_CELL_BAR, 0xFFFFA030, ""},
    {{96, 976, 128, 1008}, HUD_CELL_LABEL, 0xFFFFD040, "P"},
    {{298, 72, 310, 86}, HUD_CELL_ARROW, 0xFFFFFFFF, ""},
    {{880, 904, 1000, 908}, HUD_CELL_BAR, 0xFFFFFFFF, ""},
    {{120, 361, 200, 400}, HUD_CELL_PANEL, 0xC0202020, ""},
    {{136, 976, 304, 1016}, HUD_CELL_PANEL, 0xC0202020, ""},
    {{488, 480, 504, 512}, HUD_CELL_LABEL, 0xFFFFFFFF, ":"},
    {{456, 400, 504, 432}, HUD_CELL_LABEL, 0xFFFFFFFF, "INF"},
    {{464, 168, 512, 192}, HUD_CELL_LABEL, 0xFFFFFF80, "HIT"},
    {{360, 208, 432, 240}, HUD_CELL_LABEL, 0xFFFFFF80, "HITS"},
    {{360, 120, 504, 160}, HUD_CELL_PANEL, 0xC0203040, ""},
    {{432, 208, 435, 212}, HUD_CELL_PIP, 0xFF40FF40, ""},
    {{440, 208, 512, 212}, HUD_CELL_BAR, 0xFFFF60C0, ""},
    {{440, 216, 512, 220}, HUD_CELL_BAR, 0xFFFFC0F0, ""},
    {{464, 344, 496, 384}, HUD_CELL_LABEL, 0xFFFF4040, "!"},
    {{384, 816, 544, 880}, HUD_CELL_PANEL, 0x00000000, ""},
    {{120, 424, 176, 430}, HUD_CELL_BAR, 0xFF202020, ""},
    {{136, 416, 176, 422}, HUD_CELL_BAR, 0xFF40FF40, ""},
    {{120, 416, 128, 422}, HUD_CELL_PIP, 0xFF40FF40, ""},
};

// The strip of the current sixth, from the first sixth (red) to the last (green).
const TexelRect HpStrips[5] = {{120, 304, 302, 316},
                               {120, 288, 302, 300},
                               {120, 272, 302, 284},
                               {120, 256, 302, 268},
                               {120, 240, 302, 252}};
// Indexed like HpStrips, with strip n at top 200 - 8n: the first sixth lies lowest in the texture,
// the last one highest, at 168.
const TexelRect PanelHpStrips[5] = {{360, 200, 460, 204},
                                    {360, 192, 460, 196},
                                    {360, 184, 460, 188},
                                    {360, 176, 460, 180},
                                    {360, 168, 460, 172}};
// Entry n colours strip n of both HP tables, so the three arrays must keep the same length and
// order.
const uint32_t HpColours[5] = {0xFFFF3030, 0xFFFF9030, 0xFFFFE040, 0xFFA0F040, 0xFF40E040};
const TexelRect SkillReady[3] = {{216, 353, 223, 359}, {226, 353, 235, 359}, {246, 353, 255, 359}};
const TexelRect MeterReady[3] = {{256, 353, 263, 359}, {266, 353, 275, 359}, {286, 353, 295, 359}};
const TexelRect TeamPlates[4] = {
    {96, 936, 192, 960}, {192, 936, 288, 960}, {288, 936, 384, 960}, {384, 936, 480, 960}};
const TexelRect StockPips[4] = {
    {96, 960, 110, 968}, {112, 960, 126, 968}, {128, 960, 142, 968}, {144, 960, 158, 968}};
// In roster order. The first 16 rectangles lie in HUD_ATLAS and the last two in HUD_ATLAS_LATE, so
// use them together with HudRosterAtlas of the same entry.
const TexelRect OverheadNamePlates[HUD_ROSTER_COUNT] = {
    {488, 936, 528, 952}, {536, 936, 568, 952}, {568, 936, 608, 952}, {608, 936, 664, 952},
    {664, 936, 696, 952}, {696, 936, 736, 952}, {736, 936, 776, 952}, {776, 936, 832, 952},
    {832, 936, 872, 952}, {872, 936, 916, 952}, {920, 936, 984, 952}, {488, 960, 528, 976},
    {536, 960, 592, 976}, {600, 960, 648, 976}, {656, 960, 728, 976}, {736, 960, 808, 976},
    {160, 192, 234, 208}, {160, 208, 234, 224}};
const uint32_t TeamColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

TexelRect Rect(int32_t left, int32_t top, int32_t width, int32_t height) {
    return TexelRect{left, top, left + width, top + height};
}

TexelRect SmallDigitRect(uint32_t d) {
    return Rect(int32_t(24 * d), 482, 24, 28);
}

// Two rows of five, the upper 47 texels high and the lower 48. Digit 7 is column 2 of the lower
// row: left 304 + 80 = 384, top 288. Testing d < 5 first keeps the unsigned d - 5 from wrapping.
TexelRect LargeDigitRect(uint32_t d) {
    return d < 5 ? TexelRect{int32_t(304 + 40 * d), 240, int32_t(344 + 40 * d), 287}
                 : TexelRect{int32_t(304 + 40 * (d - 5)), 288, int32_t(344 + 40 * (d - 5)), 336};
}

TexelRect TeamBadgeRect(uint32_t t) {
    return Rect(296, int32_t(16 * t), 16, 16);
}

// Stored as a table so that the lookup can return a pointer; the helper's own result is a
// temporary.
const TexelRect SmallDigits[10] = {SmallDigitRect(0), SmallDigitRect(1), SmallDigitRect(2), SmallDigitRect(3),
                                   SmallDigitRect(4), SmallDigitRect(5), SmallDigitRect(6), SmallDigitRect(7),
                                   SmallDigitRect(8), SmallDigitRect(9)};
const TexelRect LargeDigits[10] = {LargeDigitRect(0), LargeDigitRect(1), LargeDigitRect(2), LargeDigitRect(3),
                                   LargeDigitRect(4), LargeDigitRect(5), LargeDigitRect(6), LargeDigitRect(7),
                                   LargeDigitRect(8), LargeDigitRect(9)};
const TexelRect TeamBadges[4] = {TeamBadgeRect(0), TeamBadgeRect(1), TeamBadgeRect(2), TeamBadgeRect(3)};

// N is deduced from the array itself, so the bound follows the table when a row grows. Index 7
// into five strips gives entry 4, and a negative number converted to uint32_t becomes huge and
// also lands on the last entry.
template <size_t N> const TexelRect* Clamped(const TexelRect (&row)[N], uint32_t i) {
    return &row[std::min<size_t>(i, N - 1)];
}

// The list writer: counts every cell, stores those that fit.
struct CellList {
    CHudCell* out;
    uint32_t capacity;
    uint32_t count;
    void Add(uint16_t atlas, const TexelRect& rect, uint8_t kind, uint8_t index, uint32_t colour,
             const char* label) {
        if (out && count < capacity) out[count] = CHudCell{atlas, rect, kind, index, colour, label};
        // Counted even when not stored, so the final count is the capacity a complete list needs.
        ++count;
    }
};
} // namespace

const TexelRect* HudPictureRect(HudPicture picture) {
    return &Pictures[std::min<size_t>(picture, HUD_PICTURE_COUNT - 1)].rect;
}

// A full bar counts 5 sixths, one past the table; the clamp gives it the same strip as 4.
const TexelRect* HudHpStrip(uint32_t n) {
    return Clamped(HpStrips, n);
}
const TexelRect* HudPanelHpStrip(uint32_t n) {
    return Clamped(PanelHpStrips, n);
}
const TexelRect* HudSkillReady(uint32_t slot) {
    return Clamped(SkillReady, slot);
}
const TexelRect* HudMeterReady(uint32_t slot) {
    return Clamped(MeterReady, slot);
}
// Wraps instead of clamping, in step with HudTeamColour: team 5 gets badge 1 and colour 1, whereas
// HudTeamPlate(5) gives plate 3.
const TexelRect* HudTeamBadge(uint32_t team) {
    return &TeamBadges[team % 4];
}
const TexelRect* HudSmallDigit(uint32_t digit) {
    return Clamped(SmallDigits, digit);
}
const TexelRect* HudLargeDigit(uint32_t digit) {
    return Clamped(LargeDigits, digit);
}
const TexelRect* HudTeamPlate(uint32_t plate) {
    return Clamped(TeamPlates, plate);
}
const TexelRect* HudStockPip(uint32_t plate) {
    return Clamped(StockPips, plate);
}

uint16_t HudRosterAtlas(uint8_t roster) {
    return roster < HUD_ROSTER_LATE ? HUD_ATLAS : HUD_ATLAS_LATE;
}

// The first 16 form a 4 by 4 grid of 120-texel squares from (520, 8): entry 6 is column 2, row 1,
// at (760, 128). Later ones start again at the second atlas's corner, two to a row. r is not
// clamped, so keep it below HUD_ROSTER_COUNT.
TexelRect HudFace(uint8_t r) {
    if (r < HUD_ROSTER_LATE) return Rect(520 + 120 * (r % 4), 8 + 120 * (r / 4), 120, 120);
    return Rect(120 * ((r - 16) % 2), 120 * ((r - 16) / 2), 120, 120);
}

TexelRect HudNamePlate(uint8_t r) {
    if (r < HUD_ROSTER_LATE) return TexelRect{0, 554 + 24 * r, 90, 578 + 24 * r};
    // Subtracting 11 puts entry 16 at top 120, directly under the faces of that atlas, and entry
    // 17 at 144.
    return TexelRect{160, 24 * (r - 11), 250, 24 * (r - 11) + 24};
}

TexelRect HudSmallFace(uint8_t r) {
    if (r < HUD_ROSTER_LATE) return Rect(40 * r, 512, 40, 40);
    // Subtracting 13 also starts entry 16 at top 120, in the column just left of the name plates
    // at x 160.
    return Rect(120, 40 * (r - 13), 40, 40);
}

// Null instead of a clamped plate, so an entry past the table does not borrow another one's name;
// callers must test for it.
const TexelRect* HudOverheadNamePlate(uint8_t roster) {
    return roster < HUD_ROSTER_COUNT ? &OverheadNamePlates[roster] : nullptr;
}

uint32_t HudTeamColour(uint32_t team) {
    return TeamColours[team % 4];
}

// Call with out null to learn the size (150 cells with these tables), then again with room for
// that many. A result above capacity means the list was cut short.
uint32_t ListHudCells(CHudCell* out, uint32_t capacity) {
    CellList list{out, capacity, 0};
    for (const Picture& p : Pictures)
        list.Add(HUD_ATLAS, p.rect, p.kind, 0, p.colour, p.label);
    for (uint8_t n = 0; n < 5; ++n) {
        list.Add(HUD_ATLAS, HpStrips[n], HUD_CELL_BAR, n, HpColours[n], "");
        list.Add(HUD_ATLAS, PanelHpStrips[n], HUD_CELL_BAR, n, HpColours[n], "");
    }
    for (uint8_t s = 0; s < 3; ++s) {
        list.Add(HUD_ATLAS, SkillReady[s], HUD_CELL_PIP, s, 0xFF40E0E0, "");
        list.Add(HUD_ATLAS, MeterReady[s], HUD_CELL_PIP, s, 0xFFC060FF, "");
    }
    for (uint8_t d = 0; d < 10; ++d) {
        list.Add(HUD_ATLAS, SmallDigits[d], HUD_CELL_DIGIT, d, 0xFFFFFFFF, "");
        list.Add(HUD_ATLAS, LargeDigits[d], HUD_CELL_DIGIT, d, 0xFFFFE060, "");
    }
    for (uint8_t t = 0; t < 4; ++t) {
        list.Add(HUD_ATLAS, TeamBadges[t], HUD_CELL_BADGE, t, TeamColours[t], "");
        list.Add(HUD_ATLAS, TeamPlates[t], HUD_CELL_BADGE, t, TeamColours[t], "TEAM");
        list.Add(HUD_ATLAS, StockPips[t], HUD_CELL_PIP, t, 0xFFFFFFFF, ""); // over the plate
    }
    for (uint8_t r = 0; r < HUD_ROSTER_COUNT; ++r) {
        const uint16_t atlas = HudRosterAtlas(r);
        // Colour 0 and an empty label: faces and name plates are identified by the roster index
        // alone.
        list.Add(atlas, HudFace(r), HUD_CELL_FACE, r, 0, "");
        list.Add(atlas, HudSmallFace(r), HUD_CELL_FACE, r, 0, "");
        list.Add(atlas, HudNamePlate(r), HUD_CELL_NAME, r, 0, "");
        list.Add(atlas, OverheadNamePlates[r], HUD_CELL_NAME, r, 0, "");
    }
    return list.count;
}
