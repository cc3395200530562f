// Collision tests of spheres, segments, triangles and boxes, and the quadratic curve.
#include "engine/math/geometry.h"

#include <cmath>

namespace {
// The point between two spheres: on the line of centres, radiusA minus half the gap from A.
CkldVector3 ContactPoint(const CkldVector3& a, float radiusA, const CkldVector3& b, float radii) {
    CkldVector3 d = b - a;
    float gap = d.Length() - radii;
    return a + d.Normalized() * (radiusA - gap * 0.5f);
}

// The triangle's unit normal and plane offset: N = unit((B - A) x (C - B)), d = -(N . A).
struct TrianglePlane {
    CkldVector3 normal;
    float offset;
};

TrianglePlane PlaneOf(const CkldVector3& a, const CkldVector3& b, const CkldVector3& c) {
    CkldVector3 ab = b - a, bc = c - b;
    TrianglePlane p;
    p.normal = ab.CrossProduct(&bc).Normalized();
    p.offset = -p.normal.Dot(&a);
    return p;
}

// Inside test on the triangle's plane; points on an edge are inside.
bool IsInsideTriangle(const CkldVector3& p, const CkldVector3& a, const CkldVector3& b, const CkldVector3& c,
                      const CkldVector3& n) {
    const CkldVector3* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const CkldVector3& from = *corners[i];
        CkldVector3 edge = *corners[(i + 1) % 3] - from, toP = p - from;
        if (edge.CrossProduct(&toP).Dot(&n) < 0.0f) return false;
    }
    return true;
}

// The segment's crossing with the triangle's plane at t in [0, 1] and inside the triangle.
// denom is the segment's run along the normal, for callers that care about the direction.
bool CrossTriangle(const CkldVector3& end, const CkldVector3& start, const CkldVector3& a,
                   const CkldVector3& b, const CkldVector3& c, const TrianglePlane& plane, float denom,
                   CkldVector3* p) {
    float dist = start.Dot(&plane.normal) + plane.offset;
    float t = -dist / denom;
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    *p = start + (end - start) * t;
    return IsInsideTriangle(*p, a, b, c, plane.normal);
}
} // namespace

int IntersectMovingSpheres(CkldVector3* posA, float radiusA, const CkldVector3* stepA, CkldVector3* posB,
                           float radiusB, const CkldVector3* stepB, CkldVector3* contact, uint32_t moveFlag) {
    if (!posA || !stepA || !posB || !stepB) return 0;
    CkldVector3 d = *posB - *posA;
    float radii = radiusA + radiusB;
    if (radii >= d.Length()) {
        if (contact) *contact = ContactPoint(*posA, radiusA, *posB, radii);
        return 1;
    }
    CkldVector3 v = *stepB - *stepA;
    float a = v.LengthSq();
    if (a == 0.0f) return 0;
    float b = d.Dot(&v);
    float c = d.LengthSq();
    float discriminant = b * b - (c - radii * radii) * a;
    if (discriminant < 0.0f) return 0;
    float s = std::sqrt(discriminant);
    float t1 = (s - b) / a;
    float t2 = (-b - s) / a;
    bool t1In = t1 >= 0.0f && t1 <= 1.0f, t2In = t2 >= 0.0f && t2 <= 1.0f;
    if (!t1In && !t2In) return 0;
    // The earlier root is the moment of contact; a rounding-made negative root (only the later
    // one in range) would move the spheres backwards, so it counts as the start of the step.
    float t = t2 > 0.0f ? t2 : 0.0f;
    CkldVector3 movedA = *posA + *stepA * t, movedB = *posB + *stepB * t;
    if (moveFlag) {
        *posA = movedA;
        *posB = movedB;
    }
    if (contact) *contact = ContactPoint(movedA, radiusA, movedB, radii);
    return 1;
}

int IntersectSegmentPlane(const CkldVector3* end, const CkldVector3* start, const CkldVector3* planePoint,
                          const CkldVector3* normal, CkldVector3* hit) {
    if (!end || !start || !planePoint || !normal) return 0;
    CkldVector3 run = *end - *start;
    float dist = (*start - *planePoint).Dot(normal);
    float denom = run.Dot(normal);
    if (denom == 0.0f) return 0;
    float t = -dist / denom;
    if (!(t >= 0.0f && t <= 1.0f)) return 0;
    if (hit) *hit = *start + run * t;
    return 1;
}

int IntersectSegmentTriangle(const CkldVector3* end, const CkldVector3* start, const CkldVector3* a,
                             const CkldVector3* b, const CkldVector3* c, CkldVector3* hit) {
    if (!end || !start || !a || !b || !c) return 0;
    TrianglePlane plane = PlaneOf(*a, *b, *c);
    float denom = (*end - *start).Dot(&plane.normal);
    if (denom == 0.0f) return 0;
    CkldVector3 p;
    if (!CrossTriangle(*end, *start, *a, *b, *c, plane, denom, &p)) return 0;
    if (hit) *hit = p;
    return 1;
}

int IntersectSegmentTriangleSlide(const CkldVector3* end, const CkldVector3* start, const CkldVector3* a,
                                  const CkldVector3* b, const CkldVector3* c, CkldVector3* hit,
                                  CkldVector3* slideDir, double* slideAngle) {
    if (!end || !start || !a || !b || !c) return 0;
    TrianglePlane plane = PlaneOf(*a, *b, *c);
    float denom = (*end - *start).Dot(&plane.normal);
    if (!(denom > 0.0f)) return 0;
    CkldVector3 p;
    if (!CrossTriangle(*end, *start, *a, *b, *c, plane, denom, &p)) return 0;
    if (hit) *hit = p;
    // The end point dropped onto the triangle's plane.
    CkldVector3 q = *end - plane.normal * (end->Dot(&plane.normal) + plane.offset);
    if (slideDir) *slideDir = (p - q).Normalized();
    if (slideAngle) {
        CkldVector3 toP = p - *end, toQ = q - *end;
        *slideAngle = double(toP.AngleTo(&toQ));
    }
    return 1;
}

int IsTriangleOutsideBox(const CkldVector3* p0, const CkldVector3* p1, const CkldVector3* p2,
                         const float* box) {
    if (!p0 || !p1 || !p2 || !box) return 0;
    const CkldVector3* pts[3] = {p0, p1, p2};
    // Axis by axis: all three below the minimum, then all three above the maximum.
    for (int axis = 0; axis < 3; ++axis) {
        float lo = box[axis], hi = box[axis + 3];
        bool below = true, above = true;
        for (const CkldVector3* p : pts) {
            float v = axis == 0 ? p->x : axis == 1 ? p->y : p->z;
            below = below && v < lo;
            above = above && v > hi;
        }
        if (below || above) return 1;
    }
    return 0;
}

CkldVector3* QuadraticBezier(const CkldVector3* start, const CkldVector3* end, const CkldVector3* control,
                             CkldVector3* out, float t) {
    if (!start || !end || !control || !out) return out;
    CkldVector3 s = *start;
    CkldVector3 r = s;
    r += (*control - s) * (2.0f * t * (1.0f - t));
    r += (*end - s) * (t * t);
    *out = r;
    return out;
}
