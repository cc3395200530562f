// DXT1 and DXT5 blocks from ARGB texels.
#include "tools/sample_content/dxt_encoder.h"
#include "tools/writers/image_writer.h"

#include <algorithm>
#include <cstddef>

namespace {
// Each code is the format's name read as a little-endian number: the low byte 0x44 is D, the high
// byte 0x31 is 1.
constexpr uint32_t kFourCcDxt1 = 0x31545844u, kFourCcDxt5 = 0x35545844u;

int Channel(uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFF);
}

// Weights of 3, 6 and 1 give 0 to 2550. The sum is not scaled back to eight bits because
// ColourBlock only compares these values with each other.
int Luminance(uint32_t argb) {
    return Channel(argb, 16) * 3 + Channel(argb, 8) * 6 + Channel(argb, 0);
}

int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0}) {
        const int c = Channel(a, shift) - Channel(b, shift);
        d += c * c;
    }
    return d;
}

// Division rounds down: 255 and 0 at weights 2 and 1 give 170. The weights must not sum to zero,
// and alpha comes out as 0xFF whatever went in.
uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb) {
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |= uint32_t((Channel(a, shift) * wa + Channel(b, shift) * wb) / (wa + wb)) << shift;
    return out;
}

uint8_t* Put16(uint8_t* out, uint16_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    return out + 2;
}

// The colour half of a block: end colours c0 > c1 (four-colour mode) and two bits a texel.
uint8_t* ColourBlock(const uint32_t* texels, const bool* counts, uint8_t* out) {
    int lo = -1, hi = -1, loLum = 0, hiLum = 0;
    for (int i = 0; i < 16; ++i) {
        if (!counts[i]) continue;
        const int lum = Luminance(texels[i]);
        if (lo < 0 || lum < loLum) lo = i, loLum = lum;
        if (hi < 0 || lum > hiLum) hi = i, hiLum = lum;
    }
    // With no counted texel lo and hi stay -1, so both ends become 0 without a texel being read,
    // and the block ends in the black branch below.
    uint16_t c0 = lo < 0 ? 0 : To565(texels[hi]), c1 = lo < 0 ? 0 : To565(texels[lo]);
    // Luminance and 565 order can differ. Pure green (0x07E0, luminance 1530) outshines pure red
    // (0xF800, 765) yet is the smaller number, so the ends swap and the brightest texel takes
    // index 1 instead of 0.
    const bool swapped = c0 < c1;
    if (swapped) std::swap(c0, c1);
    uint32_t indices = 0;
    if (c0 != c1) {
        const uint32_t e0 = From565(c0), e1 = From565(c1);
        const uint32_t palette[4] = {e0, e1, Mix(e0, e1, 2, 1), Mix(e0, e1, 1, 2)};
        for (int i = 0; i < 16; ++i) {
            // Texels of an end colour (most of them) need no search.
            const uint32_t t = texels[i] | 0xFF000000u;
            uint32_t best = t == (texels[hi] | 0xFF000000u)   ? uint32_t(swapped)
                            : t == (texels[lo] | 0xFF000000u) ? uint32_t(!swapped)
                                                              : 4;
            // 4 is no palette index; it marks a texel equal to neither end. The strict comparison
            // leaves a tie with the lower index.
            if (best == 4) {
                best = 0;
                for (uint32_t k = 1; k < 4; ++k)
                    if (Distance(t, palette[k]) < Distance(t, palette[best])) best = k;
            }
            indices |= best << (2 * i);
        }
    } else if (c0 > 0) {
        // One colour: c0 == c1 would select the three-colour mode, so keep c1 below c0.
        c1 = uint16_t(c0 - 1);
    } else {
        c0 = 1; // black: texels take c1, black
        indices = 0x55555555u;
    }
    out = Put16(Put16(out, c0), c1);
    for (int b = 0; b < 4; ++b)
        *out++ = uint8_t(indices >> (8 * b));
    return out;
}

// The alpha half of a DXT5 block: the extreme alphas and three bits a texel.
uint8_t* AlphaBlock(const uint32_t* texels, uint8_t* out) {
    // The start values are reversed so that the first texel replaces both. Unless all alphas are
    // equal, a0 ends above a1, and that order selects the mode with eight alphas.
    int a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i) {
        a0 = std::max(a0, Channel(texels[i], 24));
        a1 = std::min(a1, Channel(texels[i], 24));
    }
    uint64_t indices = 0;
    // Equal alphas keep index 0, which is a0. Otherwise six steps lie between the ends: 255 and 0
    // give 218 down to 36.
    if (a0 != a1) {
        int palette[8] = {a0, a1};
        for (int k = 1; k < 7; ++k)
            palette[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        for (int i = 0; i < 16; ++i) {
            const int a = Channel(texels[i], 24);
            uint64_t best = 0;
            for (uint64_t k = 1; k < 8; ++k)
                if (std::abs(a - palette[k]) < std::abs(a - palette[best])) best = k;
            indices |= best << (3 * i);
        }
    }
    *out++ = uint8_t(a0);
    *out++ = uint8_t(a1);
    for (int b = 0; b < 6; ++b)
        *out++ = uint8_t(indices >> (8 * b));
    return out;
}
} // namespace

// The low bits are cut off, not rounded: 0xFFFF8030 becomes 0xFC06, which From565 turns back into
// 0xFFFF8131.
uint16_t To565(uint32_t argb) {
    return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

uint32_t From565(uint16_t c) {
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
}

std::vector<uint8_t> EncodeDxtDds(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    const uint32_t* px = argb.data();
    const size_t count = argb.size();
    bool opaque = true;
    for (size_t i = 0; i < count && opaque; ++i)
        opaque = px[i] >> 24 == 0xFF;
    // A single texel below full alpha makes the whole picture DXT5, since the format holds for all
    // blocks: 8 bytes of colour, plus 8 of alpha in front.
    const size_t blockBytes = opaque ? 8 : 16;
    std::vector<uint8_t> blocks(size_t(width / 4) * (height / 4) * blockBytes);
    uint8_t* out = blocks.data();
    // Most blocks are one colour, mostly the same one: the last such block is kept.
    uint32_t plainColour = 0;
    // This points into blocks, which must not be resized while the loop runs. Null has to mean
    // "none yet", because 0 is also the value of a wholly clear block.
    const uint8_t* plainBlock = nullptr;
    for (uint32_t by = 0; by < height; by += 4)
        for (uint32_t bx = 0; bx < width; bx += 4) {
            uint32_t texels[16];
            bool counts[16], plain = true;
            for (uint32_t row = 0; row < 4; ++row) {
                const uint32_t* from = px + size_t(by + row) * width + bx;
                texels[4 * row] = from[0], texels[4 * row + 1] = from[1];
                texels[4 * row + 2] = from[2], texels[4 * row + 3] = from[3];
            }
            for (uint32_t i = 0; i < 16; ++i) {
                counts[i] = (texels[i] >> 24) != 0; // a clear texel's colour does not matter
                plain = plain && texels[i] == texels[0];
            }
            if (plain && plainBlock && texels[0] == plainColour) {
                out = std::copy_n(plainBlock, blockBytes, out);
                continue;
            }
            uint8_t* start = out;
            if (!opaque) out = AlphaBlock(texels, out);
            out = ColourBlock(texels, counts, out);
            if (plain) plainColour = texels[0], plainBlock = start;
        }
    return WriteDdsBlocks(width, height, opaque ? kFourCcDxt1 : kFourCcDxt5, blocks);
}
