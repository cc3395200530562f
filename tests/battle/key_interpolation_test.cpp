// Key tracks: copies at and past the ends, blends between, the stepped value, the ease.
#include "battle/key_interpolation.h"

#include <gtest/gtest.h>

namespace {
// Each value gets its own axis, a in x of the first vector and b in y of the second, so mixed-up
// vectors would show in the a.x and b.y checks.
CCameraKey K(float a, float b, float c, float t) {
    return CCameraKey{CkldVector3::Make(a, 0, 0), CkldVector3::Make(0, b, 0), c, t};
}
} // namespace

TEST(KeyInterpolation, SamplesTheTrack) {
    // Spans of unequal length show that the fraction is relative to its span: time 3 gives (3 - 2)
    // / (4 - 2) = 0.5, so a = 15 and b = 30, while c steps to the later key's 3. Time 0 gives -1,
    // so a = 0 - 10 = -10.
    const CCameraKey keys[] = {K(0, 10, 1, 1), K(10, 20, 2, 2), K(20, 40, 3, 4)};
    struct Row {
        const char* what;
        int32_t count;
        float time;
        float a, b, c, t; // t: the out key's time afterwards (99 = left alone)
    } rows[] = {
        {"one key", 1, 3, 0, 10, 1, 1},
        {"past the last", 3, 9, 20, 40, 3, 4},
        {"at the last", 3, 4, 20, 40, 3, 4},
        {"at a middle key", 3, 2, 10, 20, 2, 2},
        {"between", 3, 1.5f, 5, 15, 2, 99},
        {"second span", 3, 3, 15, 30, 3, 99},
        {"before the first extrapolates", 3, 0, -10, 0, 2, 99},
    };
    for (const Row& r : rows) {
        CCameraKey out = K(-1, -1, -1, 99);
        InterpolateKeys(keys, r.count, r.time, &out);
        EXPECT_FLOAT_EQ(out.a.x, r.a) << r.what;
        EXPECT_FLOAT_EQ(out.b.y, r.b) << r.what;
        EXPECT_FLOAT_EQ(out.c, r.c) << r.what;
        EXPECT_FLOAT_EQ(out.t, r.t) << r.what;
    }
}

TEST(KeyInterpolation, EaseBendsOnlyTheFirstVector) {
    CCameraKey9 keys[] = {{CkldVector3::Make(0, 0, 0), CkldVector3::Make(0, 0, 0), 0, 0, 1},
                          {CkldVector3::Make(8, 0, 0), CkldVector3::Make(8, 0, 0), 5, 2, 0}};
    CCameraKey9 out{};
    out.e = 7;
    // Only the earlier key has an ease, so it is the one that governs the span. The out key's own
    // e must keep its 7.
    InterpolateKeys9(keys, 2, 1, &out);
    EXPECT_FLOAT_EQ(out.a.x, 2); // f = 0.5, quadratic: 0.25
    EXPECT_FLOAT_EQ(out.b.x, 4);
    EXPECT_FLOAT_EQ(out.c, 5);
    EXPECT_FLOAT_EQ(out.e, 7);
    // With no ease both helpers agree.
    keys[0].e = 0;
    // The fraction is 0.5 / 2 = 0.25, so a straight blend puts a.x at 2 in both.
    InterpolateKeys9(keys, 2, 0.5f, &out);
    const CCameraKey plain[] = {K(0, 0, 0, 0), K(8, 8, 5, 2)};
    CCameraKey p{};
    InterpolateKeys(plain, 2, 0.5f, &p);
    EXPECT_FLOAT_EQ(out.a.x, p.a.x);
}

TEST(KeyInterpolation, DegenerateTracksStaySafe) {
    // Two keys at one time before the sample: no division by zero.
    const CCameraKey same[] = {K(0, 0, 0, 1), K(4, 4, 9, 1), K(8, 8, 7, 3)};
    CCameraKey out = K(-1, -1, -1, 99);
    InterpolateKeys(same, 3, 0.5f, &out);
    EXPECT_FLOAT_EQ(out.a.x, 4);
    EXPECT_FLOAT_EQ(out.c, 9);
    // With no keys, or a null track, the out key must keep its old values.
    CCameraKey untouched = K(-1, -1, -1, 99);
    InterpolateKeys(same, 0, 1, &untouched);
    InterpolateKeys(nullptr, 3, 1, &untouched);
    InterpolateKeys(same, 3, 1, nullptr);
    EXPECT_FLOAT_EQ(untouched.a.x, -1);
}
