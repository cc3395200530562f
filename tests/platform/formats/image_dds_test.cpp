/*
 * Checks the DDS decoder in two ways: against slow reference formulas over whole value ranges and
 * random blocks, and against small images with known colours. Files are built in memory by the
 * image writers and sometimes patched byte by byte, then decoded and compared texel by texel as
 * 0xAARRGGBB. Another group reads the same DXT file twice, once keeping its blocks and once
 * decoded whole, and requires the same result from colour keying and expansion. The random tests
 * use fixed seeds, and the loops over many texels count mismatches and check the count once, so a
 * failure gives one line instead of thousands.
 */
#include "platform/gfx/gfx.h"
#include "platform/formats/image.h"
#include "tools/writers/image_writer.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// The formulas the decoders follow, worked out the slow way: a channel of n bits scales by
// 255 / (2^n - 1); DXT inner colours are (2a + b) / 3 and (a + 2b) / 3, or (a + b) / 2.
uint32_t Scaled(uint32_t texel, uint32_t mask, uint32_t absent) {
    // A channel the format lacks takes the caller's value, 255 for alpha. The early return also
    // protects the loop below, which would never find a set bit in an empty mask.
    if (!mask) return absent;
    uint32_t shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    // The shifted mask is the channel's largest value, which holds only if its bits are
    // contiguous. The division rounds down: 32 in a 6-bit channel gives 32 * 255 / 63 = 129.
    return ((texel & mask) >> shift) * 255 / (mask >> shift);
}

uint32_t Expand565(uint16_t c) {
    return 0xFF000000u | Scaled(c, 0xF800, 0) << 16 | Scaled(c, 0x7E0, 0) << 8 | Scaled(c, 0x1F, 0);
}

// Weighs the three colour bytes one at a time and sets alpha to opaque. Each division drops its
// remainder: 255 and 0 with weights 2 and 1 over 3 give 170, with 1 and 1 over 2 give 127.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div) {
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
        out |= (((a >> s & 0xFF) * wa + (b >> s & 0xFF) * wb) / div) << s;
    return out;
}

void ReferenceBlock(uint32_t format, const uint8_t* block, uint32_t* texels) {
    // DXT1 is colour data alone; the other two formats put 8 bytes of alpha in front of it.
    const uint8_t* colour = format == GFXFMT_DXT1 ? block : block + 8;
    const uint16_t c0 = uint16_t(colour[0] | colour[1] << 8), c1 = uint16_t(colour[2] | colour[3] << 8);
    uint32_t pal[4] = {Expand565(c0), Expand565(c1)};
    // The end points are compared as raw 16-bit values, and their order picks the palette. Only
    // DXT1 has the three-colour form; DXT3 and DXT5 blend four colours whatever the order.
    if (c0 > c1 || format != GFXFMT_DXT1) {
        pal[2] = Blend(pal[0], pal[1], 2, 1, 3);
        pal[3] = Blend(pal[0], pal[1], 1, 2, 3);
    } else {
        pal[2] = Blend(pal[0], pal[1], 1, 1, 2);
        pal[3] = 0;
    }
    // Sixteen 2-bit indices, texel 0 in the lowest bits. The last byte is widened before its shift
    // so that its top bit doesn't land in the sign of an int.
    const uint32_t bits = uint32_t(colour[4] | colour[5] << 8 | colour[6] << 16 | uint32_t(colour[7]) << 24);
    for (int i = 0; i < 16; ++i) {
        texels[i] = pal[bits >> (2 * i) & 3];
        // DXT1 keeps this alpha from the palette, 0 only for index 3 of the three-colour form. The
        // other formats replace it below.
        uint32_t alpha = texels[i] >> 24;
        // Two texels share a byte, the even one in the low nibble.
        if (format == GFXFMT_DXT3) alpha = (block[i / 2] >> (4 * (i & 1)) & 0xF) * 255 / 15;
        if (format == GFXFMT_DXT5) {
            const uint32_t a0 = block[0], a1 = block[1];
            // The sixteen 3-bit codes take 48 bits, so they are gathered in 64; a code can
            // straddle two bytes, as texel 2's does.
            uint64_t abits = 0;
            for (int k = 0; k < 6; ++k)
                abits |= uint64_t(block[2 + k]) << (8 * k);
            const uint32_t code = abits >> (3 * i) & 7;
            // Codes 0 and 1 are the end points. If a0 > a1 the other six are steps of a seventh,
            // code 2 being (6 * a0 + a1) / 7. Otherwise codes 2 to 5 are steps of a fifth, and 6
            // and 7 stand for 0 and 255; they are tested first because 6 - code would wrap for 7.
            if (code < 2)
                alpha = code ? a1 : a0;
            else if (a0 > a1)
                alpha = ((8 - code) * a0 + (code - 1) * a1) / 7;
            else
                alpha = code == 6 ? 0 : code == 7 ? 255 : ((6 - code) * a0 + (code - 1) * a1) / 5;
        }
        texels[i] = (texels[i] & 0xFFFFFF) | alpha << 24;
    }
}

