// DDS files: the 128-byte header read field by field, then level 0 as DXT1/3/5 blocks or as
// uncompressed texels described by bit masks.
#include "platform/byte_order.h"
#include "platform/gfx.h"
#include "platform/image.h"

namespace {
// Turns a DDS file in memory into 32-bit ARGB pixels plus an image description. ImageDecodeDds
// checks the header before reading the body, then takes one of two paths: compressed files go
// block by block through ImageDecodeDxtBlock, and the others are read texel by texel through
// Expand. Compressed files also keep a copy of their raw blocks, so a texture can be filled from
// them without recompressing. The output is reset first and filled only on success, and no state
// is kept between calls.
constexpr size_t HeaderSize = 128;
constexpr uint32_t PixelFormatAlphaPixels = 0x1, PixelFormatAlpha = 0x2, PixelFormatFourCC = 0x4,
                   PixelFormatRgb = 0x40, PixelFormatLuminance = 0x20000;

// A channel's bits scaled to 0..255; a missing channel gives `absent`.
uint32_t Expand(uint32_t texel, uint32_t mask, uint32_t absent) {
    // A zero mask has to leave here, since the loop below looks for a set bit and would never find
    // one.
    if (!mask) return absent;
    int shift = 0;
    while (!(mask >> shift & 1))
        shift++;
    uint32_t max = mask >> shift;
    // Scaling by the channel's own maximum makes full intensity 255 at every width. With mask
    // 0x7E0 the shift is 5 and max is 63, so a stored 32 gives 32 * 255 / 63 = 129; a one-bit mask
    // gives 0 or 255.
    return ((texel & mask) >> shift) * 255 / max;
}

struct MaskFormat {
    uint32_t bits, r, g, b, a, format;
};
// An uncompressed file must match one row exactly in bit count and all four masks. Rows with and
// without alpha differ only in the last mask, so that mask must be settled before the lookup.
const MaskFormat maskFormats[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, GFXFMT_A8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, GFXFMT_X8R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, GFXFMT_A8B8G8R8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, GFXFMT_X8B8G8R8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, GFXFMT_R8G8B8},
    {16, 0xF800, 0x7E0, 0x1F, 0, GFXFMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, GFXFMT_A1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, GFXFMT_X1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, GFXFMT_A4R4G4B4},
    {16, 0xF00, 0xF0, 0xF, 0, GFXFMT_X4R4G4B4},
    {8, 0, 0, 0, 0xFF, GFXFMT_A8},
    {8, 0xFF, 0, 0, 0, GFXFMT_L8},
    {16, 0xFF, 0, 0, 0xFF00, GFXFMT_A8L8},
};

// Widens 5:6:5 to eight bits a channel and leaves the top byte zero, so callers add alpha. 0x8410
// holds 16, 32, 16 and becomes 0x838183.
uint32_t Color565(uint16_t c) {
    uint32_t r = (c >> 11 & 31) * 255 / 31, g = (c >> 5 & 63) * 255 / 63, b = (c & 31) * 255 / 31;
    return r << 16 | g << 8 | b;
}

// Weighted average of each colour byte, rounded down. The loop stops before bits 24-31, so alpha
// comes out zero. Weights 2 and 1 over 3 turn 255 and 0 into 170.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8)
        out |= (((a >> s & 0xFF) * wa + (b >> s & 0xFF) * wb) / div) << s;
    return out;
}

