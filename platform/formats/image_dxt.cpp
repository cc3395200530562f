// DXT1/3/5 blocks decoded through tables: the 5- and 6-bit end points expanded to 8 bits and
// the thirds and halves between two end points looked up, never divided per texel. The
// results are those of the formulas: a channel c of n bits is c x 255 / (2^n - 1), the inner
// colours (2a + b) / 3 and (a + 2b) / 3, or (a + b) / 2 in DXT1's three-colour blocks.
#include "platform/formats/byte_order.h"
#include "platform/gfx/gfx.h"
#include "platform/formats/image_internal.h"

#include <algorithm>

namespace {
struct DxtTables {
    uint8_t five[32], six[64];
    uint8_t third5[32][32], third6[64][64]; // (2 x a + b) / 3 of the expanded channels
    uint8_t half5[32][32], half6[64][64];   // (a + b) / 2

    DxtTables() {
        for (uint32_t v = 0; v < 32; ++v)
            five[v] = uint8_t(v * 255 / 31);
        for (uint32_t v = 0; v < 64; ++v)
            six[v] = uint8_t(v * 255 / 63);
        for (uint32_t a = 0; a < 32; ++a)
            for (uint32_t b = 0; b < 32; ++b) {
                third5[a][b] = uint8_t((2u * five[a] + five[b]) / 3);
                half5[a][b] = uint8_t((uint32_t(five[a]) + five[b]) / 2);
            }
        for (uint32_t a = 0; a < 64; ++a)
            for (uint32_t b = 0; b < 64; ++b) {
                third6[a][b] = uint8_t((2u * six[a] + six[b]) / 3);
                half6[a][b] = uint8_t((uint32_t(six[a]) + six[b]) / 2);
            }
    }
};

const DxtTables& Tables() {
    static const DxtTables tables;
    return tables;
}

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

// The four colours of a colour block (ARGB).
void Palette(const uint8_t* p, bool allowTransparent, uint32_t* pal) {
    const DxtTables& t = Tables();
    const uint16_t c0 = GetLe16(p), c1 = GetLe16(p + 2);
    const uint32_t r0 = c0 >> 11, g0 = c0 >> 5 & 63, b0 = c0 & 31;
    const uint32_t r1 = c1 >> 11, g1 = c1 >> 5 & 63, b1 = c1 & 31;
    pal[0] = 0xFF000000u | Rgb(t.five[r0], t.six[g0], t.five[b0]);
    pal[1] = 0xFF000000u | Rgb(t.five[r1], t.six[g1], t.five[b1]);
    if (c0 > c1 || !allowTransparent) {
        pal[2] = 0xFF000000u | Rgb(t.third5[r0][r1], t.third6[g0][g1], t.third5[b0][b1]);
        pal[3] = 0xFF000000u | Rgb(t.third5[r1][r0], t.third6[g1][g0], t.third5[b1][b0]);
    } else {
        pal[2] = 0xFF000000u | Rgb(t.half5[r0][r1], t.half6[g0][g1], t.half5[b0][b1]);
        pal[3] = 0;
    }
}

void DecodeColorBlock(const uint8_t* p, bool allowTransparent, uint32_t* texels) {
    uint32_t pal[4];
    Palette(p, allowTransparent, pal);
    const uint32_t bits = GetLe32(p + 4);
    for (int i = 0; i < 16; i++)
        texels[i] = pal[bits >> (2 * i) & 3];
}

size_t BlockBytes(uint32_t format) {
    return format == GFXFMT_DXT1 ? 8 : 16;
}

// Calls texel(x, y, argb) for each texel of each block that lies inside the image.
template <typename Texel> void EachTexel(const ImageData& image, Texel texel) {
    const uint32_t w = image.info.width, h = image.info.height, format = image.info.format;
    const size_t bytes = BlockBytes(format), bw = (w + 3) / 4, bh = (h + 3) / 4;
    if (image.blocks.size() < bw * bh * bytes) return;
    uint32_t texels[16];
    for (size_t by = 0; by < bh; ++by)
        for (size_t bx = 0; bx < bw; ++bx) {
            ImageDecodeDxtBlock(format, image.blocks.data() + (by * bw + bx) * bytes, texels);
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t x = uint32_t(bx * 4) + i % 4, y = uint32_t(by * 4) + i / 4;
                if (x < w && y < h) texel(x, y, texels[i]);
            }
        }
}
} // namespace

