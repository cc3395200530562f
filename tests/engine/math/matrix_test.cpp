/*
 * Pins down the storage layout, rotation direction and multiplication order of the 4x4 matrix.
 * Builders are compared with literal matrices and closed forms, then by turning points, and
 * finally against one another through products and transposes. Points act as row vectors, so the
 * left factor of a product is applied first and the translation sits in elements 12 to 14. The
 * tests share no state beyond two small helpers for comparing and filling matrices.
 */
#include "engine/math/matrix.h"

#include <cmath>
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>

namespace {
// Passing an eps of 0 demands equal values, though 0 and -0 still count as equal; a NaN element
// fails at any tolerance.
void ExpectMatrixNear(const CkldMatrix& got, const CkldMatrix& want, float eps = 1e-6f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], want.m[i], eps) << "element " << i;
}

// Values go in storage order, four per row. The list must not exceed the 16 elements; a shorter
// one leaves the remainder at the zeros set by the constructor.
CkldMatrix FromRows(std::initializer_list<float> values) {
    CkldMatrix r;
    int i = 0;
    for (float v : values)
        r.m[i++] = v;
    return r;
}

TEST(MatrixTest, ConstructsZeroAndTheZeroMatrixAnnihilates) {
    CkldMatrix zero, a;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(zero.m[i], 0.0f);
    a.SetRotationAngles(10, 20, 30);
    ExpectMatrixNear(a * zero, zero, 0.0f);
    ExpectMatrixNear(zero * a, zero, 0.0f);
}

