/*
 * Covers the three-component vector: angles, normalising, cross and dot products, arithmetic,
 * comparison and transformation by a matrix. The named operations return new values, while the
 * Assign forms and Transform change the object itself. Degenerate input such as zero length, NaN
 * or a null pointer has a defined result, and several cases write the result over an operand.
 */
#include "engine/math/vector.h"

#include "engine/math/matrix.h"

#include <cmath>
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>
#include <limits>

namespace {
TEST(VectorTest, ConstructsZeroAndCopiesThroughPointer) {
    CkldVector3 v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    CkldVector3 src = V(1, 2, 3);
    v.Copy(&src);
    ExpectNear(v, src, 0.0f);
    v.Copy(nullptr);
    ExpectNear(v, src, 0.0f);
    CkldVector4 q;
    EXPECT_EQ(q.x + q.y + q.z + q.w, 0.0f);
}

TEST(VectorTest, AngleToTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        CkldVector3 a, b;
        float degrees;
    } rows[] = {
        {V(1, 0, 0), V(0, 1, 0), 90.0f},  {V(1, 0, 0), V(0, 0, 0), 0.0f},
        {V(0, 0, 0), V(0, 0, 0), 0.0f},   {V(1, 0, 0), V(-2, 0, 0), 180.0f},
        {V(3, 0, 0), V(1, 0, 0), 0.0f},   {V(1, 1, 0), V(1, 0, 0), 45.0f},
        {V(1, 0, 0), V(nan, 0, 0), 0.0f}, {V(1e-3f, 0, 0), V(0, 0, 5), 90.0f},
    };
    // An angle that has no meaning comes back as 0: either vector may be zero or hold a NaN.
    // Length does not matter otherwise, as 0.001 against 5 still gives 90 degrees.
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.a.x << "," << r.a.y << "," << r.a.z << " to " << r.b.x << ","
                                          << r.b.y << "," << r.b.z);
        EXPECT_NEAR(r.a.AngleTo(&r.b), r.degrees, 1e-3f);
    }
    EXPECT_EQ(V(1, 0, 0).AngleTo(nullptr), 0.0f);
}

TEST(VectorTest, NormalizeTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        CkldVector3 in, out;
    } rows[] = {
        {V(0, 0, 0), V(0, 0, 0)},   {V(3, 0, 4), V(0.6f, 0, 0.8f)}, {V(0, -2, 0), V(0, -1, 0)},
        {V(nan, 1, 0), V(0, 0, 0)}, {V(1e-23f, 0, 0), V(0, 0, 0)}, // the squared length underflows to 0
    };
    // Vectors without a usable length become zero rather than infinite or NaN. For 1e-23 the
    // square would be 1e-46, below the smallest float.
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.in.x << "," << r.in.y << "," << r.in.z);
        ExpectNear(r.in.Normalized(), r.out);
        CkldVector3 inPlace = r.in;
        inPlace.Normalize(&inPlace);
        ExpectNear(inPlace, r.out);
    }
    CkldVector3 v = V(3, 0, 4);
    v.Normalize(nullptr);
    ExpectNear(v, V(3, 0, 4), 0.0f);
}

TEST(VectorTest, CrossProductsFollowTheUsualRule) {
    CkldVector3 x = V(1, 0, 0), y = V(0, 1, 0), a = V(1, 2, 3), b = V(-4, 5, 0.5f);
    ExpectNear(x.CrossProduct(&y), V(0, 0, 1));
    ExpectNear(a.CrossProduct(&b), V(2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4));
    ExpectNear(a.CrossProduct(nullptr), V(0, 0, 0), 0.0f);

    // The sevens show that a null operand leaves the output untouched, whereas CrossProduct, which
    // must return something, gives zero.
    CkldVector3 out = V(7, 7, 7);
    a.Cross(nullptr, &out);
    ExpectNear(out, V(7, 7, 7), 0.0f);
    a.Cross(&b, nullptr);
    // The out vector may be this.
    a.Cross(&b, &a);
    // Writing x too early would spoil y: 3 * -4 - (-14) * 0.5 is -5, not the expected -12.5.
    ExpectNear(a, V(-14, -12.5f, 13));
}

TEST(VectorTest, ArithmeticLeavesOperandsAndReturnsThis) {
    CkldVector3 a = V(1, 2, 3), b = V(4, -5, 6);
    ExpectNear(a.Add(b), V(5, -3, 9), 0.0f);
    ExpectNear(a.Sub(b), V(-3, 7, -3), 0.0f);
    ExpectNear(a.Scale(2), V(2, 4, 6), 0.0f);
    ExpectNear(a.Modulate(b), V(4, -10, 18), 0.0f);
    ExpectNear(a.Negated(), V(-1, -2, -3), 0.0f);
    ExpectNear(a + b - b * 2.0f, V(-3, 7, -3), 0.0f);
    ExpectNear(a, V(1, 2, 3), 0.0f);
    EXPECT_FLOAT_EQ(a.Dot(&b), 4 - 10 + 18);
    EXPECT_EQ(a.Dot(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(V(3, 0, 4).Length(), 5.0f);
    EXPECT_FLOAT_EQ(V(3, 0, 4).LengthSq(), 25.0f);

    CkldVector3 c = a;
    // Each call returns the object, so the steps run left to right on c: adding b and subtracting
    // a leaves b, and halving gives (2, -2.5, 3).
    EXPECT_EQ(&c.AddAssign(b).SubAssign(a).ScaleAssign(0.5f), &c);
    ExpectNear(c, V(2, -2.5f, 3), 0.0f);
}

TEST(VectorTest, NotEqualCountsNaNAsUnequal) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        CkldVector3 a, b;
        int notEqual;
    } rows[] = {
        {V(1, 2, 3), V(1, 2, 3), 0},     {V(1, 2, 3), V(1, 2, 4), 1}, {V(0, 0, 0), V(-0.0f, 0, 0), 0},
        {V(nan, 0, 0), V(nan, 0, 0), 1}, {V(1, 2, 3), V(9, 2, 3), 1},
    };
    // Comparison follows float rules: -0 equals 0, and a vector holding NaN differs even from an
    // identical one. The named form returns exactly 0 or 1.
    for (const Row& r : rows) {
        EXPECT_EQ(r.a.NotEqual(r.b), r.notEqual);
        EXPECT_EQ(r.a != r.b, r.notEqual == 1);
    }
}

TEST(VectorTest, TransformUsesTheTranslationRowAndIgnoresTheFourthColumn) {
    CkldMatrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(i + 1);
    CkldVector3 p = V(1, 2, 3);
    // x' = x*m0 + y*m4 + z*m8 + m12 ...; column 4 (m3, m7, m11, m15) never enters.
    CkldVector3 want =
        V(1 * 1 + 2 * 5 + 3 * 9 + 13, 1 * 2 + 2 * 6 + 3 * 10 + 14, 1 * 3 + 2 * 7 + 3 * 11 + 15);
    // The sums are 51, 58 and 65, with no division by a fourth component.
    ExpectNear(p.Transformed(m), want, 0.0f);
    // In place, y and z must still be computed from the old x of 1, not from the new 51.
    p.Transform(m);
    ExpectNear(p, want, 0.0f);

    CkldMatrix t;
    t.SetTranslationXYZ(10, 20, 30);
    ExpectNear(V(1, 2, 3).Transformed(t), V(11, 22, 33), 0.0f);
}
} // namespace
