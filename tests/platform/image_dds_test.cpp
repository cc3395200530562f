/*
 * Feeds small DDS files, built in memory, to ImageDecodeDds and compares the result code, the
 * detected format and the 32-bit ARGB pixels with literal values. WriteDdsBlocks supplies files of
 * compressed blocks and WriteDdsMasked files whose texels are laid out by channel masks; bad
 * headers come from the same writers, by odd arguments or by patching a byte afterwards. The tests
 * share no state and can run in any order.
 */
#include "platform/gfx.h"
#include "platform/image.h"
#include "tools/writers/image_writer.h"

#include <gtest/gtest.h>

namespace {
TEST(ImageDds, DxtBlocksDecode) {
    // DXT1, four-colour block: red to blue, texels 0..3 take indices 0, 1, 2, 3.
    ImageBytes four = Dxt1Block(0xF800, 0x001F, 0b11100100);
    // DXT1, three-colour block (c0 <= c1): index 3 is transparent black.
    ImageBytes three = Dxt1Block(0x001F, 0xF800, 0b11100100);
    // DXT3: alpha nibbles 0, 15, 8, ...; colour white.
    ImageBytes dxt3{0xF0, 0x08, 0, 0, 0, 0, 0, 0};
    // Equal end points with index 0 everywhere give plain white in either DXT1 colour mode, so
    // differences between the DXT3 and DXT5 texels come from the alpha half alone. That half is
    // the first 8 bytes of the block, which is why the colour bytes are appended.
    ImageBytes white = Dxt1Block(0xFFFF, 0xFFFF, 0);
    dxt3.insert(dxt3.end(), white.begin(), white.end());
    // DXT5: alpha 255 and 0 end points, texel 0 index 0, texel 1 index 1, texel 2 index 2 (6/7 255 + 1/7 0).
    ImageBytes dxt5{255, 0, 0b10001000, 0, 0, 0, 0, 0};
    dxt5.insert(dxt5.end(), white.begin(), white.end());
    // Expected texels show the rounding: the three-colour midpoint of 255 and 0 is 0x7F, and the
    // DXT5 step 6 * 255 / 7 = 218.6 becomes 0xDA, both cut down. DXT3 nibble 8 is repeated to
    // 0x88, and the low nibble of a byte belongs to the earlier texel.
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
        // Must stop the test on failure, because the loop below indexes pixels without checking
        // its size.
        ASSERT_EQ(ImageDecodeDds(file.data(), file.size(), &img), IMAGE_OK) << r.name;
        EXPECT_EQ(img.info.format, r.format) << r.name;
        // The compressed data has to survive decoding byte for byte, next to the expanded pixels.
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
    // 5 x 6 texels round up to 2 x 2 blocks, so four blocks are needed, yet only 5 * 6 = 30 pixels
    // may come out. Pixel 29 is column 4, row 5, which lies in the last block.
    ImageBytes file = WriteDdsBlocks(5, 6, GFXFMT_DXT1, blocks);
    ImageData img;
    ASSERT_EQ(ImageDecodeDds(file.data(), file.size(), &img), IMAGE_OK);
    EXPECT_EQ(img.pixels.size(), 30u);
    EXPECT_EQ(img.pixels[29], 0xFF00FF00u);
    // The byte removed holds the indices of row 7, outside the 6-row image. The file still counts
    // as truncated, since whole blocks are required.
    file.pop_back();
    EXPECT_EQ(ImageDecodeDds(file.data(), file.size(), &img), IMAGE_ERROR_TRUNCATED);
}

// The second texel is white with alpha 0, which tells the formats apart: with an alpha mask it
// stays 0x00FFFFFF, and with a zero alpha mask it must read as opaque. Full 4- and 5-bit channels
// must widen to 255, not to 240 or 248.
TEST(ImageDds, UncompressedFormatsByMasks) {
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
    // 64 bytes are more than one 4 x 4 DXT block takes, so the refusal is due to the
    // four-character code and not to a lack of data.
    ImageBytes dx10 = WriteDdsBlocks(4, 4, GfxFourCC('D', 'X', '1', '0'), ImageBytes(64, 0));
    ImageBytes oddMasks = WriteDdsMasked(1, 1, {0}, 16, 0x1F0000, 0x7E0, 0x1F, 0); // mask above 16 bits
    ImageBytes zeroWidth = WriteDdsMasked(1, 1, {0}, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // Width is a little-endian field at byte 16; it was 1, so clearing the low byte makes it 0.
    zeroWidth[16] = 0;
    ImageBytes badSize = WriteDdsMasked(1, 1, {0}, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // The header size field starts at byte 4, and the DDS format fixes it at 124.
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
        EXPECT_TRUE(img.pixels.empty()) << r.name;
    }
}
} // namespace