TEST(MatrixTest, BuildersTable) {
    CkldVector3 s = V(2, 3, 4), t = V(5, 6, 7);
    struct Row {
        const char* name;
        CkldMatrix got, want;
    };
    CkldMatrix id, tr, trXyz, sc, scU;
    id.SetIdentity();
    tr.SetTranslation(&t);
    trXyz.SetTranslationXYZ(5, 6, 7);
    sc.SetScaling(&s);
    scU.SetScalingUniform(3);
    const Row rows[] = {
        {"identity", id, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"translation", tr, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
        {"translationXYZ", trXyz, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
        {"scaling", sc, FromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})},
        {"scalingUniform", scU, FromRows({3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ExpectMatrixNear(r.got, r.want, 0.0f);
    }
}

TEST(MatrixTest, NullVectorsLeaveTheMatrixAlone) {
    CkldMatrix m;
    // Each element gets a different value, so a setter that writes identity or zeros before
    // checking its pointer is noticed.
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(i);
    const CkldMatrix before = m;
    m.SetTranslation(nullptr);
    m.SetScaling(nullptr);
    m.SetRotation(nullptr);
    m.SetRotationXY(nullptr);
    m.Copy(nullptr);
    ExpectMatrixNear(m, before, 0.0f);
}

// Closed forms of the left-handed single-axis rotations (Direct3D layout).
TEST(MatrixTest, SingleAxisRotationsMatchClosedForms) {
    // The angles cover both signs and several quadrants, where a swapped sine sign or a missing
    // degree conversion shows up.
    for (float deg : {-135.0f, -30.0f, 0.0f, 45.0f, 90.0f, 200.0f}) {
        SCOPED_TRACE(deg);
        float c = std::cos(deg * 3.14159265f / 180.0f), s = std::sin(deg * 3.14159265f / 180.0f);
        CkldMatrix rx, ry, rz;
        rx.SetRotationX(deg);
        ry.SetRotationY(deg);
        rz.SetRotationZ(deg);
        ExpectMatrixNear(rx, FromRows({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}), 1e-5f);
        ExpectMatrixNear(ry, FromRows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}), 1e-5f);
        ExpectMatrixNear(rz, FromRows({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1e-5f);
    }
}

TEST(MatrixTest, RotationsTurnPointsLeftHanded) {
    // Each row uses only the angles its kind reads; the point is then transformed and compared.
    // With all three angles at 90, +X goes to +Y by Z, to +Z by X, and back to +X by Y, which
    // fixes the order Z, X, Y.
    struct Row {
        const char* name;
        char kind; // 'x', 'y', 'z' single axis, 'r' three angles, 'p' pitch and yaw, 'a' axis
        CkldVector3 angles, point, want;
    } rows[] = {
        {"Y 90", 'y', V(0, 90, 0), V(1, 0, 0), V(0, 0, -1)},
        {"Y 90 of +Z", 'y', V(0, 90, 0), V(0, 0, 1), V(1, 0, 0)},
        {"X 90", 'x', V(90, 0, 0), V(0, 1, 0), V(0, 0, 1)},
        {"Z 90", 'z', V(0, 0, 90), V(1, 0, 0), V(0, 1, 0)},
        {"Z then X then Y", 'r', V(0, 90, 90), V(1, 0, 0), V(0, 1, 0)},
        {"Z then X then Y, all", 'r', V(90, 90, 90), V(1, 0, 0), V(1, 0, 0)},
        {"X then Y", 'p', V(90, 90, 0), V(0, 1, 0), V(1, 0, 0)},
        {"X then Y ignores z", 'p', V(0, 90, 45), V(1, 0, 0), V(0, 0, -1)},
        {"axis X 90", 'a', V(90, 0, 0), V(0, 1, 0), V(0, 0, -1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CkldMatrix m;
        switch (r.kind) {
        case 'x':
            m.SetRotationX(r.angles.x);
            break;
        case 'y':
            m.SetRotationY(r.angles.y);
            break;
        case 'z':
            m.SetRotationZ(r.angles.z);
            break;
        case 'r':
            m.SetRotation(&r.angles);
            break;
        case 'p':
            m.SetRotationXY(&r.angles);
            break;
        // The angle is taken from angles.x and the axis is fixed at +X. The expected result is -Z
        // where SetRotationX gives +Z, because the axis form turns the opposite way.
        case 'a': {
            CkldVector3 axis = V(1, 0, 0);
            m.SetRotationAxis(r.angles.x, &axis);
            break;
        }
        }
        ExpectNear(r.point.Transformed(m), r.want, 1e-6f);
    }
}

TEST(MatrixTest, ThreeAngleFormsAreProductsInOrder) {
    CkldMatrix rx, ry, rz, got, gotPtr, xy, xyPtr;
    rx.SetRotationX(25);
    ry.SetRotationY(-70);
    rz.SetRotationZ(130);
    got.SetRotationAngles(25, -70, 130);
    CkldVector3 angles = V(25, -70, 130);
    gotPtr.SetRotation(&angles);
    // With row vectors the leftmost factor acts first, so this product means Z, then X, then Y.
    // Three different angles make any other order give a different matrix.
    ExpectMatrixNear(got, rz * rx * ry);
    ExpectMatrixNear(gotPtr, got, 0.0f);
    xy.SetRotationXYAngles(25, -70);
    // The same vector still carries z = 130, and the result must match the two-angle form that
    // never receives it.
    xyPtr.SetRotationXY(&angles);
    ExpectMatrixNear(xy, rx * ry);
    ExpectMatrixNear(xyPtr, xy, 0.0f);
}

TEST(MatrixTest, RotationsAreOrthonormal) {
    for (float a = -360.0f; a <= 360.0f; a += 37.0f) {
        CkldMatrix m, mt;
        // The axis is deliberately not of unit length: the result must still be a pure rotation,
        // even though the length changes how far it turns.
        CkldVector3 axis = V(1, -2, 0.5f);
        m.SetRotationAngles(a, a * 0.7f, -a * 1.3f);
        CkldMatrix byAxis;
        byAxis.SetRotationAxis(a, &axis);
        for (const CkldMatrix* r : {&m, &byAxis}) {
            SCOPED_TRACE(a);
            // Builds the transpose. For a matrix with orthonormal rows, the product with its
            // transpose is the identity, so this one comparison checks both row lengths and right
            // angles between rows.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    mt.m[i * 4 + j] = r->m[j * 4 + i];
            CkldMatrix id;
            id.SetIdentity();
            ExpectMatrixNear(*r * mt, id, 1e-5f);
        }
    }
}

TEST(MatrixTest, AxisRotationIsTheTransposeOfTheAxisBuilders) {
    struct Row {
        CkldVector3 axis;
        // A pointer to member lets one loop pair each unit axis with its single-axis builder.
        void (CkldMatrix::*builder)(float);
    } rows[] = {
        {V(1, 0, 0), &CkldMatrix::SetRotationX},
        {V(0, 1, 0), &CkldMatrix::SetRotationY},
        {V(0, 0, 1), &CkldMatrix::SetRotationZ},
    };
    for (const Row& r : rows) {
        for (float a : {-120.0f, 33.0f, 90.0f}) {
            CkldMatrix byAxis, negated;
            byAxis.SetRotationAxis(a, &r.axis);
            (negated.*r.builder)(-a);
            // Negating the angle of a rotation transposes its matrix, so comparing with the
            // builder at -a tests the transpose relation without building one.
            ExpectMatrixNear(byAxis, negated, 1e-6f);
        }
    }
    // The quaternion is normalised, not the axis: a longer axis turns further.
    // (0, 3 sin 45, 0, cos 45) normalises to y^2 = 0.9, so m0 = 1 - 2 * 0.9.
    CkldVector3 longAxis = V(0, 3, 0);
    CkldMatrix a;
    a.SetRotationAxis(90, &longAxis);
    // Before normalising, y^2 is 9 * 0.5 = 4.5 and w^2 is 0.5, which add up to 5, hence 4.5 / 5 =
    // 0.9. A unit axis would give cos 90 = 0 here.
    EXPECT_NEAR(a.m[0], -0.8f, 1e-5f);
}

TEST(MatrixTest, ProductMatchesTheSumRuleAndMayAliasItself) {
    CkldMatrix a, b;
    // All entries are multiples of 0.5 and small, so products and sums are exact in float and the
    // comparison can use zero tolerance. Since 5 and 16 share no factor, (i * 5) % 16 visits each
    // value from 0 to 15 once.
    for (int i = 0; i < 16; ++i) {
        a.m[i] = float(i) - 7.5f;
        b.m[i] = float((i * 5) % 16) * 0.5f;
    }
    CkldMatrix want;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r * 4 + k] * b.m[k * 4 + c];
            want.m[r * 4 + c] = sum;
        }
    ExpectMatrixNear(a.Multiply(b), want, 0.0f);
    CkldMatrix c = a;
    c *= b;
    ExpectMatrixNear(c, want, 0.0f);

    CkldMatrix square = a * a;
    CkldMatrix self = a;
    // The operand is also the destination, so the product has to be complete before any element is
    // overwritten; otherwise later sums would read new values.
    self.MultiplyAssign(self);
    ExpectMatrixNear(self, square, 0.0f);
}
} // namespace
