/*
 * Runs the collision and curve helpers over tables of hand-worked cases. Output vectors are
 * usually preset to (9, 9, 9), so that a miss can be shown to leave them untouched. Optional
 * outputs are also passed as null, while a null among the required inputs must give 0. The two
 * segment tests take the end point before the start point, and the triangle tests share one
 * triangle in the plane y = 0.
 */
#include "engine/math/geometry.h"

#include "tests/support/math_checks.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
TEST(GeometryTest, MovingSpheresTable) {
    // In the first row the centres are 3 apart and the radii add up to 2, so a gap of 1 is closed
    // by a step of 2 at half time: A stops at x = 1 and the contact is at x = 2. In the head-on
    // row both move, the gap of 4 closes at 4 per step, and contact at the very end still counts.
    struct Row {
        const char* name;
        CkldVector3 a;
        float ra;
        CkldVector3 stepA, b;
        float rb;
        CkldVector3 stepB;
        int hit;
        CkldVector3 movedA, movedB, contact; // with the move flag; contact also without it
    } rows[] = {
        {"A runs into B at half the step", V(0, 0, 0), 1, V(2, 0, 0), V(3, 0, 0), 1, V(0, 0, 0), 1,
         V(1, 0, 0), V(3, 0, 0), V(2, 0, 0)},
        {"A passes beside B", V(0, 0, 0), 1, V(0, 5, 0), V(3, 0, 0), 1, V(0, 0, 0), 0, V(0, 0, 0), V(3, 0, 0),
         V(0, 0, 0)},
        {"falls short of a still sphere", V(0, 0, 0), 1, V(2, 0, 0), V(6, 0, 0), 1, V(0, 0, 0), 0, V(0, 0, 0),
         V(6, 0, 0), V(0, 0, 0)},
        {"head on", V(0, 0, 0), 1, V(2, 0, 0), V(6, 0, 0), 1, V(-2, 0, 0), 1, V(2, 0, 0), V(4, 0, 0),
         V(3, 0, 0)},
        {"overlapping at the start", V(0, 0, 0), 1, V(5, 0, 0), V(1.5f, 0, 0), 1, V(0, 0, 0), 1, V(0, 0, 0),
         V(1.5f, 0, 0), V(1.25f, 0, 0)},
        {"just touching at the start", V(0, 0, 0), 1, V(0, 0, 0), V(0, 2, 0), 1, V(0, 0, 0), 1, V(0, 0, 0),
         V(0, 2, 0), V(0, 1, 0)},
        {"no relative motion", V(0, 0, 0), 1, V(1, 1, 1), V(5, 0, 0), 1, V(1, 1, 1), 0, V(0, 0, 0),
         V(5, 0, 0), V(0, 0, 0)},
        {"moving apart", V(0, 0, 0), 1, V(-1, 0, 0), V(3, 0, 0), 1, V(1, 0, 0), 0, V(0, 0, 0), V(3, 0, 0),
         V(0, 0, 0)},
        {"contact after the step", V(0, 0, 0), 1, V(0.5f, 0, 0), V(3, 0, 0), 1, V(0, 0, 0), 0, V(0, 0, 0),
         V(3, 0, 0), V(0, 0, 0)},
        {"touch exactly at the end", V(0, 0, 0), 0.5f, V(1, 0, 0), V(3, 0, 0), 1.5f, V(0, 0, 0), 1,
         V(1, 0, 0), V(3, 0, 0), V(1.5f, 0, 0)},
        {"point reaching a sphere", V(0, 0, 0), 0, V(0, 0, 10), V(0, 0, 4), 2, V(0, 0, 0), 1, V(0, 0, 2),
         V(0, 0, 4), V(0, 0, 2)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CkldVector3 a = r.a, b = r.b, contact = V(9, 9, 9);
        // With the move flag at 0 the contact is still computed, but the centres must stay exactly
        // where they were, hence the zero tolerance.
        ASSERT_EQ(IntersectMovingSpheres(&a, r.ra, &r.stepA, &b, r.rb, &r.stepB, &contact, 0), r.hit);
        ExpectNear(a, r.a, 0.0f);
        ExpectNear(b, r.b, 0.0f);
        if (r.hit) ExpectNear(contact, r.contact, 1e-5f);
        contact = V(9, 9, 9);
        ASSERT_EQ(IntersectMovingSpheres(&a, r.ra, &r.stepA, &b, r.rb, &r.stepB, &contact, 1), r.hit);
        if (!r.hit) {
            // A miss with the move flag set writes no contact point.
            ExpectNear(contact, V(9, 9, 9), 0.0f);
            continue;
        }
        ExpectNear(a, r.movedA, 1e-5f);
        ExpectNear(b, r.movedB, 1e-5f);
        ExpectNear(contact, r.contact, 1e-5f);
        // A null contact pointer is allowed.
        a = r.a;
        b = r.b;
        EXPECT_EQ(IntersectMovingSpheres(&a, r.ra, &r.stepA, &b, r.rb, &r.stepB, nullptr, 1), 1);
    }
}

TEST(GeometryTest, MovingSpheresRefuseNullInputs) {
    // These spheres overlap from the start, which is a hit whatever the steps are, so each 0 below
    // is due to the null argument.
    CkldVector3 a = V(0, 0, 0), b = V(0.5f, 0, 0), s;
    EXPECT_EQ(IntersectMovingSpheres(nullptr, 1, &s, &b, 1, &s, nullptr, 1), 0);
    EXPECT_EQ(IntersectMovingSpheres(&a, 1, nullptr, &b, 1, &s, nullptr, 1), 0);
    EXPECT_EQ(IntersectMovingSpheres(&a, 1, &s, nullptr, 1, &s, nullptr, 1), 0);
    EXPECT_EQ(IntersectMovingSpheres(&a, 1, &s, &b, 1, nullptr, nullptr, 1), 0);
}

// Spheres a hair further apart than their radii and moving apart: rounding puts the later
// root at 0 and the earlier one near -1. They touch at the start and must stay where they are
// instead of being carried a whole step backwards.
TEST(GeometryTest, MovingSpheresSeparatingFromTouchingStayPut) {
    // Hexadecimal floats fix the exact bits, without which the rounding case might not occur.
    const CkldVector3 a0 = V(0x1.45c824p+2f, 0x1.2333ap+3f, -0x1.b75ba2p+2f);
    const CkldVector3 b0 = V(0x1.c1418p-1f, 0x1.db845ap+2f, -0x1.b8c59p+2f);
    const CkldVector3 stepA = V(0x1.ff6648p+2f, -0x1.a11aep-1f, 0x1.4f22p+0f), stepB;
    const float ra = 0x1.a0d6ecp+1f, rb = 0x1.467ce6p+0f;
    CkldVector3 a = a0, b = b0;
    ASSERT_EQ(IntersectMovingSpheres(&a, ra, &stepA, &b, rb, &stepB, nullptr, 1), 1);
    ExpectNear(a, a0, 0.0f);
    ExpectNear(b, b0, 0.0f);
}

// Over many approaches the spheres never move against their steps, and after the move the
// centres are (within rounding) one sum of radii apart.
TEST(GeometryTest, MovingSpheresNeverMoveBackwards) {
    // The inputs are computed from the index, so a failure can be repeated from the traced number.
    for (int i = 0; i < 2000; ++i) {
        float f = float(i);
        CkldVector3 a0 = V(std::sin(f) * 3, std::cos(f * 1.3f) * 3, 0), b0 = V(4, 0.5f, std::sin(f * 0.7f));
        CkldVector3 stepA = V(4 + std::cos(f), std::sin(f * 2.1f), 0.1f),
                    stepB = V(-std::sin(f * 0.3f), 0, 0);
        float ra = 1.0f + 0.5f * std::sin(f * 0.11f), rb = 1.0f;
        CkldVector3 a = a0, b = b0;
        // Approaches that do not meet within the step have nothing to check.
        if (!IntersectMovingSpheres(&a, ra, &stepA, &b, rb, &stepB, nullptr, 1)) continue;
        CkldVector3 movedA = a - a0, movedB = b - b0;
        SCOPED_TRACE(i);
        // A negative dot product would mean that the sphere was carried against its own step.
        EXPECT_GE(movedA.Dot(&stepA), 0.0f);
        EXPECT_GE(movedB.Dot(&stepB), 0.0f);
        // Spheres that overlap at the start are left in place with their centres closer than the
        // radii allow, so the distance is only checked after a real move.
        if (movedA.LengthSq() > 0.0f) {
            EXPECT_NEAR((b - a).Length(), ra + rb, 1e-3f);
        }
    }
}

TEST(GeometryTest, SegmentPlaneTable) {
    // Touching the plane with either end counts as a hit. A segment within the plane or parallel
    // to it has no single crossing point and counts as a miss. From height -1 to 3 the crossing
    // lies a quarter of the way along.
    struct Row {
        const char* name;
        CkldVector3 start, end, point, normal;
        int hit;
        CkldVector3 at;
    } rows[] = {
        {"down through the floor", V(0, 1, 0), V(0, -1, 0), V(0, 0, 0), V(0, 1, 0), 1, V(0, 0, 0)},
        {"up through the floor", V(2, -1, 0), V(2, 3, 0), V(0, 0, 0), V(0, 1, 0), 1, V(2, 0, 0)},
        {"lying in the plane", V(0, 0, 0), V(5, 0, 0), V(0, 0, 0), V(0, 1, 0), 0, V(0, 0, 0)},
        {"parallel above", V(0, 1, 0), V(5, 1, 0), V(0, 0, 0), V(0, 1, 0), 0, V(0, 0, 0)},
        {"stops short", V(0, 3, 0), V(0, 1, 0), V(0, 0, 0), V(0, 1, 0), 0, V(0, 0, 0)},
        {"ends on the plane", V(0, 3, 0), V(0, 0, 0), V(0, 0, 0), V(0, 1, 0), 1, V(0, 0, 0)},
        {"starts on the plane", V(1, 0, 1), V(1, 3, 1), V(0, 0, 0), V(0, 1, 0), 1, V(1, 0, 1)},
        {"tilted plane off the origin", V(0, 0, 0), V(4, 0, 0), V(2, 5, 5), V(1, 0, 0), 1, V(2, 0, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CkldVector3 at = V(9, 9, 9);
        // The end point comes first. Swapping the two would not change which segments hit, so the
        // table would not reveal it.
        EXPECT_EQ(IntersectSegmentPlane(&r.end, &r.start, &r.point, &r.normal, &at), r.hit);
        ExpectNear(at, r.hit ? r.at : V(9, 9, 9), 1e-6f);
        EXPECT_EQ(IntersectSegmentPlane(&r.end, &r.start, &r.point, &r.normal, nullptr), r.hit);
    }
    CkldVector3 p = V(0, 0, 0);
    EXPECT_EQ(IntersectSegmentPlane(nullptr, &p, &p, &p, nullptr), 0);
    EXPECT_EQ(IntersectSegmentPlane(&p, &p, &p, nullptr, nullptr), 0);
}

// Triangle in the plane y = 0 with corners ordered so that N = (B - A) x (C - B) = (0, 1, 0)
// after normalising ((B - A) = (0, 0, 2), (C - B) = (2, 0, -2)).
const CkldVector3 kA = V(0, 0, 0), kB = V(0, 0, 2), kC = V(2, 0, 0);

TEST(GeometryTest, SegmentTriangleTable) {
    struct Row {
        const char* name;
        CkldVector3 start, end;
        // The plain test accepts both travel directions. The slide test accepts only travel along
        // the normal, here upwards, which is why the downward row has 1 and 0. Edges and corners
        // belong to the triangle: on the hypotenuse x + z is 2, and (1.5, 1.5) with its sum of 3
        // is outside.
        int hit, slideHit; // the plain test, and the test from the back side only
        CkldVector3 at;
    } rows[] = {
        {"down through the middle", V(0.5f, 1, 0.5f), V(0.5f, -1, 0.5f), 1, 0, V(0.5f, 0, 0.5f)},
        {"up through the middle", V(0.5f, -1, 0.5f), V(0.5f, 1, 0.5f), 1, 1, V(0.5f, 0, 0.5f)},
        {"on an edge", V(0, -1, 1), V(0, 1, 1), 1, 1, V(0, 0, 1)},
        {"on the hypotenuse", V(1, -1, 1), V(1, 1, 1), 1, 1, V(1, 0, 1)},
        {"on a corner", V(2, -1, 0), V(2, 1, 0), 1, 1, V(2, 0, 0)},
        {"outside beyond the hypotenuse", V(1.5f, -1, 1.5f), V(1.5f, 1, 1.5f), 0, 0, V(0, 0, 0)},
        {"outside behind a corner", V(-0.1f, -1, -0.1f), V(-0.1f, 1, -0.1f), 0, 0, V(0, 0, 0)},
        {"lying in the plane", V(-1, 0, 0.5f), V(3, 0, 0.5f), 0, 0, V(0, 0, 0)},
        {"stops short", V(0.5f, -3, 0.5f), V(0.5f, -1, 0.5f), 0, 0, V(0, 0, 0)},
        {"slanted", V(0, -1, 0), V(1, 1, 1), 1, 1, V(0.5f, 0, 0.5f)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CkldVector3 at = V(9, 9, 9);
        EXPECT_EQ(IntersectSegmentTriangle(&r.end, &r.start, &kA, &kB, &kC, &at), r.hit);
        ExpectNear(at, r.hit ? r.at : V(9, 9, 9), 1e-6f);
        EXPECT_EQ(IntersectSegmentTriangle(&r.end, &r.start, &kA, &kB, &kC, nullptr), r.hit);
        at = V(9, 9, 9);
        // The direction and angle outputs may be null when only the hit matters.
        EXPECT_EQ(IntersectSegmentTriangleSlide(&r.end, &r.start, &kA, &kB, &kC, &at, nullptr, nullptr),
                  r.slideHit);
        ExpectNear(at, r.slideHit ? r.at : V(9, 9, 9), 1e-6f);
    }
}

// Without area the cross product of two sides is zero, so there is no normal to test against.
TEST(GeometryTest, DegenerateTrianglesNeverHit) {
    struct Row {
        const char* name;
        CkldVector3 a, b, c;
    } rows[] = {
        {"all corners equal", V(1, 0, 1), V(1, 0, 1), V(1, 0, 1)},
        {"collinear", V(0, 0, 0), V(1, 0, 1), V(2, 0, 2)},
        {"two corners equal", V(0, 0, 0), V(0, 0, 0), V(2, 0, 0)},
    };
    // The segment crosses y = 0 at (0.5, 0, 0.5), a point on the line of the collinear corners, so
    // that row cannot pass merely because the segment goes elsewhere.
    CkldVector3 start = V(0.5f, -1, 0.5f), end = V(0.5f, 1, 0.5f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(IntersectSegmentTriangle(&end, &start, &r.a, &r.b, &r.c, nullptr), 0);
        EXPECT_EQ(IntersectSegmentTriangleSlide(&end, &start, &r.a, &r.b, &r.c, nullptr, nullptr, nullptr),
                  0);
    }
    EXPECT_EQ(IntersectSegmentTriangle(&end, nullptr, &kA, &kB, &kC, nullptr), 0);
    EXPECT_EQ(IntersectSegmentTriangleSlide(&end, &start, &kA, nullptr, &kC, nullptr, nullptr, nullptr), 0);
}

TEST(GeometryTest, SlideGivesDirectionAndAngleAtTheEndPoint) {
    // From below, slanting in +x: crosses at (0.5, 0, 0.5) and ends at (1.5, 1, 0.5), whose
    // projection onto the plane is (1.5, 0, 0.5).
    CkldVector3 start = V(-0.5f, -1, 0.5f), end = V(1.5f, 1, 0.5f), hit, dir;
    // The direction points from the projected end back to the hit, from x = 1.5 to 0.5. The angle
    // sits at the end point, between the way to its projection and the way to the hit: both legs
    // are 1 long, so it is 45 degrees.
    double angle = -1;
    ASSERT_EQ(IntersectSegmentTriangleSlide(&end, &start, &kA, &kB, &kC, &hit, &dir, &angle), 1);
    ExpectNear(hit, V(0.5f, 0, 0.5f));
    ExpectNear(dir, V(-1, 0, 0));
    EXPECT_NEAR(angle, 45.0, 1e-4);
    // Straight up: the projection is the hit point itself; direction zero, angle 0.
    start = V(0.5f, -1, 0.5f);
    end = V(0.5f, 1, 0.5f);
    ASSERT_EQ(IntersectSegmentTriangleSlide(&end, &start, &kA, &kB, &kC, &hit, &dir, &angle), 1);
    ExpectNear(dir, V(0, 0, 0), 1e-6f);
    EXPECT_NEAR(angle, 0.0, 1e-3);
}

TEST(GeometryTest, TriangleOutsideBoxTable) {
    // The three minimums come first, then the three maximums.
    const float box[6] = {-1, -1, -1, 1, 1, 1};
    struct Row {
        const char* name;
        CkldVector3 p0, p1, p2;
        // Set only when the three points lie beyond one and the same face. A point exactly on a
        // face is not beyond it, and points past different faces give 0, because the triangle may
        // still cross the box.
        int outside;
    } rows[] = {
        {"one point inside", V(0, 0, 0), V(5, 5, 5), V(-5, 5, 5), 0},
        {"all left", V(-2, 0, 0), V(-3, 5, 0), V(-1.5f, -5, 9), 1},
        {"all right", V(2, 0, 0), V(3, 5, 0), V(1.5f, -5, 9), 1},
        {"all below", V(0, -2, 0), V(5, -3, 0), V(-9, -1.5f, 9), 1},
        {"all above", V(0, 2, 0), V(5, 3, 0), V(-9, 1.5f, 9), 1},
        {"all in front", V(0, 0, -2), V(5, 0, -3), V(-9, 9, -1.5f), 1},
        {"all behind", V(0, 0, 2), V(5, 0, 3), V(-9, 9, 1.5f), 1},
        {"one point on the face", V(-1, 0, 0), V(-3, 5, 0), V(-2, -5, 9), 0},
        {"straddling without a corner inside", V(-5, 0, 0), V(5, 0, 0), V(0, 5, 0), 0},
        {"beyond two different faces", V(-2, 0, 0), V(2, 0, 0), V(0, 3, 0), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(IsTriangleOutsideBox(&r.p0, &r.p1, &r.p2, box), r.outside);
    }
    // This point is beyond the box, so valid arguments would give 1. Null input gives 0, the same
    // answer as for a triangle that cannot be ruled out.
    CkldVector3 p = V(5, 5, 5);
    EXPECT_EQ(IsTriangleOutsideBox(&p, &p, &p, nullptr), 0);
    EXPECT_EQ(IsTriangleOutsideBox(&p, nullptr, &p, box), 0);
}

TEST(GeometryTest, QuadraticBezierTable) {
    CkldVector3 s = V(0, 0, 0), e = V(4, 0, 0), c = V(2, 4, 2);
    // The weights are (1-t)^2 for the start, 2t(1-t) for the control point and t^2 for the end. At
    // t = 0.25 they are 0.5625, 0.375 and 0.0625, so x is 0.375 * 2 + 0.0625 * 4 = 1. The start
    // adds nothing because it is the origin.
    struct Row {
        float t;
        CkldVector3 want;
    } rows[] = {
        {0.0f, s},
        {1.0f, e},
        {0.5f, V(0.25f * 0 + 0.5f * 2 + 0.25f * 4, 0.5f * 4, 0.5f * 2)},
        {0.25f, V(0.375f * 2 + 0.0625f * 4, 0.375f * 4, 0.375f * 2)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.t);
        CkldVector3 out;
        EXPECT_EQ(QuadraticBezier(&s, &e, &c, &out, r.t), &out);
        ExpectNear(out, r.want, 1e-6f);
    }
    // The out point may be one of the inputs.
    CkldVector3 control = c;
    // The result replaces the copied control point, leaving c intact for the last call.
    QuadraticBezier(&s, &e, &control, &control, 0.5f);
    ExpectNear(control, V(2, 2, 1), 1e-6f);
    EXPECT_EQ(QuadraticBezier(&s, &e, &c, nullptr, 0.5f), nullptr);
}
} // namespace