void DecodeColorBlock(const uint8_t* p, bool allowTransparent, uint32_t* texels) {
    uint16_t c0 = GetLe16(p), c1 = GetLe16(p + 2);
    uint32_t pal[4] = {Color565(c0) | 0xFF000000u, Color565(c1) | 0xFF000000u, 0, 0};
    // The order of the two end colours selects the mode. When c0 is not above c1 and transparency
    // is allowed, the palette has one midpoint and a fully transparent entry; otherwise it has two
    // opaque steps at one and two thirds.
    if (c0 > c1 || !allowTransparent) {
        pal[2] = Mix(pal[0], pal[1], 2, 1, 3) | 0xFF000000u;
        pal[3] = Mix(pal[0], pal[1], 1, 2, 3) | 0xFF000000u;
    } else {
        pal[2] = Mix(pal[0], pal[1], 1, 1, 2) | 0xFF000000u;
        pal[3] = 0;
    }
    // Two bits per texel, row by row from the lowest bits: texel 5 reads bits 10-11.
    uint32_t bits = GetLe32(p + 4);
    for (int i = 0; i < 16; i++)
        texels[i] = pal[bits >> (2 * i) & 3];
}
} // namespace

// Expands one 4x4 block into 16 ARGB texels, row by row. DXT1 blocks are 8 bytes, the others 16.
// Formats other than DXT1 and DXT3 are read as DXT5, so the caller must filter formats first.
void ImageDecodeDxtBlock(uint32_t format, const uint8_t* block, uint32_t* texels) {
    if (format == GFXFMT_DXT1) {
        DecodeColorBlock(block, true, texels);
        return;
    }
    // The first 8 bytes hold alpha and the colours follow. Transparency is off because alpha has
    // its own data here, so the order of the end colours must not select the three-colour mode.
    DecodeColorBlock(block + 8, false, texels);
    if (format == GFXFMT_DXT3) {
        for (int i = 0; i < 16; i++) {
            uint32_t a = block[i / 2] >> (4 * (i & 1)) & 0xF;
            // Multiplying by 17 spreads 0..15 exactly over 0..255: 8 becomes 136 and 15 becomes
            // 255. Even texels use the low half of each byte.
            texels[i] = (texels[i] & 0xFFFFFF) | (a * 17) << 24;
        }
        return;
    }
    uint32_t a0 = block[0], a1 = block[1];
    uint32_t alpha[8] = {a0, a1};
    // With a0 above a1 there are six steps between them: 255 and 0 give 218 at index 2 and 36 at
    // index 7. Otherwise there are four steps, and indices 6 and 7 are fixed at 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; i++)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; i++)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // The 3-bit indices cross byte borders (texel 2 uses bits 6-8), so all 48 bits are joined
    // before any index is taken.
    uint64_t bits = 0;
    for (int i = 0; i < 6; i++)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; i++)
        texels[i] = (texels[i] & 0xFFFFFF) | alpha[bits >> (3 * i) & 7] << 24;
}

