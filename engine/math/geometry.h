// Collision tests on points and vectors: moving spheres, segments against planes and
// triangles, triangle-box rejection, and a point on a quadratic Bezier curve.
// Every segment runs from its start (parameter 0) to its end (parameter 1); the end comes first.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

// 1 when sphere A (moving by stepA) and sphere B (moving by stepB) touch at the start or during
// the step. contact may be null; with moveFlag set both positions are moved to the moment of contact.
int IntersectMovingSpheres(CkldVector3* posA, float radiusA, const CkldVector3* stepA, CkldVector3* posB,
                           float radiusB, const CkldVector3* stepB, CkldVector3* contact, uint32_t moveFlag);
// 1 when the segment crosses the plane through planePoint with the given normal (either way).
int IntersectSegmentPlane(const CkldVector3* end, const CkldVector3* start, const CkldVector3* planePoint,
                          const CkldVector3* normal, CkldVector3* hit);
// 1 when the segment crosses triangle ABC (either way; edges count as inside).
int IntersectSegmentTriangle(const CkldVector3* end, const CkldVector3* start, const CkldVector3* a,
                             const CkldVector3* b, const CkldVector3* c, CkldVector3* hit);
// 1 when the segment enters triangle ABC from its back (running along the face normal); also gives
// the direction to slide along the face and the angle in degrees at the end point. Outs may be null.
int IntersectSegmentTriangleSlide(const CkldVector3* end, const CkldVector3* start, const CkldVector3* a,
                                  const CkldVector3* b, const CkldVector3* c, CkldVector3* hit,
                                  CkldVector3* slideDir, double* slideAngle);
// 1 when all three points lie strictly beyond one face of the box (min x, y, z, max x, y, z).
int IsTriangleOutsideBox(const CkldVector3* p0, const CkldVector3* p1, const CkldVector3* p2,
                         const float* box);
// The point at t of the curve from start to end with one control point; written into out, returns out.
CkldVector3* QuadraticBezier(const CkldVector3* start, const CkldVector3* end, const CkldVector3* control,
                             CkldVector3* out, float t);
