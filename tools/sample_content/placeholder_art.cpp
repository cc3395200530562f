// Placeholder pictures made from code: colour from the name, the name in a 5x7 font.
#include "tools/sample_content/placeholder_art.h"
#include "tools/sample_content/bitmap_font.h"
#include "tools/sample_content/dxt_encoder.h"
#include "tools/writers/image_writer.h"

#include <algorithm>

namespace {
// Turns a name into a two-colour picture. RenderLabel draws border and text as a mask of 0 and 1,
// the name's hash gives the background, the background's brightness gives the ink, and the result
// is encoded as DDS or BMP. RenderCellText is a separate path that returns a bare one-line mask
// for the caller to colour.
std::vector<uint32_t> LabelPixels(uint32_t width, uint32_t height, const std::string& name) {
    const std::vector<uint8_t> mask = RenderLabel(width, height, name);
    const uint32_t bg = LabelBackground(name), ink = LabelInk(bg);
    std::vector<uint32_t> argb(mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        argb[i] = mask[i] ? ink : bg;
    return argb;
}
} // namespace

std::vector<uint8_t> RenderLabel(uint32_t width, uint32_t height, const std::string& text) {
    std::vector<uint8_t> mask(size_t(width) * height, 0);
    const uint32_t border = std::max(1u, std::min(width, height) / 64);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = &mask[size_t(y) * width];
        if (y < border || y >= height - border) {
            std::fill(row, row + width, uint8_t(1));
        } else {
            std::fill(row, row + std::min(border, width), uint8_t(1));
            std::fill(row + width - std::min(border, width), row + width, uint8_t(1));
        }
    }
    // Besides skipping empty text, this keeps the unsigned subtractions below from wrapping: at 8
    // by 10 the border is 1, leaving 4 by 6.
    if (text.empty() || width < 8 || height < 10) return mask;
    // The largest scale at which the text fits, wrapped over as many lines as it needs.
    const uint32_t inner = width - 4 * border, innerH = height - 4 * border;
    uint32_t scale = 1, perLine = 1, lines = 1;
    // Scale 1 is accepted even if the lines are too tall, so the loop ends before s wraps below
    // zero. For 20 characters at 256x256 the border is 4 and the inner area 240: scale 7 needs 4
    // lines of 63 (252), while scale 6 needs 4 of 54 (216) and is taken.
    for (uint32_t s = 64; s >= 1; --s) {
        perLine = std::max(1u, inner / (6 * s));
        lines = uint32_t((text.size() + perLine - 1) / perLine);
        if (lines * 9 * s <= innerH || s == 1) {
            scale = s;
            break;
        }
    }
    const uint32_t top = 2 * border + (innerH > lines * 9 * scale ? (innerH - lines * 9 * scale) / 2 : 0);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = GlyphRows(text[i]);
        // A character without a glyph still uses up its cell, since positions come from i.
        if (!rows) continue;
        const uint32_t x0 = 2 * border + uint32_t(i % perLine) * 6 * scale;
        const uint32_t y0 = top + uint32_t(i / perLine) * 9 * scale;
        for (uint32_t gy = 0; gy < 7 * scale; ++gy)
            for (uint32_t gx = 0; gx < 5 * scale; ++gx) {
                const uint32_t x = x0 + gx, y = y0 + gy;
                // Text accepted at scale 1 may overrun the picture, so it is clipped here.
                if (x >= width || y >= height) continue;
                if (rows[gy / scale] & (0x10 >> (gx / scale))) mask[size_t(y) * width + x] = 1;
            }
    }
    return mask;
}

std::vector<uint8_t> RenderCellText(uint32_t width, uint32_t height, const std::string& text) {
    std::vector<uint8_t> mask(size_t(width) * height, 0);
    if (text.empty()) return mask;
    // The largest scale at which the text fits on one line, one pixel of margin around it.
    const uint32_t n = uint32_t(text.size());
    // Each character takes 6 columns, less the gap after the last.
    const uint32_t textWidth = 6 * n - 1;
    uint32_t scale = 0;
    // The last scale that fits is the largest: two characters (11 columns) in a 24x24 cell get
    // scale 2. The fit also keeps the unchecked writes below inside the mask.
    for (uint32_t s = 1; s <= 64; ++s)
        if (textWidth * s + 2 <= width && 7 * s + 2 <= height) scale = s;
    if (scale == 0) return mask;
    const uint32_t x0 = (width - textWidth * scale) / 2, y0 = (height - 7 * scale) / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = GlyphRows(text[i]);
        if (!rows) continue;
        for (uint32_t gy = 0; gy < 7 * scale; ++gy)
            for (uint32_t gx = 0; gx < 5 * scale; ++gx)
                if (rows[gy / scale] & (0x10 >> (gx / scale)))
                    mask[size_t(y0 + gy) * width + x0 + uint32_t(i) * 6 * scale + gx] = 1;
    }
    return mask;
}

uint32_t LabelBackground(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    // Mid-range channels with some red, so the colour never lands on the key green.
    const uint32_t r = 0x40 + (h & 0x7F), g = 0x30 + ((h >> 8) & 0x9F), b = 0x30 + ((h >> 16) & 0x9F);
    // Rounding to 565 here gives the DDS and the BMP the same background.
    return From565(To565(0xFF000000u | (r << 16) | (g << 8) | b));
}

uint32_t LabelInk(uint32_t background) {
    const uint32_t r = (background >> 16) & 0xFF, g = (background >> 8) & 0xFF, b = background & 0xFF;
    // The weights add up to 10, so the sum runs to 2550 and the switch to dark ink comes about
    // halfway; a grey of 128 gives exactly 1280 and still gets light ink.
    return r * 3 + g * 6 + b > 1280 ? 0xFF101010u : 0xFFF8F8F8u;
}

std::vector<uint8_t> LabelDds(uint32_t width, uint32_t height, const std::string& name) {
    return EncodeDxtDds(width, height, LabelPixels(width, height, name));
}

std::vector<uint8_t> LabelBmp(uint32_t width, uint32_t height, const std::string& name) {
    return WriteBmp24(width, height, LabelPixels(width, height, name));
}
