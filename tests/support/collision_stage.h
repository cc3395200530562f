// Stages built in code for the movement and contact tests: the stage box and its collision
// triangles given directly (no model file), in the order they are added.
#pragma once

#include "battle/stage_file.h"
#include "engine/math/vector.h"

#include <cstdint>
#include <vector>

class CollisionStage {
  public:
    // A box of these half extents with a collision model that has no triangles yet.
    explicit CollisionStage(const CkldVector3& halfExtents = CkldVector3::Make(250, 100, 250));
    CollisionStage(const CollisionStage&) = delete;
    CollisionStage& operator=(const CollisionStage&) = delete;

    // Two triangles over the corners a b c d whose normal ((c1 - c0) x (c2 - c1)) points along
    // facing; answers the index of the first.
    uint32_t AddQuad(const CkldVector3& a, const CkldVector3& b, const CkldVector3& c, const CkldVector3& d,
                     const CkldVector3& facing);
    // One triangle with exactly these corners, or with raw vertex indexes (which may point past
    // the vertices).
    void AddTriangle(const CkldVector3& a, const CkldVector3& b, const CkldVector3& c);
    void AddRawTriangle(uint16_t i, uint16_t j, uint16_t k);
    // A floor at height y over the whole box, facing up.
    void AddFloor(float y);
    // A wall across the box at x = at, facing toward -x or +x by `towardLow`.
    void AddWallAtX(float at, bool towardLow);
    // A slope rising along +x from height y0 at x0 to y1 at x1, facing up.
    void AddSlope(float x0, float y0, float x1, float y1);
    // A box-shaped pillar (four outward sides and its top) from min to max.
    void AddPillar(const CkldVector3& min, const CkldVector3& max);

    CStage* Get(); // the stage with its arrays pointing at the current triangles
    void DropCollisionModel() { stage_.collisionFlag = 0; }

  private:
    CStage stage_{};
    std::vector<CkldVector3> vertices_;
    std::vector<uint16_t> indices_;
};
