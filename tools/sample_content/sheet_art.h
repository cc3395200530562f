// Pictures of the textures the game cuts sprites from (sprite sheets): each area the game
// draws is filled with what it stands for, and the entry's own name is written small in the
// sheet's corner (and in the corner of every picture area, which is drawn whole).
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>
#include <string>
#include <vector>

enum SheetFill : uint8_t {
    SHEET_BUTTON,          // a label on a dark box: a menu entry or button
    SHEET_BUTTON_SELECTED, // the same label on a bright box: the entry under the cursor
    SHEET_TEXT,            // outlined text on a clear ground: labels drawn over other pictures
    SHEET_DIGITS,          // a number filling its cell
    SHEET_BAR,             // the fill of a gauge
    SHEET_FRAME,           // the outline of a gauge or a cursor box, clear inside
    SHEET_CURSOR,          // a solid cursor block
    SHEET_WINDOW,          // a window: a light border round a dark, partly clear inside
    SHEET_PICTURE,         // a picture or background drawn whole, with its caption
    SHEET_PATTERN,         // a decoration drawn whole: rings on a clear ground
    SHEET_MASK,            // opaque white on a clear ground: the windows a stencil mask marks
    SHEET_PORTRAIT,        // the face of character `index` over a backdrop in its colours
    SHEET_STAGE_VIEW,      // a view of stage `index`: its sky, walls and ground
    SHEET_SCENE,           // an illustration: two characters before a stage, chosen by `index`
    SHEET_BACKDROP,        // a menu's background: a deep blue blend with soft light, for text over it
};

struct SheetArea {
    TexelRect rect;
    SheetFill fill;
    std::string text;
    int index = -1; // the character or stage a portrait or view shows
};

// The colours areas are painted with.
constexpr uint32_t kButtonBox = 0xFF203048, kButtonInk = 0xFFFFFFFF, kButtonBorder = 0xFF8098C0;
constexpr uint32_t kSelectedBox = 0xFFF0C040, kSelectedInk = 0xFF181818, kSelectedBorder = 0xFFFFFFFF;
constexpr uint32_t kTextInk = 0xFFFFFFFF, kTextOutline = 0xFF000000;

// The sheet's ARGB pixels, top row first. Without areas that need a clear ground, the ground
// is the entry's own colour (LabelBackground), else clear.
std::vector<uint32_t> PaintSheet(uint32_t width, uint32_t height, const std::string& entry,
                                 const std::vector<SheetArea>& areas);
