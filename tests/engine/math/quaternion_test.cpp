/*
 * Checks the four-component vector in its two roles, as a rotation quaternion and as a colour.
 * Rotations go from axis and angle to a quaternion, on to a matrix and back, and the tests record
 * which of the two equivalent signs returns. The matrix conversion is also compared element by
 * element with its formula, using a quaternion that is not normalised. Null arguments must leave
 * the target as it was.
 */
#include "engine/math/matrix.h"
#include "engine/math/vector.h"

#include <cmath>
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>

namespace {
// Compares component by component, so q and -q count as different here although they describe the
// same rotation. Callers settle the sign first.
void ExpectQuatNear(const CkldVector4& got, const CkldVector4& want, float eps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
    EXPECT_NEAR(got.w, want.w, eps);
}

TEST(QuaternionTest, AxisAngleUsesHalfTheAngleAndKeepsTheAxisLength) {
    CkldVector3 axis = V(0, 2, 0);
    CkldVector4 q;
    q.SetRotationAxis(60, &axis);
    // Half of 60 degrees is 30, so y is 2 * sin 30 = 1 and w is cos 30 = sqrt(3) / 2. The axis
    // length of 2 carries through, leaving a quaternion that is not of unit length.
    ExpectQuatNear(q, CkldVector4::Make(0, 2 * 0.5f, 0, std::sqrt(3.0f) / 2), 1e-6f);
    CkldVector4 before = q;
    q.SetRotationAxis(10, nullptr);
    ExpectQuatNear(q, before, 0.0f);
}

TEST(QuaternionTest, NormalizeTable) {
    struct Row {
        CkldVector4 in, out;
    } rows[] = {
        {CkldVector4::Make(0, 0, 0, 0), CkldVector4::Make(0, 0, 0, 0)},
        {CkldVector4::Make(1, 1, 1, 1), CkldVector4::Make(0.5f, 0.5f, 0.5f, 0.5f)},
        {CkldVector4::Make(0, 0, 3, -4), CkldVector4::Make(0, 0, 0.6f, -0.8f)},
    };
    // A zero quaternion stays zero instead of being divided by its length. For (0, 0, 3, -4) the
    // length is 5, giving 0.6 and -0.8. The return value is the output pointer itself, so a null
    // output returns null.
    for (const Row& r : rows) {
        CkldVector4 out;
        EXPECT_EQ(r.in.Normalize(&out), &out);
        ExpectQuatNear(out, r.out, 1e-6f);
    }
    EXPECT_EQ(rows[1].in.Normalize(nullptr), nullptr);
}

// Round trips through the matrix in degrees: |w| >= 0.5 takes the trace branch, which
// returns q itself for w >= 0.5 and -q (the same rotation) for w <= -0.5; the others pick
// the largest diagonal element.
TEST(QuaternionTest, MatrixRoundTripTable) {
    struct Row {
        const char* name;
        float degrees;
        CkldVector3 axis;
        // Counts only when |w| is at least 0.5; for the other rows the loop works out the sign
        // itself.
        float sign; // +1: q comes back, -1: -q comes back
    } rows[] = {
        {"small angle", 30, V(1, 2, 3), 1},
        {"w exactly 0.5", 240, V(0, 1, 0), -1},
        {"w = -0.5 keeps the rotation", 240, V(0, 0, 1), -1},
        {"x dominates", 170, V(1, 0.1f, 0.2f), 1},
        {"y dominates", 170, V(0.1f, 1, -0.2f), 1},
        {"z dominates", 170, V(-0.2f, 0.1f, 1), 1},
        {"half turn about x", 180, V(1, 0, 0), 1},
        {"half turn about y", 180, V(0, 1, 0), 1},
        {"half turn about z", 180, V(0, 0, 1), 1},
        {"negative w, x dominates", 200, V(1, 0.3f, 0), -1},
        {"y equals z on the diagonal", 180, V(0, 1, 1), 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CkldVector3 unitAxis = r.axis.Normalized();
        CkldVector4 q;
        q.SetRotationAxis(r.degrees, &unitAxis);
        // Input and output are the same object, which Normalize has to allow.
        q.Normalize(&q);
        CkldMatrix m;
        q.ToMatrix(&m);
        CkldVector4 back;
        back.SetFromMatrix(&m);
        // Below |w| 0.5 the branch keeps the sign of the chosen component; compare up to sign.
        float sign = r.sign;
        // A negative dot product means back lies on the opposite side from q, so q is flipped
        // before comparing. At 170 degrees w is cos 85, about 0.09, and the sign is worked out
        // here; at 30 degrees w is about 0.97 and the table's sign applies.
        if (std::fabs(q.w) < 0.5f)
            sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1 : 1;
        ExpectQuatNear(back, q * sign, 2e-5f);
        // The rebuilt quaternion is the same rotation.
        CkldMatrix again;
        back.ToMatrix(&again);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(again.m[i], m.m[i], 2e-5f) << i;
    }
}

TEST(QuaternionTest, TraceBranchSignRule) {
    // Unit quaternions with |w| >= 0.5: w >= 0.5 unchanged, w <= -0.5 negated.
    CkldVector4 qs[] = {CkldVector4::Make(0.5f, 0.5f, 0.5f, 0.5f), CkldVector4::Make(0, 0.6f, 0, 0.8f),
                        CkldVector4::Make(0.5f, -0.5f, 0.5f, -0.5f), CkldVector4::Make(0, 0, 0.6f, -0.8f)};
    // The inputs include w = 0.5 and w = -0.5 exactly, the edges of the branch, and their
    // components are known without any trigonometry.
    for (const CkldVector4& q : qs) {
        CkldMatrix m;
        q.ToMatrix(&m);
        CkldVector4 back;
        back.SetFromMatrix(&m);
        ExpectQuatNear(back, q.w >= 0.5f ? q : q * -1.0f, 1e-6f);
    }
    CkldVector4 untouched = qs[0];
    untouched.SetFromMatrix(nullptr);
    ExpectQuatNear(untouched, qs[0], 0.0f);
}

TEST(QuaternionTest, ToMatrixLayout) {
    // The squares add up to 0.95, not 1, so the expected values hold only if ToMatrix uses the
    // components as given, without normalising them.
    CkldVector4 q = CkldVector4::Make(0.1f, 0.2f, 0.3f, 0.9f);
    float x = q.x, y = q.y, z = q.z, w = q.w;
    CkldMatrix m;
    // Filling with 99 proves that all 16 elements are written, including the constant zeros and
    // the final 1.
    for (float& e : m.m)
        e = 99.0f;
    q.ToMatrix(&m);
    // The signs of the w terms are those of the transposed rotation, matching the axis form of the
    // matrix builder. Element 1, for example, is 2 * (0.02 - 0.27) = -0.5.
    const float want[16] = {1 - 2 * (y * y + z * z),
                            2 * (x * y - w * z),
                            2 * (x * z + w * y),
                            0,
                            2 * (x * y + w * z),
                            1 - 2 * (x * x + z * z),
                            2 * (y * z - w * x),
                            0,
                            2 * (x * z - w * y),
                            2 * (y * z + w * x),
                            1 - 2 * (x * x + y * y),
                            0,
                            0,
                            0,
                            0,
                            1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m.m[i], want[i]) << i;
    q.ToMatrix(nullptr);
}

TEST(QuaternionTest, ColourArithmetic) {
    CkldVector4 a = CkldVector4::Make(1, 0.5f, 0.25f, 1), b = CkldVector4::Make(0.5f, 0.5f, 1, 0.5f);
    // The product multiplies matching components, as when one colour tints another; it is not
    // quaternion multiplication and does not combine rotations.
    ExpectQuatNear(a * b, CkldVector4::Make(0.5f, 0.25f, 0.25f, 0.5f), 0.0f);
    ExpectQuatNear(a + b, CkldVector4::Make(1.5f, 1, 1.25f, 1.5f), 0.0f);
    ExpectQuatNear(a - b, CkldVector4::Make(0.5f, 0, -0.75f, 0.5f), 0.0f);
    ExpectQuatNear(a * 2.0f, CkldVector4::Make(2, 1, 0.5f, 2), 0.0f);
    CkldVector4 c;
    EXPECT_EQ(&c.Assign(a), &c);
    ExpectQuatNear(c, a, 0.0f);
}
} // namespace
