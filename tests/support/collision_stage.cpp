/*
 * Collects vertices and 16-bit indexes in two growing arrays, which the shape helpers fill through
 * AddQuad, and hands them out as a stage through Get. Triangle numbers follow the order of the
 * calls, and the stage borrows the arrays, so the builder must outlive its use.
 */
#include "tests/support/collision_stage.h"

CollisionStage::CollisionStage(const CkldVector3& halfExtents) {
    stage_.halfExtents = halfExtents;
    stage_.collisionFlag = 1;
    for (CkldVector3& p : stage_.startPositions)
        p = CkldVector3::Make(0, 0, 0);
}

// The corners must go round the quad in order, either way. The answer is the triangle count before
// adding: 0 for the first quad, 2 for the next.
uint32_t CollisionStage::AddQuad(const CkldVector3& a, const CkldVector3& b, const CkldVector3& c,
                                 const CkldVector3& d, const CkldVector3& facing) {
    const uint16_t base = uint16_t(vertices_.size());
    vertices_.insert(vertices_.end(), {a, b, c, d});
    const CkldVector3 ab = b - a, bc = c - b;
    // For a floor with half extents of 250, ab is (500, 0, 0) and bc is (0, 0, 500); their cross
    // product has y = -250000, against the upward facing, so the second order is used and reverses
    // both triangles.
    const bool along = ab.CrossProduct(&bc).Dot(&facing) > 0;
    static const uint16_t order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
    const uint32_t first = uint32_t(indices_.size() / 3);
    for (uint16_t k : order[along ? 0 : 1])
        indices_.push_back(uint16_t(base + k));
    return first;
}

void CollisionStage::AddTriangle(const CkldVector3& a, const CkldVector3& b, const CkldVector3& c) {
    const uint16_t base = uint16_t(vertices_.size());
    vertices_.insert(vertices_.end(), {a, b, c});
    indices_.insert(indices_.end(), {base, uint16_t(base + 1), uint16_t(base + 2)});
}

// The indexes go in unchecked and no vertex is added, so a test can build a broken model on
// purpose.
void CollisionStage::AddRawTriangle(uint16_t i, uint16_t j, uint16_t k) {
    indices_.insert(indices_.end(), {i, j, k});
}

void CollisionStage::AddFloor(float y) {
    const CkldVector3 h = stage_.halfExtents;
    AddQuad(CkldVector3::Make(-h.x, y, -h.z), CkldVector3::Make(h.x, y, -h.z), CkldVector3::Make(h.x, y, h.z),
            CkldVector3::Make(-h.x, y, h.z), CkldVector3::Make(0, 1, 0));
}

void CollisionStage::AddWallAtX(float at, bool towardLow) {
    const CkldVector3 h = stage_.halfExtents;
    AddQuad(CkldVector3::Make(at, -h.y, -h.z), CkldVector3::Make(at, h.y, -h.z),
            CkldVector3::Make(at, h.y, h.z), CkldVector3::Make(at, -h.y, h.z),
            CkldVector3::Make(towardLow ? -1.0f : 1.0f, 0, 0));
}

void CollisionStage::AddSlope(float x0, float y0, float x1, float y1) {
    const CkldVector3 h = stage_.halfExtents;
    AddQuad(CkldVector3::Make(x0, y0, -h.z), CkldVector3::Make(x1, y1, -h.z), CkldVector3::Make(x1, y1, h.z),
            CkldVector3::Make(x0, y0, h.z), CkldVector3::Make(0, 1, 0));
}

// There is no bottom face. Each side passes its outward direction, so the corner order need not be
// worked out by hand.
void CollisionStage::AddPillar(const CkldVector3& lo, const CkldVector3& hi) {
    auto P = [](float x, float y, float z) { return CkldVector3::Make(x, y, z); };
    AddQuad(P(lo.x, lo.y, lo.z), P(lo.x, hi.y, lo.z), P(lo.x, hi.y, hi.z), P(lo.x, lo.y, hi.z), P(-1, 0, 0));
    AddQuad(P(hi.x, lo.y, lo.z), P(hi.x, hi.y, lo.z), P(hi.x, hi.y, hi.z), P(hi.x, lo.y, hi.z), P(1, 0, 0));
    AddQuad(P(lo.x, lo.y, lo.z), P(hi.x, lo.y, lo.z), P(hi.x, hi.y, lo.z), P(lo.x, hi.y, lo.z), P(0, 0, -1));
    AddQuad(P(lo.x, lo.y, hi.z), P(hi.x, lo.y, hi.z), P(hi.x, hi.y, hi.z), P(lo.x, hi.y, hi.z), P(0, 0, 1));
    AddQuad(P(lo.x, hi.y, lo.z), P(hi.x, hi.y, lo.z), P(hi.x, hi.y, hi.z), P(lo.x, hi.y, hi.z), P(0, 1, 0));
}

// Adding more geometry can move the arrays and changes the counts, so call this again after each
// addition before using the stage.
CStage* CollisionStage::Get() {
    stage_.collisionVertices = CMeshVertexPositions{vertices_.data(), 12, uint32_t(vertices_.size())};
    stage_.collisionIndices = CMeshFaceIndices{indices_.data(), uint32_t(indices_.size() / 3)};
    return &stage_;
}
