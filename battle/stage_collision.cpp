// Stage collision: the camera ray, keeping a sphere inside the box and out of the mesh.
#include "battle/stage_file.h"
#include "engine/math/geometry.h"
#include "fighter/battle_camera.h"

#include <cmath>

namespace {
// Lower limit first (at or below it: set to it), then the upper; true when either was set.
bool ClampAxis(float* v, float low, float high) {
    if (*v <= low) {
        *v = low;
        return true;
    }
    if (*v >= high) {
        *v = high;
        return true;
    }
    return false;
}

// Corners of triangle i; false when an index lies outside the vertex array.
bool TriangleCorners(const CStage* s, uint32_t i, CkldVector3* a, CkldVector3* b, CkldVector3* c) {
    const uint16_t* idx = s->collisionIndices.indices + size_t(i) * 3;
    uint32_t n = s->collisionVertices.count;
    if (idx[0] >= n || idx[1] >= n || idx[2] >= n) return false;
    const CkldVector3* v = s->collisionVertices.positions;
    *a = v[idx[0]];
    *b = v[idx[1]];
    *c = v[idx[2]];
    return true;
}

bool HasTriangles(const CStage* s) {
    return s->collisionIndices.indices && s->collisionVertices.positions;
}

// Distance along the unit ray to triangle abc (either face), or a negative value for a miss.
float RayTriangle(const CkldVector3& o, const CkldVector3& d, const CkldVector3& a, const CkldVector3& b,
                  const CkldVector3& c) {
    CkldVector3 e1 = b - a, e2 = c - a;
    CkldVector3 p = d.CrossProduct(&e2);
    float det = e1.Dot(&p);
    if (std::fabs(det) < 1e-12f) return -1.0f;
    float inv = 1.0f / det;
    CkldVector3 s = o - a;
    float u = s.Dot(&p) * inv;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    CkldVector3 q = s.CrossProduct(&e1);
    float v = d.Dot(&q) * inv;
    if (v < 0.0f || u + v > 1.0f) return -1.0f;
    return e2.Dot(&q) * inv;
}
} // namespace

uint32_t CStage::Intersect(CkldVector3* position, const CkldVector3* direction) {
    if (!position || !direction) return 0;
    bool clampedX = ClampAxis(&position->x, -halfExtents.x, halfExtents.x);
    bool clampedZ = ClampAxis(&position->z, -halfExtents.z, halfExtents.z);
    uint32_t result = clampedX || clampedZ ? 1 : 0;
    if (!collisionFlag) return result;
    // The collision mesh as copied at load; a stage without one has nothing to hit.
    if (!HasTriangles(this)) return 0;
    CkldVector3 d = direction->Normalized();
    float nearest = -1.0f;
    for (uint32_t i = 0; i < collisionIndices.faceCount; ++i) {
        CkldVector3 a, b, c;
        if (!TriangleCorners(this, i, &a, &b, &c)) continue;
        float t = RayTriangle(*position, d, a, b, c);
        if (t >= 0.0f && (nearest < 0.0f || t < nearest)) nearest = t;
    }
    if (nearest >= 0.0f && nearest <= 12.0f) {
        *position += d * nearest;
        return 1;
    }
    return 0;
}

uint32_t CStage::Intersect(CBattleCamera* camera) {
    return camera ? Intersect(&camera->goalEye, &camera->direction) : 0;
}

uint32_t CStage::GetTriangleCount() const {
    return HasTriangles(this) ? collisionIndices.faceCount : 0;
}

bool CStage::GetTriangle(uint32_t i, CkldVector3* a, CkldVector3* b, CkldVector3* c) const {
    return i < GetTriangleCount() && TriangleCorners(this, i, a, b, c);
}

uint32_t KeepInStage(CStage* stage, CkldVector3* centre, float r) {
    if (!stage || !centre) return 0;
    const CkldVector3& h = stage->halfExtents;
    bool x = ClampAxis(&centre->x, r - h.x, h.x - r);
    bool y = ClampAxis(&centre->y, r - h.y, h.y - r);
    bool z = ClampAxis(&centre->z, r - h.z, h.z - r);
    uint32_t result = x || y || z ? 1 : 0;
    if (!stage->collisionFlag || !HasTriangles(stage)) return result;
    // Ground: from the box top straight down to the sphere's bottom; the last crossing holds.
    const CkldVector3 bottom = *centre - CkldVector3::Make(0.0f, r, 0.0f);
    const CkldVector3 top = CkldVector3::Make(centre->x, h.y, centre->z);
    uint32_t count = stage->collisionIndices.faceCount;
    for (uint32_t i = 0; i < count; ++i) {
        CkldVector3 a, b, c, hit;
        if (!TriangleCorners(stage, i, &a, &b, &c)) continue;
        if (IntersectSegmentTriangle(&bottom, &top, &a, &b, &c, &hit)) {
            *centre = hit + CkldVector3::Make(0.0f, r, 0.0f);
            result = 1;
        }
    }
    // Walls: from the centre back against each face's normal by r.
    for (uint32_t i = 0; i < count; ++i) {
        CkldVector3 a, b, c, hit;
        if (!TriangleCorners(stage, i, &a, &b, &c)) continue;
        CkldVector3 cb = c - b;
        CkldVector3 n = (b - a).CrossProduct(&cb).Normalized();
        CkldVector3 from = *centre;
        CkldVector3 to = from - n * r;
        if (IntersectSegmentTriangle(&to, &from, &a, &b, &c, &hit)) {
            *centre = hit + n * r;
            result = 1;
        }
    }
    return result;
}
