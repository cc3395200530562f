/*
 * Builds BMP, TGA, PNG and DDS files byte by byte, without an image library. The texel writers
 * take ARGB words, top row first, and rearrange channels and rows to suit the format; they read or
 * expect width times height words. Numbers go out little-endian except in PNG, which is big-endian
 * and gets its compression and CRCs from zlib. Both DDS writers share one header builder and
 * differ in what they append to it.
 */
#include "tools/writers/image_writer.h"
#include "platform/formats/byte_order.h"

#include <zlib.h>

namespace {
void Put16(ImageBytes& out, uint32_t v) {
    AppendLe16(&out, uint16_t(v));
}
void Put32(ImageBytes& out, uint32_t v) {
    AppendLe32(&out, v);
}
void PutBe32(ImageBytes& out, uint32_t v) {
    AppendBe32(&out, v);
}

void PngChunk(ImageBytes& out, const char* type, const ImageBytes& data) {
    PutBe32(out, uint32_t(data.size()));
    // Taken after the length, because the CRC covers the type and data but not the length. An
    // empty chunk such as IEND still gets a CRC over its four type bytes.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    PutBe32(out, uint32_t(crc));
}

// Gives 128 bytes: the four-byte magic and a header of 124. Callers pass either masks with a bit
// count or a fourCC, and zero for the rest.
ImageBytes DdsHeader(uint32_t width, uint32_t height, uint32_t pfFlags, uint32_t fourCC, uint32_t bits,
                     uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    ImageBytes out;
    Put32(out, 0x20534444); // "DDS "
    Put32(out, 124);
    Put32(out, 0x1007); // caps, height, width, pixel format
    Put32(out, height);
    Put32(out, width);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 1);
    for (int i = 0; i < 11; i++)
        Put32(out, 0);
    Put32(out, 32);
    Put32(out, pfFlags);
    Put32(out, fourCC);
    Put32(out, bits);
    Put32(out, r);
    Put32(out, g);
    Put32(out, b);
    Put32(out, a);
    Put32(out, 0x1000);
    for (int i = 0; i < 4; i++)
        Put32(out, 0);
    return out;
}
} // namespace

ImageBytes WriteBmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    uint32_t rowBytes = (width * 3 + 3) & ~3u;
    ImageBytes out{'B', 'M'};
    Put32(out, 54 + rowBytes * height);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, rowBytes * height);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // A positive height in the header means the bottom row comes first. Testing before the
    // decrement lets the unsigned counter reach row 0 and stop, and skips the loop for a height of
    // 0.
    for (uint32_t y = height; y-- > 0;) {
        for (uint32_t x = 0; x < width; x++) {
            uint32_t p = argb[y * width + x];
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
        }
        for (uint32_t i = width * 3; i < rowBytes; i++)
            out.push_back(0);
    }
    return out;
}

ImageBytes WriteTga32(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    ImageBytes out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, width);
    Put16(out, height);
    out.push_back(32);
    out.push_back(0x28); // top-left origin, 8 alpha bits
    // Written little-endian, an ARGB word becomes blue, green, red, alpha, the order TGA stores.
    for (uint32_t p : argb)
        Put32(out, p);
    return out;
}

ImageBytes WritePng32(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    ImageBytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ImageBytes ihdr;
    PutBe32(ihdr, width);
    PutBe32(ihdr, height);
    // Bit depth 8 and colour type 6, which is RGBA; the zeros are the standard compression and
    // filter methods and no interlace.
    ImageBytes rest{8, 6, 0, 0, 0};
    ihdr.insert(ihdr.end(), rest.begin(), rest.end());
    PngChunk(out, "IHDR", ihdr);
    ImageBytes raw;
    for (uint32_t y = 0; y < height; y++) {
        // Each row begins with its filter type, 0 for unfiltered, so a row takes 1 + 4 * width
        // bytes.
        raw.push_back(0);
        for (uint32_t x = 0; x < width; x++) {
            uint32_t p = argb[y * width + x];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
            raw.push_back(uint8_t(p >> 24));
        }
    }
    // The bound is the worst case for the buffer; compress replaces packedSize with the real
    // length, and the resize trims the rest.
    uLongf packedSize = compressBound(uLong(raw.size()));
    ImageBytes packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out;
}

ImageBytes WriteDdsMasked(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb,
                          uint32_t bitCount, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    ImageBytes out = DdsHeader(width, height, 0x40 | (a ? 0x1 : 0), 0, bitCount, r, g, b, a);
    auto pack = [](uint32_t channel, uint32_t mask) {
        // A zero mask has to leave early, as the loop below would find no set bit to stop at.
        if (!mask) return 0u;
        int shift = 0;
        while (!(mask >> shift & 1))
            shift++;
        uint32_t max = mask >> shift;
        // Scales 0-255 to the mask's range, with 127 added to round to nearest. For mask 0xF800
        // the shift is 11 and max is 31, so channel 128 becomes 4095 / 255 = 16 and lands as
        // 0x8000. The mask's bits must be contiguous.
        return ((channel * max + 127) / 255) << shift;
    };
    for (uint32_t p : argb) {
        uint32_t t = pack(p >> 16 & 0xFF, r) | pack(p >> 8 & 0xFF, g) | pack(p & 0xFF, b) | pack(p >> 24, a);
        uint8_t bytes[4];
        PutLe32(bytes, t);
        // The low bytes come first, so 16 bits per texel keep the first two. bitCount must be a
        // multiple of 8 and at most 32.
        out.insert(out.end(), bytes, bytes + bitCount / 8);
    }
    return out;
}

ImageBytes WriteDdsBlocks(uint32_t width, uint32_t height, uint32_t fourCC, const ImageBytes& blocks) {
    // The fourCC names the format, so bit count and masks stay zero. The blocks are appended
    // unchecked and must already fit the width and height.
    ImageBytes out = DdsHeader(width, height, 0x4, fourCC, 0, 0, 0, 0, 0);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// One 8-byte block of 4 by 4 texels: two 5:6:5 colours, then two index bits per texel from the
// lowest bits up. With c0 greater than c1 the block has four colours, otherwise three and
// transparent black.
ImageBytes Dxt1Block(uint16_t c0, uint16_t c1, uint32_t indices) {
    ImageBytes out;
    Put16(out, c0);
    Put16(out, c1);
    Put32(out, indices);
    return out;
}
