// Stage collision: the camera ray, keeping spheres inside the box and out of the mesh, and the
// collision arrays in the mesh's own triangle order.
#include "battle/stage_file.h"
#include "engine/graphics/resource_tables.h"
#include "engine/pack_file.h"
#include "fighter/battle_camera.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/stage_writer.h"
#include "tools/writers/triangle_mesh_writer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// A stage box of 100 x 50 x 100 with the given triangles as its loaded collision arrays.
struct MeshStage {
    CStage stage{};
    // The stage's arrays point into these two vectors, so they must not be resized while the stage
    // is in use. A copied MeshStage would still point into the vectors of its source.
    std::vector<CkldVector3> vertices;
    std::vector<uint16_t> indices;
    MeshStage(const std::vector<CkldVector3>& v, const std::vector<uint16_t>& i) : vertices(v), indices(i) {
        stage.halfExtents = CkldVector3::Make(100, 50, 100);
        stage.collisionFlag = 1;
        stage.collisionVertices = CMeshVertexPositions{vertices.data(), 12, uint32_t(vertices.size())};
        // Three indices make a face, so the six of a floor give 2; the division drops an
        // unfinished triangle at the end.
        stage.collisionIndices = CMeshFaceIndices{indices.data(), uint32_t(indices.size() / 3)};
    }
};

CkldVector3 V(float x, float y, float z) {
    return CkldVector3::Make(x, y, z);
}

// A floor at height y, facing up (its normal (b - a) x (c - b) points to +y).
std::vector<CkldVector3> Floor(float y) {
    return {V(-50, y, -50), V(-50, y, 50), V(50, y, 50), V(50, y, -50)};
}
// Both triangles wind the same way, so both face up: for 0, 1, 2 the normal is (0, 0, 100) x (100,
// 0, 0) = (0, 10000, 0).
const std::vector<uint16_t> kFloorTriangles = {0, 1, 2, 0, 2, 3};
} // namespace

TEST(StageCollision, CameraRayClampsToTheBoxAndHitsWithinTwelveUnits) {
    // Without flag or arrays this stage has no mesh, so the rows test the clamp to the box alone.
    CStage plain{};
    plain.halfExtents = V(100, 50, 100);
    struct Row {
        const char* what;
        CkldVector3 eye;
        CkldVector3 expect;
        // 1 when x or z reaches the limit, even if the eye does not move: exactly 100 counts.
        // Height does not count, as y = 999 passes a box of half height 50.
        uint32_t result;
    } rows[] = {
        {"inside", V(10, 80, -20), V(10, 80, -20), 0},
        {"beyond x", V(150, 0, 0), V(100, 0, 0), 1},
        {"below -z", V(0, 0, -130), V(0, 0, -100), 1},
        {"exactly on the limit", V(100, 0, 0), V(100, 0, 0), 1},
        {"y is free", V(0, 999, 0), V(0, 999, 0), 0},
    };
    for (const Row& r : rows) {
        CkldVector3 eye = r.eye, dir = V(0, 0, 1);
        EXPECT_EQ(plain.Intersect(&eye, &dir), r.result) << r.what;
        EXPECT_FALSE(eye.NotEqual(r.expect)) << r.what;
    }
    // With a mesh: a floor 12 below is reached, 12.5 below is not.
    for (float depth : {12.0f, 12.5f}) {
        MeshStage m(Floor(-depth), kFloorTriangles);
        CBattleCamera cam{};
        // At x = z = 0 the ray meets the diagonal shared by the two triangles, so a hit on an edge
        // has to count.
        cam.goalEye = V(0, 0, 0);
        // Deliberately not of unit length: the reach is 12 units, not 12 times this vector, which
        // would be 36 and reach the floor at 12.5 too.
        cam.direction = V(0, -3, 0);
        uint32_t got = m.stage.Intersect(&cam);
        EXPECT_EQ(got, depth <= 12.0f ? 1u : 0u) << depth;
        // On a hit the goal eye is moved onto the floor, to -12; otherwise it stays at 0.
        EXPECT_NEAR(cam.goalEye.y, depth <= 12.0f ? -depth : 0.0f, 1e-4f) << depth;
    }
    // A clamp is not reported in the mesh branch.
    MeshStage m(Floor(-40), kFloorTriangles);
    // Looks up from above the floor, so there is no mesh hit to report, yet x is still brought
    // back to 100.
    CkldVector3 eye = V(150, 0, 0), dir = V(0, 1, 0);
    EXPECT_EQ(m.stage.Intersect(&eye, &dir), 0u);
    EXPECT_EQ(eye.x, 100.0f);
}

