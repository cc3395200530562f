// Texel memory for text-packing tests, with guard bytes on every side so that a write
// outside the texture shows.
#pragma once

#include "engine/graphics/text_string_cache.h"

#include <cstdint>
#include <vector>

struct TexelBuffer {
    static constexpr uint32_t GUARD = 16; // guard texels left, right, above and below
    static constexpr uint8_t FILL = 0x5A; // the guard bytes' value
    uint32_t width, height;
    std::vector<uint8_t> memory;
    CTextTexels texels;

    TexelBuffer(uint32_t w, uint32_t h);
    uint32_t At(uint32_t x, uint32_t y) const; // ARGB of a texel
    bool GuardsIntact() const;
    // Number of texels with alpha > 0 inside [x0, x1) x [y0, y1).
    uint32_t InkIn(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const;
};
