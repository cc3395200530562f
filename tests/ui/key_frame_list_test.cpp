/*
 * Checks how a key frame track turns a time into a value: it wraps the time if the track loops,
 * finds the keys around it, shapes the fraction by the earlier key's ease and passes both values
 * to an interpolator. Tracks are built by appending keys, then evaluated with the default
 * interpolator or a given one. The answer is the interpolator's, or 0 when nothing could be
 * written. The last tests cover the interpolators and the line and rectangle arithmetic directly.
 */
#include "ui/key_frame_list.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
using Vec = CkldVector3;
Vec V(float x, float y = 0, float z = 0) {
    return Vec::Make(x, y, z);
}

// Storing at index count appends, so the keys stay in the order given, even when their times do
// not ascend. With interpolate 0 the track steps from key to key instead of blending.
CKeyFrameList<Vec> Track(std::vector<KLDKEYFRAME<Vec>> keys, uint32_t loop, uint32_t interpolate = 1) {
    CKeyFrameList<Vec> track;
    for (const auto& k : keys)
        track.SetAt(k, track.count);
    track.loop = loop;
    track.interpolate = interpolate;
    return track;
}

TEST(KeyFrameList, EvaluationRows) {
    const std::vector<KLDKEYFRAME<Vec>> zeroTen = {{0, 0, V(0)}, {10, 0, V(10)}};
    const std::vector<KLDKEYFRAME<Vec>> fourTen = {{4, 0, V(4)}, {10, 0, V(10)}};
    const std::vector<KLDKEYFRAME<Vec>> twoTen = {{2, 0, V(2)}, {10, 0, V(10)}};
    // Loop mode 0 takes the remainder by the last key's time: 25 becomes 5, and 11 becomes 1,
    // which lies before a first key at 2 and gives that key's value. Mode 1 repeats the span
    // between first and last key: with keys at 4 and 10, time 13 becomes 4 + (9 mod 6) = 7. When
    // that span is zero there is nothing to divide by, and the last value is expected.
    struct Row {
        const char* name;
        std::vector<KLDKEYFRAME<Vec>> keys;
        uint32_t loop, interpolate, mode;
        float time;
        float x;
    } rows[] = {
        {"one key at any time", {{3, 0, V(7)}}, 1, 1, 0, 100, 7},
        {"after the last key, no loop", zeroTen, 0, 1, 0, 15, 10},
        {"before the first key", zeroTen, 0, 1, 0, -5, 0},
        {"exactly on the last key", zeroTen, 0, 1, 0, 10, 10},
        {"half way", zeroTen, 0, 1, 0, 5, 5},
        {"loop mode 0 wraps from zero", zeroTen, 1, 1, 0, 25, 5},
        {"loop mode 0 at a whole span gives the first key", zeroTen, 1, 1, 0, 20, 0},
        {"loop mode 0 lands before the first key", twoTen, 1, 1, 0, 11, 2},
        {"loop mode 1 wraps from the first key", fourTen, 1, 1, 1, 13, 7},
        {"loop mode 1 before the first key", fourTen, 1, 1, 1, 2, 4},
        {"loop mode 2 holds the last value", zeroTen, 1, 1, 2, 25, 10},
        {"an unknown mode behaves as mode 0", zeroTen, 1, 1, 9, 25, 5},
        {"step between keys", zeroTen, 0, 0, 0, 9.9f, 0},
        {"step on a key", zeroTen, 0, 0, 0, 10, 10},
        {"mode 1 with one time for all keys", {{3, 0, V(1)}, {3, 0, V(2)}}, 1, 1, 1, 8, 2},
        {"mode 0 with every key at zero", {{0, 0, V(1)}, {0, 0, V(2)}}, 1, 1, 0, 8, 2},
        {"huge time", zeroTen, 1, 1, 0, 3e38f, 0},
    };
    for (const Row& row : rows) {
        CKeyFrameList<Vec> track = Track(row.keys, row.loop, row.interpolate);
        // A value no row expects, so a call that writes nothing cannot pass.
        Vec out = V(-99);
        EXPECT_EQ(track.Evaluate(row.time, &out, row.mode, nullptr), 1u) << row.name;
        EXPECT_FLOAT_EQ(out.x, row.x) << row.name;
    }
}

