// DDS files: the 128-byte header read field by field, then level 0 as DXT1/3/5 blocks (kept as
// they are, decoded by image_dxt.cpp unless the caller keeps the blocks alone) or as
// uncompressed texels described by bit masks, scaled through each channel's table.
#include "platform/formats/byte_order.h"
#include "platform/gfx/gfx.h"
#include "platform/formats/image_internal.h"

#include <cstring>

namespace {
// The 4-byte magic and the 124-byte header after it; level 0 starts right behind them.
constexpr size_t HeaderSize = 128;
constexpr uint32_t PixelFormatAlphaPixels = 0x1, PixelFormatAlpha = 0x2, PixelFormatFourCC = 0x4,
                   PixelFormatRgb = 0x40, PixelFormatLuminance = 0x20000;

struct MaskFormat {
    // A row matches only when the bit count and all four masks are equal; a mask of 0 means the
    // file has no such channel.
    uint32_t bits, r, g, b, a, format;
};
// L8 and A8L8 hold their grey in the red mask, which is why the decoder copies red to green and
// blue for luminance files. No two rows share the same bits and masks, so the order of the rows
// does not matter.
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

// A channel of a texel format: where its bits lie and what each of their values scales to
// in 0..255 (v x 255 / max). Every channel of the formats above has at most 8 bits; a
// channel the format lacks reads as `absent`.
struct Channel {
    uint32_t mask = 0, shift = 0;
    uint8_t scaled[256] = {};

    Channel(uint32_t m, uint8_t absent) : mask(m) {
        // With a zero mask Of always looks up entry 0, so that one entry answers for every texel.
        // The return also keeps __builtin_ctz away from 0, for which its result is undefined.
        if (!mask) {
            scaled[0] = absent;
            return;
        }
        // For the mask 0x7E0 the shift is 5 and max is 63, so a field of 32 scales to 32 x 255 /
        // 63 = 129 and a full field of 63 to 255.
        shift = uint32_t(__builtin_ctz(mask));
        const uint32_t max = mask >> shift;
        for (uint32_t v = 0; v <= max && v < 256; ++v)
            scaled[v] = uint8_t(v * 255 / max);
    }
    uint32_t Of(uint32_t texel) const { return scaled[(texel & mask) >> shift]; }
};

// The rows of texels of `bytesPerTexel` bytes as ARGB words.
void DecodeMasked(const uint8_t* body, uint32_t width, uint32_t height, size_t bytesPerTexel, uint32_t format,
                  uint32_t rMask, uint32_t gMask, uint32_t bMask, uint32_t aMask, bool luminance,
                  uint32_t* pixels) {
    // Rows are taken as tightly packed, with no padding between them, so the whole image is one
    // run of texels.
    const size_t count = size_t(width) * height;
    // The formats that are ARGB words already, but for an alpha the file may lack.
    if (format == GFXFMT_A8R8G8B8 || format == GFXFMT_X8R8G8B8) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        memcpy(pixels, body, count * 4);
#else
        for (size_t i = 0; i < count; i++)
            pixels[i] = GetLe32(body + i * 4);
#endif
        // The top byte of an X8 texel carries no alpha, so it is overwritten to make every texel
        // opaque.
        if (format == GFXFMT_X8R8G8B8)
            for (size_t i = 0; i < count; i++)
                pixels[i] |= 0xFF000000u;
        return;
    }
    // Missing colours read as 0 and missing alpha as 255: an A8 file becomes black with its own
    // alpha, an R5G6B5 file fully opaque.
    const Channel r(rMask, 0), g(gMask, 0), b(bMask, 0), a(aMask, 255);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = body + i * bytesPerTexel;
        // The texel is put together with its lowest byte first, whatever the host's byte order.
        // The R8G8B8 bytes 11 22 33 (hex) become 0x332211, so red is 0x33.
        uint32_t t = 0;
        for (size_t k = 0; k < bytesPerTexel; k++)
            t |= uint32_t(p[k]) << (8 * k);
        const uint32_t red = r.Of(t);
        const uint32_t green = luminance ? red : g.Of(t), blue = luminance ? red : b.Of(t);
        pixels[i] = a.Of(t) << 24 | red << 16 | green << 8 | blue;
    }
}
} // namespace

