/*
 * Places a zeroed texture in the middle of a block filled with guard bytes. The texel view starts
 * at the inner corner but uses the pitch of the full guarded row, so a write past an edge lands in
 * bytes that GuardsIntact compares.
 */
#include "tests/support/texel_buffer.h"
#include "platform/formats/byte_order.h"

namespace {
uint32_t PitchOf(uint32_t w) {
    // Four bytes per texel: a width of 10 gives (10 + 32) * 4 = 168 bytes a row.
    return (w + 2 * TexelBuffer::GUARD) * 4;
}
} // namespace

TexelBuffer::TexelBuffer(uint32_t w, uint32_t h) : width(w), height(h) {
    memory.assign(size_t(PitchOf(w)) * (h + 2 * GUARD), FILL);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w * 4; x++)
            memory[(y + GUARD) * PitchOf(w) + GUARD * 4 + x] = 0;
    // Skips 16 guard rows and 16 guard texels; at width 10 that is 16 * 168 + 64 = 2752 bytes.
    texels.bits = memory.data() + GUARD * PitchOf(w) + GUARD * 4;
    texels.pitch = int(PitchOf(w));
    texels.width = w;
    texels.height = h;
}

uint32_t TexelBuffer::At(uint32_t x, uint32_t y) const {
    const uint8_t* t = texels.bits + size_t(y) * texels.pitch + x * 4;
    return GetLe32(t);
}

bool TexelBuffer::GuardsIntact() const {
    for (uint32_t y = 0; y < height + 2 * GUARD; y++)
        for (uint32_t x = 0; x < width + 2 * GUARD; x++) {
            bool inside = y >= GUARD && y < GUARD + height && x >= GUARD && x < GUARD + width;
            if (inside) continue;
            for (int b = 0; b < 4; b++)
                if (memory[size_t(y) * PitchOf(width) + x * 4 + b] != FILL) return false;
        }
    return true;
}

uint32_t TexelBuffer::InkIn(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
    uint32_t n = 0;
    for (uint32_t y = y0; y < y1 && y < height; y++)
        for (uint32_t x = x0; x < x1 && x < width; x++)
            if (At(x, y) >> 24) n++;
    return n;
}
