/*
 * Runs one 3 x 2 sample through the BMP, PNG, TGA and DDS writers and back through ImageDecode,
 * which has to recognise the kind from the bytes alone. Further tests apply a colour key to
 * decoded pixels, feed in damaged files and move the limit on decoded pixels. That limit outlives
 * a call, so the test that changes it sets it again before it ends; the constant sample is the
 * only other thing shared.
 */
#include "platform/gfx.h"
#include "platform/image.h"
#include "tools/writers/image_writer.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// 3 x 2: red, pure green, blue / half-transparent white, black, near-green.
const std::vector<uint32_t> sample = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF000000, 0xFF01FF00};

TEST(ImageDecode, EachFileKindGivesItsSizeAndPixels) {
    struct Row {
        const char* name;
        ImageBytes bytes;
        uint32_t fileType;
        bool keepsAlpha;
    } rows[] = {
        {"bmp", WriteBmp24(3, 2, sample), IMAGE_FILE_BMP, false},
        {"png", WritePng32(3, 2, sample), IMAGE_FILE_PNG, true},
        {"tga", WriteTga32(3, 2, sample), IMAGE_FILE_TGA, true},
        {"dds", WriteDdsMasked(3, 2, sample, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), IMAGE_FILE_DDS, true},
    };
    for (const Row& r : rows) {
        ImageData img;
        ASSERT_EQ(ImageDecode(r.bytes.data(), r.bytes.size(), &img), IMAGE_OK) << r.name;
        EXPECT_EQ(img.info.width, 3u) << r.name;
        EXPECT_EQ(img.info.height, 2u) << r.name;
        EXPECT_EQ(img.info.fileType, r.fileType) << r.name;
        // Guards the indexing below, which reads six pixels.
        ASSERT_EQ(img.pixels.size(), 6u) << r.name;
        for (size_t i = 0; i < 6; i++) {
            // The 24-bit BMP has no room for alpha, so 0x80FFFFFF is expected back as 0xFFFFFFFF.
            // Comparing by index also pins the row order: pixel 3 starts the second row whichever
            // way the format stores its rows.
            uint32_t want = r.keepsAlpha ? sample[i] : (sample[i] | 0xFF000000u);
            EXPECT_EQ(img.pixels[i], want) << r.name << " texel " << i;
        }
    }
}

TEST(ImageDecode, ColorKeyClearsOnlyOpaquePureGreen) {
    ImageBytes png = WritePng32(3, 2, sample);
    ImageData img;
    ASSERT_EQ(ImageDecode(png.data(), png.size(), &img), IMAGE_OK);
    // The return value is the number of pixels cleared. The match is exact: 0xFF01FF00 differs
    // from the key by one step of red and is kept, while the matching pixel becomes 0 in colour as
    // well as alpha.
    EXPECT_EQ(ImageApplyColorKey(&img, 0xFF00FF00), 1u);
    EXPECT_EQ(img.pixels[1], 0u);
    EXPECT_EQ(img.pixels[5], 0xFF01FF00u);
    // A 16-bit source expands its five and six bits fully, so its green is the key too.
    ImageBytes dds = WriteDdsMasked(3, 2, sample, 16, 0xF800, 0x7E0, 0x1F, 0);
    // Decoding into the same ImageData has to replace the keyed pixels of the PNG, where pixel 1
    // was 0.
    ASSERT_EQ(ImageDecode(dds.data(), dds.size(), &img), IMAGE_OK);
    EXPECT_EQ(img.info.format, uint32_t(GFXFMT_R5G6B5));
    EXPECT_EQ(img.pixels[1], 0xFF00FF00u);
}

