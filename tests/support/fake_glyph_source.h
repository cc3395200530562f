// A glyph source with fixed metrics for text-packing tests: every character is the same
// box; single bytes from 0x80 up are no character (as in the code page).
#pragma once

#include "engine/graphics/text_string_cache.h"

#include <vector>

struct FakeGlyphSource {
    FontMetrics metrics{10, 8, 2, 12};
    uint32_t boxX = 5, boxY = 6;
    int originX = 1, originY = 7;
    int extentAdvance = -1;      // when >= 0, the width measured per glyph (else its advance)
    bool ramp = false;           // grey (r * boxX + c) % 65 instead of full ink
    std::vector<uint32_t> codes; // every glyph asked for, in order

    CTextGlyphSource Source();
    // The advance the packer makes for one glyph.
    int Advance() const { return originX + int(boxX); }
};