TEST(KeyFrameList, TrackWithoutKeysGivesItsCurrentValue) {
    CKeyFrameList<Vec> track;
    EXPECT_STREQ(track.GetClassName(), "CKeyFrameList");
    EXPECT_EQ(track.GetClassSize(), 52u);
    EXPECT_EQ(track.valueSize, 12u);
    // With no keys, this is the result at every time tried below.
    track.currentValue = V(1, 2, 3);
    Vec out;
    for (float t : {-1.0f, 0.0f, 50.0f}) {
        ASSERT_EQ(track.Evaluate(t, &out, 0, nullptr), 1u);
        EXPECT_EQ(out.NotEqual(V(1, 2, 3)), 0);
    }
    EXPECT_EQ(track.Evaluate(0, nullptr, 0, nullptr), 0u);
}

TEST(KeyFrameList, TimeBeyondEveryKeyAfterWrappingWritesNothing) {
    // Keys out of order: repeating from the first key puts the time past every key.
    CKeyFrameList<Vec> track = Track({{5, 0, V(1)}, {1, 0, V(2)}}, 1);
    Vec out = V(-1);
    // An answer of 0 leaves the output as it was, so a caller has to look at the answer before
    // using the value.
    EXPECT_EQ(track.Evaluate(3, &out, 1, nullptr), 0u);
    EXPECT_FLOAT_EQ(out.x, -1);
}

TEST(KeyFrameList, EaseOfTheEarlierKeyShapesTheSegment) {
    struct Row {
        float ease;
        // Time 5 is half way. Ease 0 keeps 0.5, ease 1 starts slowly and has covered 0.25 of the
        // way, ease -1 starts fast and has covered 0.75. The later key's ease stays 0, so the
        // difference comes from the earlier one.
        float x;
    } rows[] = {{0, 5}, {1, 2.5f}, {-1, 7.5f}};
    for (const Row& row : rows) {
        CKeyFrameList<Vec> track = Track({{0, row.ease, V(0)}, {10, 0, V(10)}}, 0);
        Vec out;
        ASSERT_EQ(track.Evaluate(5, &out, 0, nullptr), 1u);
        EXPECT_FLOAT_EQ(out.x, row.x) << row.ease;
    }
}

TEST(KeyFrameList, GivenInterpolatorReceivesDeliveredValues) {
    // Static, because a lambda that captures nothing can still use them and still convert to a
    // plain function pointer.
    static int calls;
    static float lastU;
    calls = 0;
    auto probe = [](const Vec* from, const Vec* to, float u, Vec* out) -> uint32_t {
        calls++;
        lastU = u;
        *out = to ? *to : *from;
        // An unusual answer, to show that Evaluate hands the interpolator's result through
        // unchanged.
        return 7;
    };
    CKeyFrameList<Vec> track = Track({{0, 0, V(0)}, {10, 0, V(10)}}, 0);
    Vec out;
    EXPECT_EQ(track.Evaluate(2.5f, &out, 0, probe), 7u);
    EXPECT_FLOAT_EQ(lastU, 0.25f);
    // Past the last key the interpolator is still called, with u = 0, so one that is supplied by
    // the caller must cope with that case.
    EXPECT_EQ(track.Evaluate(20, &out, 0, probe), 7u);
    EXPECT_EQ(lastU, 0.0f);
    EXPECT_EQ(calls, 2);
}