TEST(ImageDecode, BadInputFailsWithAClearResult) {
    ImageBytes png = WritePng32(3, 2, sample);
    ImageBytes bmp = WriteBmp24(3, 2, sample);
    ImageBytes dds = WriteDdsMasked(3, 2, sample, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    // The file holds a single texel, so the expected IMAGE_ERROR_BAD_SIZE also requires the
    // dimensions to be judged before the data length; otherwise the result would be
    // IMAGE_ERROR_TRUNCATED.
    ImageBytes huge = WriteDdsMasked(1, 1, {0}, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    huge[12] = 0xFF, huge[13] = 0xFF, huge[14] = 0xFF, huge[15] = 0x7F; // height 2^31 - 1
    ImageBytes hugePng = png;
    // PNG stores the width big-endian from byte 16, so this is the top byte. The chunk's checksum
    // no longer matches either, and the decoder may stop at whichever it meets first.
    hugePng[16] = 0x10; // width 2^28 in the header
    // The cuts fall at different depths: 40 bytes of PNG include the whole 33-byte signature and
    // header chunk, 20 bytes of BMP end inside the info header, and 60 bytes of DDS end inside its
    // 128-byte header.
    struct Row {
        const char* name;
        ImageBytes bytes;
        int result;
    } rows[] = {
        {"empty", {}, IMAGE_ERROR_EMPTY},
        {"garbage", ImageBytes(40, 0x5A), IMAGE_ERROR_UNKNOWN_FORMAT},
        {"short garbage", ImageBytes(5, 1), IMAGE_ERROR_UNKNOWN_FORMAT},
        {"png cut", ImageBytes(png.begin(), png.begin() + 40), IMAGE_ERROR_CORRUPT},
        {"png absurd size", hugePng, IMAGE_ERROR_CORRUPT},
        {"bmp cut", ImageBytes(bmp.begin(), bmp.begin() + 20), IMAGE_ERROR_CORRUPT},
        {"dds cut header", ImageBytes(dds.begin(), dds.begin() + 60), IMAGE_ERROR_TRUNCATED},
        {"dds cut texels", ImageBytes(dds.begin(), dds.end() - 1), IMAGE_ERROR_TRUNCATED},
        {"dds absurd size", huge, IMAGE_ERROR_BAD_SIZE},
    };
    for (const Row& r : rows) {
        ImageData img;
        int got = ImageDecode(r.bytes.data(), r.bytes.size(), &img);
        // A PNG or BMP whose data ends early may be refused by its header or its body.
        if (r.result == IMAGE_ERROR_CORRUPT)
            EXPECT_TRUE(got == IMAGE_ERROR_CORRUPT || got == IMAGE_ERROR_BAD_SIZE) << r.name << ": " << got;
        else
            EXPECT_EQ(got, r.result) << r.name;
        // A fresh ImageData is used for each row, so this shows that a failed decode leaves no
        // partial pixels behind.
        EXPECT_TRUE(img.pixels.empty()) << r.name;
        EXPECT_STRNE(ImageResultText(got), "ok") << r.name;
    }
}
} // namespace

TEST(ImageDecode, CompressedFilesAboveThePixelLimitAreRefused) {
    std::vector<uint32_t> argb(16 * 16, 0xFF112233);
    ImageBytes png = WritePng32(16, 16, argb);
    ImageData img;
    // The limit is inclusive: 16 * 16 = 256 pixels are refused at 255 and accepted at 256.
    ImageSetMaxDecodedPixels(255);
    EXPECT_EQ(ImageDecode(png.data(), png.size(), &img), IMAGE_ERROR_BAD_SIZE);
    EXPECT_TRUE(img.pixels.empty());
    ImageSetMaxDecodedPixels(256);
    EXPECT_EQ(ImageDecode(png.data(), png.size(), &img), IMAGE_OK);
    // The limit is process-wide, so leaving it at 256 would affect later tests. The checks above
    // are EXPECT and not ASSERT, so this line is reached even when one fails.
    ImageSetMaxDecodedPixels(uint64_t(IMAGE_MAX_SIDE) * IMAGE_MAX_SIDE);
}