// Every texel value of the 16-bit formats, and random blocks of each DXT format, decode to the
// formulas' colours.
TEST(ImageDds, TheTablesGiveTheFormulasColours) {
    struct Masked {
        const char* name;
        uint32_t r, g, b, a;
    } formats[] = {{"r5g6b5", 0xF800, 0x7E0, 0x1F, 0},   {"a1r5g5b5", 0x7C00, 0x3E0, 0x1F, 0x8000},
                   {"x1r5g5b5", 0x7C00, 0x3E0, 0x1F, 0}, {"a4r4g4b4", 0xF00, 0xF0, 0xF, 0xF000},
                   {"x4r4g4b4", 0xF00, 0xF0, 0xF, 0},    {"a8l8", 0xFF, 0, 0, 0xFF00}};
    for (const Masked& f : formats) {
        SCOPED_TRACE(f.name);
        // 256 x 256 is 65536 texels, one for each 16-bit value, so a texel's index is also its
        // value.
        ImageBytes file = WriteDdsMasked(256, 256, std::vector<uint32_t>(65536, 0), 16, f.r, f.g, f.b, f.a);
        for (uint32_t v = 0; v < 65536; ++v) {
            // The texels start at byte 128, after the 4-byte magic and the 124-byte header, low
            // byte first. They are written raw so that the file holds the exact values.
            file[128 + 2 * v] = uint8_t(v);
            file[129 + 2 * v] = uint8_t(v >> 8);
        }
        // Only the a8l8 row has no green mask, and that marks it here and in the expected colours.
        if (!f.g) {
            // Luminance and alpha: the pixel format flags 0x20001.
            file[80] = 0x01;
            file[82] = 0x02;
        }
        ImageData img;
        ASSERT_EQ(ImageDecodeDds(file.data(), file.size(), &img), IMAGE_OK);
        uint32_t wrong = 0;
        for (uint32_t v = 0; v < 65536; ++v) {
            const uint32_t r = Scaled(v, f.r, 0);
            // Luminance is read through the red mask and repeated in green and blue. Without an
            // alpha mask the texel is opaque.
            const uint32_t want = Scaled(v, f.a, 255) << 24 | r << 16 | (f.g ? Scaled(v, f.g, 0) : r) << 8 |
                                  (f.g ? Scaled(v, f.b, 0) : r);
            wrong += img.pixels[v] != want ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u);
    }
    srand(7);
    for (uint32_t format : {uint32_t(GFXFMT_DXT1), uint32_t(GFXFMT_DXT3), uint32_t(GFXFMT_DXT5)}) {
        uint32_t wrong = 0;
        for (int n = 0; n < 20000; ++n) {
            uint8_t block[16];
            // Random end points fall in either order, so both DXT1 palettes and both DXT5 alpha
            // ramps get tested. DXT1 uses just the first 8 bytes.
            for (uint8_t& b : block)
                b = uint8_t(rand());
            uint32_t got[16], want[16];
            ImageDecodeDxtBlock(format, block, got);
            ReferenceBlock(format, block, want);
            for (int i = 0; i < 16; ++i)
                wrong += got[i] != want[i] ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u) << "format " << format;
    }
}