TEST(KeyFrameList, LinesAndRectanglesBlendAboutAPoint) {
    CKeyFrameList<CkldLine> curve;
    // The track holds a current value inline, so its size grows with the value type: 52 for 12
    // bytes, 56 for 16 and 64 for the 24 of a line.
    EXPECT_EQ(curve.GetClassSize(), 64u);
    KLDKEYFRAME<CkldLine> a{0, 0, CkldLine::Make(V(10), V(0))};
    KLDKEYFRAME<CkldLine> b{10, 0, CkldLine::Make(V(0), V(0, 10))};
    curve.SetAt(a, 0);
    curve.SetAt(b, 1);
    CkldLine line;
    ASSERT_EQ(curve.Evaluate(5, &line, 0, InterpolateLineCurve), 1u);
    // The end follows a quadratic curve from the first end to the second, bent towards the first
    // line's start: 0.25 * (0, 0) + 0.5 * (10, 0) + 0.25 * (0, 10) = (5, 2.5).
    EXPECT_EQ(line.end.NotEqual(V(5, 2.5f)), 0);
    EXPECT_EQ(line.start.NotEqual(V(10)), 0);
    // Without the curve the end moves along a scaled line.
    ASSERT_EQ(curve.Evaluate(10, &line, 0, nullptr), 1u);
    EXPECT_EQ(line.end.NotEqual(V(0, 10)), 0);

    CKeyFrameList<CRect> rects;
    EXPECT_EQ(rects.GetClassSize(), 56u);
    rects.SetAt({0, 0, CRect::Make(0, 0, 10, 10)}, 0);
    rects.SetAt({10, 0, CRect::Make(0, 0, 20, 20)}, 1);
    CRect r;
    ASSERT_EQ(rects.Evaluate(5, &r, 0, nullptr), 1u);
    // Blending each side alone would give 0 to 15. The difference of the two rectangles is 0 to
    // 10; halved about its centre it is 2.5 to 7.5, and added to the first it gives 2.5 to 17.5.
    EXPECT_FLOAT_EQ(r.left, 2.5f);
    EXPECT_FLOAT_EQ(r.top, 2.5f);
    EXPECT_FLOAT_EQ(r.right, 17.5f);
    EXPECT_FLOAT_EQ(r.bottom, 17.5f);

    CKeyFrameList<CkldVector4> colours;
    EXPECT_EQ(colours.GetClassSize(), 56u);
    EXPECT_EQ(colours.valueSize, 16u);
}

// The first value and the output are required. The second may be null, as at the end of a track,
// and then the first is copied.
TEST(KeyFrameList, InterpolatorsWithMissingArguments) {
    CRect from = CRect::Make(1, 2, 3, 4), out;
    EXPECT_EQ(InterpolateRect(nullptr, &from, 0.5f, &out), 0u);
    EXPECT_EQ(InterpolateRect(&from, &from, 0.5f, nullptr), 0u);
    ASSERT_EQ(InterpolateRect(&from, nullptr, 0.5f, &out), 1u);
    EXPECT_FLOAT_EQ(out.right, 3);
    CkldLine line = CkldLine::Make(V(1), V(2)), lineOut;
    ASSERT_EQ(InterpolateLineCurve(&line, nullptr, 0.5f, &lineOut), 1u);
    EXPECT_EQ(lineOut.end.NotEqual(V(2)), 0);
    EXPECT_EQ(InterpolateLineCurve(nullptr, &line, 0.5f, &lineOut), 0u);
}

TEST(ValueTypes, LineAndRectangleOperatorRows) {
    // Lines scale about their start; a line of one point stays.
    CkldLine point = CkldLine::Make(V(3, 4), V(3, 4));
    // A line without length has no direction to grow in, so even a factor of 5 leaves its end in
    // place.
    CkldLine scaled = point * 5.0f;
    EXPECT_EQ(scaled.end.NotEqual(V(3, 4)), 0);
    CkldLine line = CkldLine::Make(V(1), V(3));
    // The start stays at 1 and the length of 2 doubles: 1 + 2 * 2 = 5.
    EXPECT_EQ((line * 2.0f).end.NotEqual(V(5)), 0);
    EXPECT_EQ((line * 2.0f).start.NotEqual(V(1)), 0);
    // Rectangles scale about their centre.
    CRect r = CRect::Make(0, 0, 10, 20);
    // The centre is (5, 10), and a factor of 0 brings all four sides there.
    CRect same = r * 1.0f, dot = r * 0.0f;
    EXPECT_FLOAT_EQ(same.right, 10);
    EXPECT_FLOAT_EQ(dot.left, 5);
    EXPECT_FLOAT_EQ(dot.right, 5);
    EXPECT_FLOAT_EQ(dot.top, 10);
    EXPECT_FLOAT_EQ(dot.bottom, 10);
    CRect set;
    // Set takes left, right, top, bottom, while Make takes left, top, right, bottom. Exchanging
    // the calls without reordering the arguments swaps two sides.
    set.Set(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(set.left, 1);
    EXPECT_FLOAT_EQ(set.top, 3);
    EXPECT_FLOAT_EQ(set.right, 2);
    EXPECT_FLOAT_EQ(set.bottom, 4);
    Vec end = V(1, 2, 3);
    // A null start stands for the origin.
    CkldLine fromEnd(nullptr, &end);
    EXPECT_EQ(fromEnd.start.NotEqual(V(0)), 0);
    EXPECT_EQ(fromEnd.end.NotEqual(end), 0);
}
} // namespace
