/*
 * Checks how stored settings turn into the values the engine uses: sound volumes, a screen
 * rectangle and a width and height. Each test walks a table of rows, writes the shared record
 * behind GetConfig and compares what the getters return. The record and the window's active flag
 * are global, so the tests that change them put them back.
 */
#include "engine/config.h"
#include "engine/app_window.h"
#include "engine/graphics/quad_geometry.h"

#include <gtest/gtest.h>

namespace {
// Halving truncates toward zero, so -1601 gives -800 and -9999 gives -4999. The floor of -10000 is
// passed through unhalved, since -5000 would be audible. Muting needs both a nonzero RunInactive
// and an inactive window.
TEST(ConfigValuesTest, VolumesHalveUnlessSilentOrMutedWhileInactive) {
    struct Row {
        int32_t setting;
        uint32_t runInactive;
        uint8_t active;
        int32_t expected;
    };
    const Row rows[] = {{-1600, 0, 1, -800},    {-1601, 0, 1, -800}, {0, 0, 1, 0},
                        {-10000, 0, 1, -10000}, {-1600, 0, 0, -800}, {-1600, 1, 0, -10000},
                        {-1600, 1, 1, -800},    {-9999, 0, 1, -4999}};
    for (const Row& r : rows) {
        *GetConfig() = tag_KLDCONFIG{};
        GetConfig()->BgmVolume = r.setting;
        GetConfig()->VoiceVolume = r.setting;
        GetConfig()->RunInactive = r.runInactive;
        AppWindow.SetActive(r.active);
        EXPECT_EQ(GetBgmVolume(), r.expected) << r.setting;
        EXPECT_EQ(GetVoiceVolume(), r.expected) << r.setting;
    }
    AppWindow.SetActive(1);
    *GetConfig() = tag_KLDCONFIG{};
}

TEST(ConfigValuesTest, ResolutionRectByIndex) {
    struct Row {
        uint32_t resolution;
        int32_t right, bottom;
    };
    // Index 3 has no size of its own: left and top are still zeroed, but right and bottom keep the
    // 7 and 9 the caller passed in.
    const Row rows[] = {{0, 640, 480}, {1, 800, 600}, {2, 1024, 768}, {3, 7, 9}};
    for (const Row& r : rows) {
        GetConfig()->Resolution = r.resolution;
        TexelRect rect{5, 5, 7, 9};
        GetResolutionRect(&rect);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, r.right);
        EXPECT_EQ(rect.bottom, r.bottom);
    }
    *GetConfig() = tag_KLDCONFIG{};
}

TEST(ConfigValuesTest, ResolutionSizeByTheLowByte) {
    struct Row {
        uint32_t resolution, width, height;
    };
    // 0x102 has the low byte 2 and so gives 1024 by 768. Unlike the rectangle, an unknown index
    // here falls back to 640 by 480.
    const Row rows[] = {{0, 640, 480},      {1, 800, 600}, {2, 1024, 768},
                        {0x102, 1024, 768}, {3, 640, 480}, {0xFF, 640, 480}};
    for (const Row& r : rows) {
        uint32_t width = 0, height = 0;
        GetResolutionSize(r.resolution, &width, &height);
        EXPECT_EQ(width, r.width) << r.resolution;
        EXPECT_EQ(height, r.height) << r.resolution;
    }
}
} // namespace
