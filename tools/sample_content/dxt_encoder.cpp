// DXT1 and DXT5 blocks from ARGB texels.
#include "tools/sample_content/dxt_encoder.h"
#include "tools/writers/image_writer.h"

#include <algorithm>

namespace {
constexpr uint32_t kFourCcDxt1 = 0x31545844u, kFourCcDxt5 = 0x35545844u;

int Channel(uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFF);
}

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

uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb) {
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |= uint32_t((Channel(a, shift) * wa + Channel(b, shift) * wb) / (wa + wb)) << shift;
    return out;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The colour half of a block: end colours c0 > c1 (four-colour mode) and two bits a texel.
void ColourBlock(const uint32_t* texels, const bool* counts, std::vector<uint8_t>& out) {
    int lo = -1, hi = -1;
    for (int i = 0; i < 16; ++i) {
        if (!counts[i]) continue;
        if (lo < 0 || Luminance(texels[i]) < Luminance(texels[lo])) lo = i;
        if (hi < 0 || Luminance(texels[i]) > Luminance(texels[hi])) hi = i;
    }
    uint16_t c0 = lo < 0 ? 0 : To565(texels[hi]), c1 = lo < 0 ? 0 : To565(texels[lo]);
    if (c0 < c1) std::swap(c0, c1);
    uint32_t indices = 0;
    if (c0 != c1) {
        const uint32_t e0 = From565(c0), e1 = From565(c1);
        const uint32_t palette[4] = {e0, e1, Mix(e0, e1, 2, 1), Mix(e0, e1, 1, 2)};
        for (int i = 0; i < 16; ++i) {
            uint32_t best = 0;
            for (uint32_t k = 1; k < 4; ++k)
                if (Distance(texels[i], palette[k]) < Distance(texels[i], palette[best])) best = k;
            indices |= best << (2 * i);
        }
    } else if (c0 > 0) {
        // One colour: c0 == c1 would select the three-colour mode, so keep c1 below c0.
        c1 = uint16_t(c0 - 1);
    } else {
        c0 = 1; // black: texels take c1, black
        indices = 0x55555555u;
    }
    Put16(out, c0);
    Put16(out, c1);
    for (int b = 0; b < 4; ++b)
        out.push_back(uint8_t(indices >> (8 * b)));
}

// The alpha half of a DXT5 block: the extreme alphas and three bits a texel.
void AlphaBlock(const uint32_t* texels, std::vector<uint8_t>& out) {
    int a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i) {
        a0 = std::max(a0, Channel(texels[i], 24));
        a1 = std::min(a1, Channel(texels[i], 24));
    }
    uint64_t indices = 0;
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
    out.push_back(uint8_t(a0));
    out.push_back(uint8_t(a1));
    for (int b = 0; b < 6; ++b)
        out.push_back(uint8_t(indices >> (8 * b)));
}
} // namespace

uint16_t To565(uint32_t argb) {
    return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

uint32_t From565(uint16_t c) {
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
}

std::vector<uint8_t> EncodeDxtDds(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    const bool opaque = std::all_of(argb.begin(), argb.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
    std::vector<uint8_t> blocks;
    blocks.reserve(size_t(width) * height / (opaque ? 2 : 1));
    for (uint32_t by = 0; by < height; by += 4)
        for (uint32_t bx = 0; bx < width; bx += 4) {
            uint32_t texels[16];
            bool counts[16];
            for (uint32_t i = 0; i < 16; ++i) {
                texels[i] = argb[size_t(by + i / 4) * width + bx + i % 4];
                counts[i] = (texels[i] >> 24) != 0; // a clear texel's colour does not matter
            }
            if (!opaque) AlphaBlock(texels, blocks);
            ColourBlock(texels, counts, blocks);
        }
    return WriteDdsBlocks(width, height, opaque ? kFourCcDxt1 : kFourCcDxt5, blocks);
}
