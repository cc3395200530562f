// Picture sheets painted cell by cell: each cell a labelled box, an outlined frame, an opaque
// mask area, a ring or a plain backdrop; everything else stays the key colour (transparent).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum SheetCellStyle : uint8_t {
    CELL_LABEL,    // a filled box with its label
    CELL_OUTLINE,  // a border with the label in its top-left corner, transparent inside
    CELL_MASK,     // opaque white
    CELL_RING,     // a ring inside the cell, transparent around it
    CELL_BACKDROP, // a dark plain field
};

struct SheetCell {
    int32_t left, top, right, bottom;
    std::string label;
    SheetCellStyle style = CELL_LABEL;
};

// A size x size DXT1 sheet with the cells painted in order (later cells over earlier ones).
std::vector<uint8_t> PaintSheet(uint32_t size, const std::vector<SheetCell>& cells);
// The 32-bit colours of the painted sheet, before compression.
std::vector<uint32_t> PaintSheetPixels(uint32_t size, const std::vector<SheetCell>& cells);
