// Painting picture sheets from cell lists.
#include "tools/sample_content/sheet_art.h"
#include "tools/sample_content/placeholder_art.h"
#include "tools/writers/image_writer.h"

#include <algorithm>
#include <cmath>

namespace {
// The texture loader turns this colour into transparent black.
constexpr uint32_t kKey = 0xFF00FF00u;
constexpr uint32_t kOutlineInk = 0xFFF0E060u;
constexpr uint32_t kBackdrop = 0xFF182838u;

uint16_t To565(uint32_t argb) {
    return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

struct Canvas {
    uint32_t size;
    std::vector<uint32_t>& px;
    void Put(int32_t x, int32_t y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < int32_t(size) && y < int32_t(size)) px[size_t(y) * size + size_t(x)] = c;
    }
};

// The label over a box of the cell's size at (x, y), with its own colours or the ink only.
void PaintLabel(Canvas& canvas, int32_t x, int32_t y, uint32_t w, uint32_t h, const std::string& label, bool fill) {
    if (w == 0 || h == 0) return;
    const std::vector<uint8_t> mask = RenderLabel(w, h, label);
    const uint32_t bg = LabelBackground(label), ink = fill ? LabelInk(bg) : kOutlineInk;
    for (uint32_t j = 0; j < h; ++j)
        for (uint32_t i = 0; i < w; ++i) {
            const bool on = mask[size_t(j) * w + i] != 0;
            if (fill || on) canvas.Put(x + int32_t(i), y + int32_t(j), on ? ink : bg);
        }
}

void PaintCell(Canvas& canvas, const SheetCell& c) {
    const int32_t w = c.right - c.left, h = c.bottom - c.top;
    if (w <= 0 || h <= 0) return;
    switch (c.style) {
    case CELL_LABEL:
        PaintLabel(canvas, c.left, c.top, uint32_t(w), uint32_t(h), c.label, true);
        break;
    case CELL_OUTLINE: {
        // A border three texels wide, the label in a strip along the top.
        const int32_t b = std::min({3, w / 2, h / 2});
        for (int32_t y = c.top; y < c.bottom; ++y)
            for (int32_t x = c.left; x < c.right; ++x)
                if (x - c.left < b || c.right - 1 - x < b || y - c.top < b || c.bottom - 1 - y < b)
                    canvas.Put(x, y, kOutlineInk);
        const int32_t strip = std::min(h - 2 * b, 28), labelWidth = std::min(w - 2 * b, int32_t(c.label.size()) * 24 + 8);
        if (!c.label.empty() && strip >= 10 && labelWidth > 8)
            PaintLabel(canvas, c.left + b, c.top + b, uint32_t(labelWidth), uint32_t(strip), c.label, false);
        break;
    }
    case CELL_MASK:
        for (int32_t y = c.top; y < c.bottom; ++y)
            for (int32_t x = c.left; x < c.right; ++x)
                canvas.Put(x, y, 0xFFFFFFFFu);
        break;
    case CELL_RING: {
        const float cx = float(c.left + c.right) / 2, cy = float(c.top + c.bottom) / 2;
        const float outer = float(std::min(w, h)) / 2 - 2, inner = outer * 0.82f;
        for (int32_t y = c.top; y < c.bottom; ++y)
            for (int32_t x = c.left; x < c.right; ++x) {
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                if (d <= outer && d >= inner) canvas.Put(x, y, 0xFFB0C8F0u);
            }
        break;
    }
    case CELL_BACKDROP:
        for (int32_t y = c.top; y < c.bottom; ++y)
            for (int32_t x = c.left; x < c.right; ++x)
                canvas.Put(x, y, kBackdrop);
        break;
    }
}
} // namespace

std::vector<uint32_t> PaintSheetPixels(uint32_t size, const std::vector<SheetCell>& cells) {
    std::vector<uint32_t> px(size_t(size) * size, kKey);
    Canvas canvas{size, px};
    for (const SheetCell& c : cells)
        PaintCell(canvas, c);
    return px;
}

std::vector<uint8_t> PaintSheet(uint32_t size, const std::vector<SheetCell>& cells) {
    const std::vector<uint32_t> px = PaintSheetPixels(size, cells);
    std::vector<uint8_t> blocks;
    blocks.reserve(size_t(size) * size / 2);
    for (uint32_t by = 0; by < size; by += 4)
        for (uint32_t bx = 0; bx < size; bx += 4) {
            // The two colours a block holds most of; every texel takes the nearer of them.
            uint32_t colours[16], counts[16], n = 0;
            for (uint32_t p = 0; p < 16; ++p) {
                const uint32_t c = px[size_t(by + p / 4) * size + bx + p % 4];
                uint32_t k = 0;
                while (k < n && colours[k] != c)
                    ++k;
                if (k == n) colours[n] = c, counts[n++] = 0;
                ++counts[k];
            }
            uint32_t first = 0, second = 0;
            for (uint32_t k = 1; k < n; ++k)
                if (counts[k] > counts[first]) first = k;
            second = first;
            for (uint32_t k = 0; k < n; ++k)
                if (k != first && (second == first || counts[k] > counts[second])) second = k;
            const uint32_t a = colours[first], b = colours[second];
            auto distance = [](uint32_t x, uint32_t y) {
                int d = 0;
                for (int shift : {16, 8, 0})
                    d += std::abs(int((x >> shift) & 0xFF) - int((y >> shift) & 0xFF));
                return d;
            };
            uint32_t indices = 0;
            for (uint32_t p = 0; p < 16; ++p) {
                const uint32_t c = px[size_t(by + p / 4) * size + bx + p % 4];
                if (c != a && distance(c, b) < distance(c, a)) indices |= 1u << (2 * p);
            }
            const ImageBytes block = Dxt1Block(To565(a), To565(b), indices);
            blocks.insert(blocks.end(), block.begin(), block.end());
        }
    return WriteDdsBlocks(size, size, 0x31545844u /* "DXT1" */, blocks);
}
