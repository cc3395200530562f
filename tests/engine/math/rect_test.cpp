/*
 * Checks how the rectangle stores its edges, copies them and combines them. Addition and
 * subtraction work edge by edge, while a factor resizes the rectangle about its centre.
 */
#include "engine/math/rect.h"

#include <gtest/gtest.h>

namespace {
void ExpectRect(const CRect& got, float l, float t, float r, float b) {
    EXPECT_FLOAT_EQ(got.left, l);
    EXPECT_FLOAT_EQ(got.top, t);
    EXPECT_FLOAT_EQ(got.right, r);
    EXPECT_FLOAT_EQ(got.bottom, b);
}

TEST(RectTest, SetTakesLeftRightTopBottom) {
    CRect r;
    ExpectRect(r, 0, 0, 0, 0);
    r.Set(1, 2, 3, 4);
    ExpectRect(r, 1, 3, 2, 4);
    CRect copy;
    copy.Assign(r);
    ExpectRect(copy, 1, 3, 2, 4);
}

TEST(RectTest, ArithmeticTable) {
    // Make takes left, top, right, bottom, unlike Set. The centre of a is (20, 40) with half sizes
    // 10 and 20, so factor 2 gives 0 to 40 and 0 to 80.
    CRect a = CRect::Make(10, 20, 30, 60), b = CRect::Make(1, 2, 3, 4);
    struct Row {
        const char* name;
        CRect got;
        float l, t, r, b;
    } rows[] = {
        {"sum", a + b, 11, 22, 33, 64},         {"difference", a - b, 9, 18, 27, 56},
        {"factor 1", a * 1.0f, 10, 20, 30, 60}, {"factor 0", a * 0.0f, 20, 40, 20, 40},
        {"factor 2", a * 2.0f, 0, 0, 40, 80},   {"factor -1 flips", a * -1.0f, 30, 60, 10, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ExpectRect(r.got, r.l, r.t, r.r, r.b);
    }
}
} // namespace
