// Placeholder pictures made from code: colour from the name, the name in a 5x7 font.
#include "tools/sample_content/placeholder_art.h"
#include "tools/writers/image_writer.h"

#include <algorithm>

namespace {
struct Glyph {
    char c;
    uint8_t rows[7]; // five bits per row, the leftmost pixel highest
};
const Glyph Font[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'_', {0, 0, 0, 0, 0, 0, 0x1F}},
    {'.', {0, 0, 0, 0, 0, 0x0C, 0x0C}},
    {'\\', {0, 0x10, 0x08, 0x04, 0x02, 0x01, 0}},
    {'-', {0, 0, 0, 0x1F, 0, 0, 0}},
};

const uint8_t* FindGlyph(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : Font)
        if (g.c == c) return g.rows;
    return nullptr;
}

uint16_t To565(uint32_t argb) {
    return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

// The 565 form of a colour decoded back to eight bits a channel, as a DXT1 decoder gives it.
uint32_t From565(uint16_t c) {
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
}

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
    if (text.empty() || width < 8 || height < 10) return mask;
    // The largest scale at which the text fits, wrapped over as many lines as it needs.
    const uint32_t inner = width - 4 * border, innerH = height - 4 * border;
    uint32_t scale = 1, perLine = 1, lines = 1;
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
        const uint8_t* rows = FindGlyph(text[i]);
        if (!rows) continue;
        const uint32_t x0 = 2 * border + uint32_t(i % perLine) * 6 * scale;
        const uint32_t y0 = top + uint32_t(i / perLine) * 9 * scale;
        for (uint32_t gy = 0; gy < 7 * scale; ++gy)
            for (uint32_t gx = 0; gx < 5 * scale; ++gx) {
                const uint32_t x = x0 + gx, y = y0 + gy;
                if (x >= width || y >= height) continue;
                if (rows[gy / scale] & (0x10 >> (gx / scale))) mask[size_t(y) * width + x] = 1;
            }
    }
    return mask;
}

uint32_t LabelBackground(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    // Mid-range channels with some red, so the colour never lands on the key green.
    const uint32_t r = 0x40 + (h & 0x7F), g = 0x30 + ((h >> 8) & 0x9F), b = 0x30 + ((h >> 16) & 0x9F);
    return From565(To565(0xFF000000u | (r << 16) | (g << 8) | b));
}

uint32_t LabelInk(uint32_t background) {
    const uint32_t r = (background >> 16) & 0xFF, g = (background >> 8) & 0xFF, b = background & 0xFF;
    return r * 3 + g * 6 + b > 1280 ? 0xFF101010u : 0xFFF8F8F8u;
}

std::vector<uint8_t> LabelDds(uint32_t width, uint32_t height, const std::string& name) {
    const std::vector<uint8_t> mask = RenderLabel(width, height, name);
    const uint32_t bg = LabelBackground(name);
    const uint16_t c0 = To565(bg), c1 = To565(LabelInk(bg));
    // Most blocks are plain background: one block made once serves them all.
    const ImageBytes plain = Dxt1Block(c0, c1, 0);
    ImageBytes blocks;
    blocks.reserve(size_t(width) * height / 2);
    for (uint32_t by = 0; by < height; by += 4)
        for (uint32_t bx = 0; bx < width; bx += 4) {
            uint32_t indices = 0;
            for (uint32_t p = 0; p < 16; ++p)
                if (mask[size_t(by + p / 4) * width + bx + p % 4]) indices |= 1u << (2 * p);
            if (indices == 0) {
                blocks.insert(blocks.end(), plain.begin(), plain.end());
            } else {
                const ImageBytes block = Dxt1Block(c0, c1, indices);
                blocks.insert(blocks.end(), block.begin(), block.end());
            }
        }
    return WriteDdsBlocks(width, height, 0x31545844u /* "DXT1" */, blocks);
}

std::vector<uint8_t> LabelBmp(uint32_t width, uint32_t height, const std::string& name) {
    return WriteBmp24(width, height, LabelPixels(width, height, name));
}