// Read for a texture, a DXT file keeps its blocks alone: its texels are decoded only for a colour
// key that one of them holds (inside the image), and then as a whole reading decodes them.
TEST(ImageDds, KeptBlocksAreDecodedOnlyForAKeyTheyHold) {
    const uint32_t key = 0xFF00FF00;
    // In these blocks index 0 is blue. The two below have green as index 1, and texel n has its
    // index at bit 2n, so 1 << 10 turns texel 5 green and 1 << 6 texel 3.
    const ImageBytes blue = Dxt1Block(0x001F, 0x001F, 0);
    // Texel 5 (x 1, y 1) green, the rest blue; and texel 3 (x 3) green.
    const ImageBytes inner = Dxt1Block(0x001F, 0x07E0, 1u << 10), edge = Dxt1Block(0x001F, 0x07E0, 1u << 6);
    // The four blocks are laid out two by two, and keyed is the number of texels the key must hit.
    // In the 7-wide image the green texel of the second block would be at x = 4 + 3 = 7, outside
    // the image, so it must not count.
    struct Row {
        const char* name;
        uint32_t width, height;
        std::vector<ImageBytes> blocks;
        size_t keyed;
    } rows[] = {
        {"no key", 8, 8, {blue, blue, blue, blue}, 0},
        {"a key texel", 8, 8, {blue, blue, blue, inner}, 1},
        {"a key texel beyond the edge", 7, 8, {blue, edge, blue, blue}, 0},
        {"a key texel at the edge", 8, 8, {blue, edge, blue, blue}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ImageBytes blocks;
        for (const ImageBytes& b : r.blocks)
            blocks.insert(blocks.end(), b.begin(), b.end());
        const ImageBytes file = WriteDdsBlocks(r.width, r.height, GFXFMT_DXT1, blocks);
        ImageData kept, whole;
        ASSERT_EQ(ImageDecode(file.data(), file.size(), &kept, IMAGE_KEEP_BLOCKS), IMAGE_OK);
        ASSERT_EQ(ImageDecode(file.data(), file.size(), &whole), IMAGE_OK);
        EXPECT_TRUE(kept.pixels.empty());
        EXPECT_EQ(kept.blocks, blocks);
        EXPECT_EQ(ImageApplyColorKey(&kept, key), r.keyed);
        EXPECT_EQ(ImageApplyColorKey(&whole, key), r.keyed);
        // A key that hits nothing must leave the blocks undecoded.
        EXPECT_EQ(kept.pixels.empty(), r.keyed == 0);
        if (r.keyed) {
            EXPECT_EQ(kept.pixels, whole.pixels);
        }
        // The whole reading has been keyed by now, so expansion must give the plain texels where
        // nothing was keyed and must not undo the key where something was.
        ImageExpandBlocks(&kept);
        EXPECT_EQ(kept.pixels, whole.pixels);
    }
    // Random images of every format keyed with one of their own texels, or with a colour they
    // may lack: the kept blocks key exactly what the whole reading keys.
    srand(11);
    for (uint32_t format : {uint32_t(GFXFMT_DXT1), uint32_t(GFXFMT_DXT3), uint32_t(GFXFMT_DXT5)}) {
        uint32_t differ = 0;
        for (int n = 0; n < 300; ++n) {
            // An 8 x 6 image takes four blocks of 8 or 16 bytes. The lower two reach past the
            // bottom edge, so random texels outside the image are covered too.
            ImageBytes blocks(format == GFXFMT_DXT1 ? 32 : 64);
            for (uint8_t& b : blocks)
                b = uint8_t(rand());
            const ImageBytes file = WriteDdsBlocks(8, 6, format, blocks);
            ImageData kept, whole;
            ASSERT_EQ(ImageDecode(file.data(), file.size(), &kept, IMAGE_KEEP_BLOCKS), IMAGE_OK);
            ASSERT_EQ(ImageDecode(file.data(), file.size(), &whole), IMAGE_OK);
            // Taken before either image is keyed, so odd rounds have at least one texel to hit.
            const uint32_t own = whole.pixels[uint32_t(rand()) % whole.pixels.size()];
            const uint32_t key = n % 2 ? own : uint32_t(rand()) << 16 ^ uint32_t(rand());
            // The counts are compared first, then the texels: a hit on the right number of wrong
            // texels would show only in the second.
            differ += ImageApplyColorKey(&kept, key) != ImageApplyColorKey(&whole, key) ? 1 : 0;
            ImageExpandBlocks(&kept);
            differ += kept.pixels != whole.pixels ? 1 : 0;
        }
        EXPECT_EQ(differ, 0u) << "format " << format;
    }
}
TEST(ImageDds, DxtBlocksDecode) {
    // DXT1, four-colour block: red to blue, texels 0..3 take indices 0, 1, 2, 3.
    ImageBytes four = Dxt1Block(0xF800, 0x001F, 0b11100100);
    // DXT1, three-colour block (c0 <= c1): index 3 is transparent black.
    ImageBytes three = Dxt1Block(0x001F, 0xF800, 0b11100100);
    // DXT3: alpha nibbles 0, 15, 8, ...; colour white.
    ImageBytes dxt3{0xF0, 0x08, 0, 0, 0, 0, 0, 0};
    // Both end points are white, so only the alpha differs between the texels of the DXT3 and DXT5
    // blocks.
    ImageBytes white = Dxt1Block(0xFFFF, 0xFFFF, 0);
    dxt3.insert(dxt3.end(), white.begin(), white.end());
    // DXT5: alpha 255 and 0 end points, texel 0 index 0, texel 1 index 1, texel 2 index 2 (6/7 255 + 1/7 0).
    ImageBytes dxt5{255, 0, 0b10001000, 0, 0, 0, 0, 0};
    dxt5.insert(dxt5.end(), white.begin(), white.end());
    // The inner colours are rounded down: 255 * 2 / 3 = 170 is 0xAA and 255 / 3 = 85 is 0x55. In
    // DXT3 the nibble 8 becomes 8 * 255 / 15 = 136, or 0x88; in DXT5 the code 2 gives 6 * 255 / 7
    // = 218, or 0xDA.
    struct Row {
        const char* name;
        uint32_t format;
        ImageBytes block;
        uint32_t texel[4];
    } rows[] = {
        {"dxt1 four colours", GFXFMT_DXT1, four, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
        {"dxt1 three colours", GFXFMT_DXT1, three, {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}},
        {"dxt3", GFXFMT_DXT3, dxt3, {0x00FFFFFF, 0xFFFFFFFF, 0x88FFFFFF, 0x00FFFFFF}},
        {"dxt5", GFXFMT_DXT5, dxt5, {0xFFFFFFFF, 0x00FFFFFF, 0xDAFFFFFF, 0xFFFFFFFF}},
    };
    for (const Row& r : rows) {
        ImageBytes file = WriteDdsBlocks(4, 4, r.format, r.block);
        ImageData img;
        ASSERT_EQ(ImageDecodeDds(file.data(), file.size(), &img), IMAGE_OK) << r.name;
        EXPECT_EQ(img.info.format, r.format) << r.name;
        // A plain decode keeps the blocks as well as the texels.
        EXPECT_EQ(img.blocks, r.block) << r.name;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(img.pixels[i], r.texel[i]) << r.name << " texel " << i;
    }
}

TEST(ImageDds, PartialBlocksKeepTheImageSize) {
    ImageBytes blocks;
    for (int i = 0; i < 4; i++) {
        ImageBytes b = Dxt1Block(0x07E0, 0x07E0, 0);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    // 5 x 6 rounds up to two blocks each way, hence the four blocks, but only 30 texels come out.
    // The last one, at x 4, y 5, is from the fourth block.
    ImageBytes file = WriteDdsBlocks(5, 6, GFXFMT_DXT1, blocks);
    ImageData img;
    ASSERT_EQ(ImageDecodeDds(file.data(), file.size(), &img), IMAGE_OK);
    EXPECT_EQ(img.pixels.size(), 30u);
    EXPECT_EQ(img.pixels[29], 0xFF00FF00u);
    // Even a partial block must be there in full: one byte short is an error.
    file.pop_back();
    EXPECT_EQ(ImageDecodeDds(file.data(), file.size(), &img), IMAGE_ERROR_TRUNCATED);
}

TEST(ImageDds, UncompressedFormatsByMasks) {
    // The second texel is white with alpha 0, so it shows whether the format stores alpha: those
    // without an alpha mask must return it opaque.
    std::vector<uint32_t> px = {0xFFFF0000, 0x00FFFFFF};
    struct Row {
        const char* name;
        uint32_t bits, r, g, b, a, format;
        uint32_t texel1;
    } rows[] = {
        {"a8r8g8b8", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, GFXFMT_A8R8G8B8, 0x00FFFFFF},
        {"x8r8g8b8", 32, 0xFF0000, 0xFF00, 0xFF, 0, GFXFMT_X8R8G8B8, 0xFFFFFFFF},
        {"r8g8b8", 24, 0xFF0000, 0xFF00, 0xFF, 0, GFXFMT_R8G8B8, 0xFFFFFFFF},
        {"a1r5g5b5", 16, 0x7C00, 0x3E0, 0x1F, 0x8000, GFXFMT_A1R5G5B5, 0x00FFFFFF},
        {"a4r4g4b4", 16, 0xF00, 0xF0, 0xF, 0xF000, GFXFMT_A4R4G4B4, 0x00FFFFFF},
    };
    for (const Row& r : rows) {
        ImageBytes file = WriteDdsMasked(2, 1, px, r.bits, r.r, r.g, r.b, r.a);
        ImageData img;
        ASSERT_EQ(ImageDecodeDds(file.data(), file.size(), &img), IMAGE_OK) << r.name;
        EXPECT_EQ(img.info.format, r.format) << r.name;
        EXPECT_EQ(img.pixels[0], 0xFFFF0000u) << r.name;
        EXPECT_EQ(img.pixels[1], r.texel1) << r.name;
    }
}

TEST(ImageDds, UnknownAndInconsistentHeadersAreRefused) {
    ImageBytes dx10 = WriteDdsBlocks(4, 4, GfxFourCC('D', 'X', '1', '0'), ImageBytes(64, 0));
    ImageBytes oddMasks = WriteDdsMasked(1, 1, {0}, 16, 0x1F0000, 0x7E0, 0x1F, 0); // mask above 16 bits
    ImageBytes zeroWidth = WriteDdsMasked(1, 1, {0}, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // The width's low byte, which turns 1 into 0.
    zeroWidth[16] = 0;
    ImageBytes badSize = WriteDdsMasked(1, 1, {0}, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // The header's size field, which must hold 124.
    badSize[4] = 100;
    struct Row {
        const char* name;
        ImageBytes bytes;
        int result;
    } rows[] = {{"dx10", dx10, IMAGE_ERROR_UNKNOWN_FORMAT},
                {"masks", oddMasks, IMAGE_ERROR_CORRUPT},
                {"zero width", zeroWidth, IMAGE_ERROR_BAD_SIZE},
                {"header size", badSize, IMAGE_ERROR_CORRUPT}};
    for (const Row& r : rows) {
        ImageData img;
        EXPECT_EQ(ImageDecodeDds(r.bytes.data(), r.bytes.size(), &img), r.result) << r.name;
        // A refused file must leave no texels behind, whichever check turned it down.
        EXPECT_TRUE(img.pixels.empty()) << r.name;
    }
}
} // namespace