int ImageDecodeDds(const uint8_t* data, size_t size, ImageData* out, uint32_t flags) {
    *out = ImageData{};
    if (!data || size < 4) return IMAGE_ERROR_TRUNCATED;
    // Checked before the full header length, so a short file of another kind is reported as
    // unknown and not as truncated.
    if (GetLe32(data) != GfxFourCC('D', 'D', 'S', ' ')) return IMAGE_ERROR_UNKNOWN_FORMAT;
    if (size < HeaderSize) return IMAGE_ERROR_TRUNCATED;
    // The header and the pixel format inside it each state their own size, 124 and 32; other
    // values mean the fields below cannot be relied on.
    if (GetLe32(data + 4) != 124 || GetLe32(data + 76) != 32) return IMAGE_ERROR_CORRUPT;
    uint32_t height = GetLe32(data + 12), width = GetLe32(data + 16);
    // This bound also keeps the later arithmetic small: 8192 x 8192 texels of 4 bytes are
    // 268435456 bytes, which fits 32 bits. The refusal of zero keeps rowBytes from being 0 where
    // it divides.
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
        // Partial blocks at the right and bottom edges are stored whole, so the counts round up: a
        // 5 x 5 image has 2 x 2 blocks, 32 bytes in DXT1.
        size_t bw = (width + 3) / 4, bh = (height + 3) / 4;
        size_t need = bw * bh * blockBytes;
        if (left < need) return IMAGE_ERROR_TRUNCATED;
        // Only level 0 is copied; whatever follows it in the file, such as smaller levels, is
        // ignored.
        out->blocks.assign(body, body + need);
        out->info = ImageInfo{width, height, fourCC, IMAGE_FILE_DDS};
        if (!(flags & IMAGE_KEEP_BLOCKS)) ImageExpandBlocks(out);
        return IMAGE_OK;
    }

    if (!(pfFlags & (PixelFormatRgb | PixelFormatLuminance | PixelFormatAlpha)))
        return IMAGE_ERROR_UNKNOWN_FORMAT;
    // Without an alpha flag the alpha mask does not count. Clearing it lets a 32-bit file with a
    // leftover 0xFF000000 mask match the X8 row and come out opaque.
    if (!(pfFlags & (PixelFormatAlphaPixels | PixelFormatAlpha))) aMask = 0;
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return IMAGE_ERROR_UNKNOWN_FORMAT;
    if ((rMask | gMask | bMask | aMask) == 0) return IMAGE_ERROR_CORRUPT;
    // No mask may reach beyond the texel's own bits. The test for less than 32 comes first because
    // shifting a 32-bit value by 32 is undefined.
    if (bitCount < 32 && ((rMask | gMask | bMask | aMask) >> bitCount)) return IMAGE_ERROR_CORRUPT;
    uint32_t format = GFXFMT_UNKNOWN;
    for (const MaskFormat& f : maskFormats)
        if (f.bits == bitCount && f.r == rMask && f.g == gMask && f.b == bMask && f.a == aMask)
            format = f.format;
    if (format == GFXFMT_UNKNOWN) return IMAGE_ERROR_UNKNOWN_FORMAT;
    bool luminance = (pfFlags & PixelFormatLuminance) != 0;
    size_t bytesPerTexel = bitCount / 8;
    size_t rowBytes = width * bytesPerTexel;
    // Counts the whole rows present by division; bytes after the last row are allowed.
    if (left / rowBytes < height) return IMAGE_ERROR_TRUNCATED;
    pixels.resize(size_t(width) * height);
    DecodeMasked(body, width, height, bytesPerTexel, format, rMask, gMask, bMask, aMask, luminance,
                 pixels.data());
    out->info = ImageInfo{width, height, format, IMAGE_FILE_DDS};
    out->pixels = std::move(pixels);
    return IMAGE_OK;
}