TEST(StageCollision, KeepInStageLiftsOntoFloorsAndPushesOffWalls) {
    struct Row {
        const char* what;
        std::vector<CkldVector3> vertices;
        std::vector<uint16_t> triangles;
        CkldVector3 centre;
        float radius;
        // A lifted sphere rests on the floor: height plus radius, so 10 + 3 = 13 and -1 + 3 = 2.
        // The box keeps the whole sphere inside, 100 - 5 = 95. Of the floors at 10 and 5 the later
        // one gives 5 + 1 = 6.
        CkldVector3 expect;
        // 1 if the sphere was moved. A triangle with an index past its vertices is skipped: the
        // floor at 10 would otherwise lift the sphere in the last row.
        uint32_t result;
    } rows[] = {
        {"below a floor", Floor(10), kFloorTriangles, V(5, 0, 5), 3, V(5, 13, 5), 1},
        {"above every floor", Floor(-10), kFloorTriangles, V(5, 0, 5), 3, V(5, 0, 5), 0},
        {"bottom crosses the floor", Floor(-1), kFloorTriangles, V(5, 0, 5), 3, V(5, 2, 5), 1},
        // A wall at x = 0 facing +x: a sphere 2 in front is pushed to 3, one behind stays.
        {"touching the wall's face",
         {V(0, -10, -10), V(0, 10, -10), V(0, 10, 10), V(0, -10, 10)},
         {0, 1, 2, 0, 2, 3},
         V(2, 0, 0),
         3,
         V(3, 0, 0),
         1},
        {"behind the wall",
         {V(0, -10, -10), V(0, 10, -10), V(0, 10, 10), V(0, -10, 10)},
         {0, 1, 2, 0, 2, 3},
         V(-2, 0, 0),
         3,
         V(-2, 0, 0),
         0},
        {"outside the box", Floor(-60), kFloorTriangles, V(0, 0, 120), 5, V(0, 0, 95), 1},
        // Two floors crossed: the last in index order decides.
        {"last floor holds",
         {V(-50, 10, -50), V(-50, 10, 50), V(50, 10, 50), V(-50, 5, -50), V(-50, 5, 50), V(50, 5, 50)},
         {0, 1, 2, 3, 4, 5},
         V(-20, 0, 10),
         1,
         V(-20, 6, 10),
         1},
        {"index beyond the vertices", Floor(10), {0, 1, 9}, V(5, 0, 5), 3, V(5, 0, 5), 0},
    };
    for (const Row& r : rows) {
        MeshStage m(r.vertices, r.triangles);
        CkldVector3 c = r.centre;
        EXPECT_EQ(KeepInStage(&m.stage, &c, r.radius), r.result) << r.what;
        EXPECT_NEAR(c.x, r.expect.x, 1e-4f) << r.what;
        EXPECT_NEAR(c.y, r.expect.y, 1e-4f) << r.what;
        EXPECT_NEAR(c.z, r.expect.z, 1e-4f) << r.what;
    }
}

TEST(StageCollision, LoadedArraysFollowTheMeshFileOrder) {
    TempFolder dir(true);
    // Triangles written in a deliberate order; the copy keeps it.
    std::vector<float> pos = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 2, 0, 0};
    // The second triangle (0, 1, 4) lies on one line and has no area. It must survive loading as
    // well, or the face count of 3 and the order after it would be wrong.
    std::vector<uint32_t> tris = {3, 2, 1, 0, 1, 4, 1, 0, 3};
    TestStage t;
    t.model = "Stage\\m.x";
    t.collision = "Stage\\c.x";
    t.collisionFlag = 1;
    // The model has a single triangle, so collision arrays taken from it by mistake would show in
    // the face count.
    std::string model = MakeTriangleMeshX({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    ASSERT_TRUE(WriteTestPack(dir.File("s.gdp"),
                              {{"Stage\\m.x", model}, {"Stage\\c.x", MakeTriangleMeshX(pos, tris)}}));
    CPackFile pack;
    ASSERT_TRUE(pack.Open("s.gdp"));
    std::string bytes = MakeStage(t);
    CStage s{};
    ASSERT_EQ(s.ReadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1);
    // LoadResources takes slots from these counters and moves them on: the model gets mesh slot
    // 600 and the collision mesh 601, which leaves 602 as the next free one.
    uint16_t textures = 600, meshes = 600, effects = 600;
    ASSERT_EQ(s.LoadResources(&pack, &textures, &meshes, &effects, 1), 1);
    EXPECT_EQ(meshes, 602);
    EXPECT_EQ(s.modelSlot, 600);
    EXPECT_EQ(s.collisionSlot, 601);
    EXPECT_EQ(s.shadedSlot, STAGE_NO_SLOT);
    ASSERT_EQ(s.GetCollisionIndices()->faceCount, 3u);
    const CMeshVertexPositions* v = s.GetCollisionVertices();
    for (uint32_t i = 0; i < 9; ++i) {
        uint16_t k = s.GetCollisionIndices()->indices[i];
        // Must hold before k is used to read the positions below.
        ASSERT_LT(k, v->count);
        // Positions are compared rather than index values, so the loader may number its vertices
        // differently. For i = 0 the file's vertex is 3, whose x is pos[9] = 0 and z is pos[11] =
        // 1.
        EXPECT_EQ(v->positions[k].x, pos[tris[i] * 3]) << i;
        EXPECT_EQ(v->positions[k].z, pos[tris[i] * 3 + 2]) << i;
    }
    s.ReleaseResources();
    EXPECT_EQ(s.GetCollisionIndices()->indices, nullptr);
    EXPECT_EQ(GetMesh(600), nullptr);
    EXPECT_EQ(GetMesh(601), nullptr);
    s.Destroy();
    FreeAllMeshes();
}
