// The sample pictures' DXT encoder against the game's own DDS reader.
#include "tools/sample_content/dxt_encoder.h"
#include "platform/formats/image.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Colours a 565 texel holds exactly (as the decoder gives them back).
uint32_t Exact(uint32_t argb) {
    return (argb & 0xFF000000u) | (From565(To565(argb)) & 0xFFFFFF);
}

TEST(DxtEncoder, PicturesOfOneOrTwoColoursABlockComeBackExactly) {
    struct Row {
        const char* what;
        std::vector<uint32_t> colours; // texel i takes colours[pattern(i) % size]
        uint32_t fourCC;
    };
    const Row rows[] = {
        {"one colour", {0xFF4080C0}, 0x31545844u},
        {"black", {0xFF000000}, 0x31545844u},
        {"white text on a dark box", {0xFF203048, 0xFFFFFFFF}, 0x31545844u},
        {"colours in the wrong end order", {0xFFFFFFFF, 0xFF203048}, 0x31545844u},
        {"outlined text on a clear ground", {0x00000000, 0xFF000000, 0xFFFFFFFF}, 0x35545844u},
        {"a partly clear window", {0xC0182838, 0xFFC8D8F0}, 0x35545844u},
    };
    for (const Row& row : rows) {
        const uint32_t w = 16, h = 8;
        std::vector<uint32_t> px(w * h);
        // Stripes three texels wide, two high: blocks hold one colour or several.
        for (uint32_t i = 0; i < px.size(); ++i)
            px[i] = Exact(row.colours[((i % w) / 3 + (i / w) / 2) % row.colours.size()]);
        const std::vector<uint8_t> dds = EncodeDxtDds(w, h, px);
        ASSERT_GE(dds.size(), 88u) << row.what;
        EXPECT_EQ(uint32_t(dds[84] | dds[85] << 8 | dds[86] << 16 | uint32_t(dds[87]) << 24), row.fourCC)
            << row.what;
        ImageData image;
        ASSERT_EQ(ImageDecode(dds.data(), dds.size(), &image), IMAGE_OK) << row.what;
        ASSERT_EQ(image.pixels.size(), px.size()) << row.what;
        for (size_t i = 0; i < px.size(); ++i) {
            const bool clear = px[i] >> 24 == 0;
            EXPECT_EQ(image.pixels[i] >> 24, px[i] >> 24) << row.what << " texel " << i;
            if (!clear) {
                EXPECT_EQ(image.pixels[i], px[i]) << row.what << " texel " << i;
            }
        }
    }
}

TEST(DxtEncoder, ThreeColoursInABlockTakeTheNearestOfItsFour) {
    // Dark, mid grey and white in one block: the grey lands on an interpolated colour.
    std::vector<uint32_t> px(16);
    for (uint32_t i = 0; i < 16; ++i)
        px[i] = i < 6 ? 0xFF000000u : i < 11 ? 0xFF555555u : 0xFFFFFFFFu;
    const std::vector<uint8_t> dds = EncodeDxtDds(4, 4, px);
    ImageData image;
    ASSERT_EQ(ImageDecode(dds.data(), dds.size(), &image), IMAGE_OK);
    for (uint32_t i = 0; i < 16; ++i)
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(image.pixels[i] >> shift & 0xFF), int(px[i] >> shift & 0xFF), 4) << "texel " << i;
}
} // namespace
