// Placeholder pictures: their name in the built-in font over a colour of their own.
#include "tools/sample_content/placeholder_art.h"
#include "platform/formats/image.h"

#include <gtest/gtest.h>

namespace {
TEST(PlaceholderArt, PicturesShowTheirNameOverTheirOwnColour) {
    const std::vector<uint8_t> a = RenderLabel(256, 64, "Effect\\A.dds");
    const std::vector<uint8_t> b = RenderLabel(256, 64, "Effect\\B.dds");
    EXPECT_NE(a, b);
    EXPECT_NE(LabelBackground("Effect\\A.dds"), LabelBackground("Effect\\B.dds"));
    for (const char* name : {"Texture\\Title\\Message_01.dds", "x", "Effect\\Efc_aura_01.dds"})
        EXPECT_NE(LabelBackground(name), 0xFF00FF00u) << name; // never the colour key
    // Text too long for one line wraps: the last lines still carry ink inside the border.
    const std::vector<uint8_t> small = RenderLabel(64, 64, "Texture\\Battle\\Console_01.dds");
    int inkBelowMiddle = 0;
    for (uint32_t y = 32; y < 62; ++y)
        for (uint32_t x = 2; x < 62; ++x)
            inkBelowMiddle += small[y * 64 + x];
    EXPECT_GT(inkBelowMiddle, 0);
    ImageData image;
    const std::vector<uint8_t> dds = LabelDds(64, 32, "Effect\\A.dds");
    ASSERT_EQ(ImageDecode(dds.data(), dds.size(), &image), 1);
    EXPECT_EQ(image.pixels[0], LabelInk(LabelBackground("Effect\\A.dds"))); // the border
}

} // namespace