void ImageDecodeDxtBlock(uint32_t format, const uint8_t* block, uint32_t* texels) {
    if (format == GFXFMT_DXT1) {
        DecodeColorBlock(block, true, texels);
        return;
    }
    DecodeColorBlock(block + 8, false, texels);
    if (format == GFXFMT_DXT3) {
        for (int i = 0; i < 16; i++) {
            const uint32_t a = block[i / 2] >> (4 * (i & 1)) & 0xF;
            texels[i] = (texels[i] & 0xFFFFFF) | (a * 17) << 24;
        }
        return;
    }
    // The eight alphas of the block, worked out once for its sixteen texels.
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t alpha[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i < 7; i++)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; i++)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; i++)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; i++)
        texels[i] = (texels[i] & 0xFFFFFF) | alpha[bits >> (3 * i) & 7] << 24;
}

void ImageExpandBlocks(ImageData* image) {
    if (!image || !image->pixels.empty() || image->blocks.empty()) return;
    const uint32_t w = image->info.width;
    image->pixels.resize(size_t(w) * image->info.height);
    uint32_t* pixels = image->pixels.data();
    EachTexel(*image,
              [pixels, w](uint32_t x, uint32_t y, uint32_t argb) { pixels[size_t(y) * w + x] = argb; });
}

bool ImageBlocksHoldTexel(const ImageData* image, uint32_t argb) {
    if (!image || image->blocks.empty()) return false;
    const uint32_t format = image->info.format;
    const uint32_t w = image->info.width, h = image->info.height;
    const size_t bytes = BlockBytes(format), bw = (w + 3) / 4, bh = (h + 3) / 4;
    if (image->blocks.size() < bw * bh * bytes) return false;
    // Only a block with the colour in its palette can hold the texel, and every colour of a
    // palette lies within its end points' span on each channel: the end points' raw values are
    // held against the raw values whose expansions reach the key's channel (lo: the smallest
    // reaching it or above, hi: the largest at it or below). A three-colour block's transparent
    // black lies outside the span.
    const DxtTables& t = Tables();
    auto span = [](const uint8_t* expand, uint32_t n, uint32_t k, uint32_t* lo, uint32_t* hi) {
        *lo = n;
        *hi = 0;
        for (uint32_t v = 0; v < n; ++v) {
            if (expand[v] >= k && *lo == n) *lo = v;
            if (expand[v] <= k) *hi = v;
        }
    };
    uint32_t rLo, rHi, gLo, gHi, bLo, bHi;
    span(t.five, 32, argb >> 16 & 0xFF, &rLo, &rHi);
    span(t.six, 64, argb >> 8 & 0xFF, &gLo, &gHi);
    span(t.five, 32, argb & 0xFF, &bLo, &bHi);
    const bool black = (argb & 0xFFFFFF) == 0, dxt1 = format == GFXFMT_DXT1;
    const uint8_t* colours = image->blocks.data() + (dxt1 ? 0 : 8);
    uint32_t texels[16];
    for (size_t n = 0; n < bw * bh; ++n) {
        const uint8_t* c = colours + n * bytes;
        const uint32_t c0 = uint32_t(c[0] | c[1] << 8), c1 = uint32_t(c[2] | c[3] << 8);
        const uint32_t r0 = c0 >> 11, r1 = c1 >> 11, g0 = c0 >> 5 & 63, g1 = c1 >> 5 & 63, b0 = c0 & 31,
                       b1 = c1 & 31;
        const bool outside = ((r0 < r1 ? r0 : r1) > rHi) | ((r0 > r1 ? r0 : r1) < rLo) |
                             ((g0 < g1 ? g0 : g1) > gHi) | ((g0 > g1 ? g0 : g1) < gLo) |
                             ((b0 < b1 ? b0 : b1) > bHi) | ((b0 > b1 ? b0 : b1) < bLo);
        if (outside && !(dxt1 && black && c0 <= c1)) continue;
        uint32_t pal[4];
        Palette(c, dxt1, pal);
        if (std::none_of(pal, pal + 4, [argb](uint32_t p) { return ((p ^ argb) & 0xFFFFFF) == 0; })) continue;
        ImageDecodeDxtBlock(format, image->blocks.data() + n * bytes, texels);
        const uint32_t bx = uint32_t(n % bw) * 4, by = uint32_t(n / bw) * 4;
        for (uint32_t k = 0; k < 16; ++k)
            if (bx + k % 4 < w && by + k / 4 < h && texels[k] == argb) return true;
    }
    return false;
}
