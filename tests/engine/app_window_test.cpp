/*
 * Checks window placement against a table: a windowed client area grows by its frame and is
 * centred, while full screen fills from the origin.
 */
#include "engine/app_window.h"

#include <gtest/gtest.h>

namespace {
TEST(WindowPlacementTest, CentresTheOuterRectangleWithSignedHalves) {
    const WindowFrameMetrics m{3, 3, 19};
    struct Row {
        int cw, ch;
        bool windowed;
        int sw, sh;
        WindowPlacement expected;
    };
    // First row: 640 + 2 * 3 = 646 wide, 480 + 2 * 3 + 19 = 505 high, x = (1920 - 646) / 2 = 637.
    // Halves round towards zero, so (768 - 793) / 2 is -12, where a shift would give -13.
    const Row rows[] = {
        {640, 480, true, 1920, 1080, {637, 287, 646, 505}},
        {1024, 768, true, 1024, 768, {-3, -12, 1030, 793}}, // larger than the screen: negative halves
        {801, 601, true, 1600, 1200, {396, 287, 807, 626}},
        {800, 600, false, 1920, 1080, {0, 0, 800, 600}},
    };
    for (const Row& r : rows) {
        WindowPlacement p = ComputeWindowPlacement(r.cw, r.ch, r.windowed, r.sw, r.sh, m);
        EXPECT_EQ(p.x, r.expected.x) << r.cw;
        EXPECT_EQ(p.y, r.expected.y) << r.cw;
        EXPECT_EQ(p.width, r.expected.width) << r.cw;
        EXPECT_EQ(p.height, r.expected.height) << r.cw;
    }
}
} // namespace