int ImageDecodeDds(const uint8_t* data, size_t size, ImageData* out) {
    *out = ImageData{};
    if (!data || size < 4) return IMAGE_ERROR_TRUNCATED;
    if (GetLe32(data) != GfxFourCC('D', 'D', 'S', ' ')) return IMAGE_ERROR_UNKNOWN_FORMAT;
    if (size < HeaderSize) return IMAGE_ERROR_TRUNCATED;
    if (GetLe32(data + 4) != 124 || GetLe32(data + 76) != 32) return IMAGE_ERROR_CORRUPT;
    uint32_t height = GetLe32(data + 12), width = GetLe32(data + 16);
    // Later steps rely on nonzero sides: a zero width would make rowBytes zero and the row check
    // divide by it.
    if (width == 0 || height == 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
        return IMAGE_ERROR_BAD_SIZE;
    uint32_t pfFlags = GetLe32(data + 80), fourCC = GetLe32(data + 84), bitCount = GetLe32(data + 88);
    uint32_t rMask = GetLe32(data + 92), gMask = GetLe32(data + 96), bMask = GetLe32(data + 100),
             aMask = GetLe32(data + 104);
    const uint8_t* body = data + HeaderSize;
    size_t left = size - HeaderSize;
    std::vector<uint32_t> pixels;

    if (pfFlags & PixelFormatFourCC) {
        if (fourCC != GFXFMT_DXT1 && fourCC != GFXFMT_DXT3 && fourCC != GFXFMT_DXT5)
            return IMAGE_ERROR_UNKNOWN_FORMAT;
        size_t blockBytes = fourCC == GFXFMT_DXT1 ? 8 : 16;
        // Partial blocks count as whole ones: a width of 5 needs 2 blocks across.
        size_t bw = (width + 3) / 4, bh = (height + 3) / 4;
        size_t need = bw * bh * blockBytes;
        if (left < need) return IMAGE_ERROR_TRUNCATED;
        pixels.resize(size_t(width) * height);
        uint32_t texels[16];
        for (size_t by = 0; by < bh; by++)
            for (size_t bx = 0; bx < bw; bx++) {
                ImageDecodeDxtBlock(fourCC, body + (by * bw + bx) * blockBytes, texels);
                for (size_t i = 0; i < 16; i++) {
                    size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // Texels past the right or bottom edge are only block padding. At width 5 the
                    // second block column contributes x = 4 and drops 5 to 7.
                    if (x < width && y < height) pixels[y * width + x] = texels[i];
                }
            }
        out->blocks.assign(body, body + need);
        out->info = ImageInfo{width, height, fourCC, IMAGE_FILE_DDS};
        out->pixels = std::move(pixels);
        return IMAGE_OK;
    }

    if (!(pfFlags & (PixelFormatRgb | PixelFormatLuminance | PixelFormatAlpha)))
        return IMAGE_ERROR_UNKNOWN_FORMAT;
    // Without an alpha flag the mask field is ignored, so a 32-bit file with a leftover 0xFF000000
    // mask is matched as X8R8G8B8 and comes out opaque.
    if (!(pfFlags & (PixelFormatAlphaPixels | PixelFormatAlpha))) aMask = 0;
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return IMAGE_ERROR_UNKNOWN_FORMAT;
    if ((rMask | gMask | bMask | aMask) == 0) return IMAGE_ERROR_CORRUPT;
    // A mask may not reach beyond the texel. 32 bits are left out because shifting a 32-bit value
    // by 32 is undefined.
    if (bitCount < 32 && ((rMask | gMask | bMask | aMask) >> bitCount)) return IMAGE_ERROR_CORRUPT;
    uint32_t format = GFXFMT_UNKNOWN;
    for (const MaskFormat& f : maskFormats)
        if (f.bits == bitCount && f.r == rMask && f.g == gMask && f.b == bMask && f.a == aMask)
            format = f.format;
    if (format == GFXFMT_UNKNOWN) return IMAGE_ERROR_UNKNOWN_FORMAT;
    bool luminance = (pfFlags & PixelFormatLuminance) != 0;
    size_t bytesPerTexel = bitCount / 8;
    size_t rowBytes = width * bytesPerTexel;
    // Counts the whole rows present instead of multiplying up the total: 100 bytes left with
    // 30-byte rows make 3 rows. Rows are taken as tightly packed.
    if (left / rowBytes < height) return IMAGE_ERROR_TRUNCATED;
    pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; y++) {
        const uint8_t* row = body + y * rowBytes;
        for (uint32_t x = 0; x < width; x++) {
            const uint8_t* p = row + x * bytesPerTexel;
            uint32_t t = 0;
            for (size_t i = 0; i < bytesPerTexel; i++)
                t |= uint32_t(p[i]) << (8 * i);
            uint32_t r = Expand(t, rMask, 0), g = Expand(t, gMask, 0), b = Expand(t, bMask, 0);
            // Luminance files store their one value under the red mask, so it is copied to the
            // other two channels to give grey.
            if (luminance) g = b = r;
            uint32_t a = Expand(t, aMask, 255);
            pixels[size_t(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    out->info = ImageInfo{width, height, format, IMAGE_FILE_DDS};
    out->pixels = std::move(pixels);
    return IMAGE_OK;
}
