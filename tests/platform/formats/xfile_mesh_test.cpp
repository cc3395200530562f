// Triangle meshes, subsets, bounding spheres, ray hits, skin info and CPU skinning.
#include "platform/formats/xfile_mesh.h"
#include "tools/writers/xfile_writer.h"

#include <gtest/gtest.h>

namespace {

XMatrix Translation(float x, float y, float z) {
    // The offset goes in elements 12 to 14, the last row, because points are row vectors
    // multiplied from the left.
    XMatrix m = XMatrixIdentity();
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

} // namespace

TEST(XMesh, SplitsCornersTriangulatesAndSortsByAttribute) {
    const XFileData model = XSampleModel();
    XMesh m;
    ASSERT_EQ(XMeshBuild(model.meshes[0], nullptr, m, nullptr), 1);
    EXPECT_EQ(m.fvf, XFVF_XYZ | XFVF_NORMAL | XFVF_TEX1);
    // 12 bytes of position, 12 of normal and 8 of one texture coordinate pair.
    EXPECT_EQ(XFvfStride(m.fvf), 32u);
    // Positions 1 and 2 carry two normals each: 5 positions become 7 vertices.
    EXPECT_EQ(m.VertexCount(), 7u);
    // Maps each vertex to the position it came from. Vertices 4 and 6 are second copies of
    // positions 1 and 2, made for the triangle whose normal differs from the quad's.
    EXPECT_EQ(m.sourceVertex, (std::vector<uint32_t>{0, 1, 2, 3, 1, 4, 2}));
    // The quad 0 1 2 3 is cut as a fan from its first corner, into 0 1 2 and 0 2 3; both halves
    // inherit its attribute 1.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m.attributes, (std::vector<uint32_t>{1, 1, 0}));
    // Sorting moves whole triangles and keeps the order of those with equal attributes; the
    // vertices are not renumbered.
    XMeshAttributeSort(m);
    EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0, 1, 1}));
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{4, 5, 6, 0, 1, 2, 0, 2, 3}));
    uint32_t start, count;
    // Start and count are in triangles, not indices, and describe one run only because the mesh
    // has been sorted.
    ASSERT_EQ(XMeshSubset(m, 1, &start, &count), 1);
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(XMeshSubset(m, 5, &start, &count), 0);
    // The vertex limit of 16-bit meshes.
    EXPECT_EQ(XMeshBuild(model.meshes[0], nullptr, m, nullptr, 6), 0);
}

TEST(XMesh, CollapsedMeshIsPlacedByItsFrames) {
    XMesh m;
    ASSERT_EQ(XMeshBuildCollapsed(XSampleModel(), m, nullptr), 1);
    // Root (0 1 0) then Body (0 0 2).
    EXPECT_FLOAT_EQ(m.positions[0], 0.0f);
    EXPECT_FLOAT_EQ(m.positions[1], 1.0f);
    EXPECT_FLOAT_EQ(m.positions[2], 2.0f);
    EXPECT_EQ(m.materials.size(), 2u);
    // With no mesh in the file data the build reports failure with 0.
    XFileData empty;
    EXPECT_EQ(XMeshBuildCollapsed(empty, m, nullptr), 0);
}

TEST(XMesh, BoundingSphereAndRay) {
    XMesh m;
    XMeshBuild(XSampleModel().meshes[0], nullptr, m, nullptr);
    float c[3], r;
    // 12 is the distance in bytes between positions, three packed floats.
    ASSERT_EQ(XComputeBoundingSphere(m.positions.data(), m.VertexCount(), 12, c, &r), 1);
    // Mean of the 7 vertices (positions 1 and 2 twice).
    EXPECT_NEAR(c[0], (0 + 1 + 1 + 0 + 1 + 2 + 1) / 7.0f, 1e-6);
    // The y values sum to 3.5, so the centre is at 0.5. Doubled vertices count twice: x is 6 / 7,
    // where the five distinct positions would give 4 / 5.
    EXPECT_NEAR(c[1], (0 + 0 + 1 + 1 + 0 + 0.5f + 1) / 7.0f, 1e-6);
    EXPECT_GT(r, 0.0f);
    EXPECT_EQ(XComputeBoundingSphere(m.positions.data(), m.VertexCount(), 12, c, nullptr), 0);
    // The point (0.25, 0.75) lies above the quad's diagonal, so it falls in the second half. The
    // mesh is at z = 0, five units ahead of the start.
    const float o[3] = {0.25f, 0.75f, -5.0f}, d[3] = {0, 0, 1};
    XRayHit hit;
    XMeshIntersect(m, o, d, hit);
    ASSERT_EQ(hit.hit, 1);
    EXPECT_EQ(hit.face, 1u); // (0 2 3)
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
    const float away[3] = {0, 0, -1};
    // The same hit record is used again, so a miss must clear the flag set by the earlier hit. A
    // face behind the start does not count.
    XMeshIntersect(m, o, away, hit);
    EXPECT_EQ(hit.hit, 0);
}

TEST(XSkin, WeightsFollowSplitVerticesWithTheImpliedLastWeight) {
    const XFileData model = XSampleModel();
    XMesh m;
    XMeshBuild(model.meshes[0], nullptr, m, nullptr);
    XSkinInfo skin;
    XSkinInfoBuild(model.meshes[0], m, skin);
    ASSERT_EQ(skin.bones.size(), 2u);
    // A weight given for position 1 or 2 must reach both of its vertices, so 1 is followed by 4
    // and 2 by 6.
    EXPECT_EQ(skin.bones[0].vertices, (std::vector<uint32_t>{0, 1, 4, 2, 6, 3}));
    EXPECT_EQ(skin.bones[1].vertices, (std::vector<uint32_t>{1, 4, 2, 6, 5}));
    EXPECT_EQ(XSkinMaxVertexInfluences(skin), 2u);
    XBlendVertices blend;
    XSkinBuildBlend(skin, blend);
    ASSERT_EQ(blend.influences, 2u);
    // One stored weight per vertex, the strongest bone first; the second is implied.
    struct Row {
        uint32_t vertex;
        uint8_t first, second;
        float stored;
    };
    const Row rows[] = {{0, 0, 0, 1.0f}, {1, 0, 1, 0.75f}, {2, 0, 1, 0.5f}, {5, 1, 0, 1.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vertex);
        // Bone numbers take four slots per vertex whatever the influence count, while weights take
        // one slot fewer than the influences, here one. Vertex 2 has equal weights, so the lower
        // bone comes first.
        EXPECT_EQ(blend.bones[r.vertex * 4], r.first);
        EXPECT_EQ(blend.bones[r.vertex * 4 + 1], r.second);
        EXPECT_FLOAT_EQ(blend.weights[r.vertex], r.stored);
    }
    // The blending form gives the software skinning's result.
    XMatrix bones[2] = {Translation(0, 0, 1), Translation(4, 0, 0)};
    std::vector<float> a(m.positions.size()), b(m.positions.size()), n(m.normals.size());
    XSkinUpdate(skin, bones, m, a.data(), n.data());
    XSkinUpdateBlend(blend, bones, m, b.data());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-5) << i;
    // Position 1: 0.75 x (1 0 1) + 0.25 x (5 0 0).
    EXPECT_FLOAT_EQ(a[3], 2.0f);
    // Vertex 1 starts at float 3, so this is its z: 0.75 x 1 from the first bone and nothing from
    // the second.
    EXPECT_FLOAT_EQ(a[5], 0.75f);
}

TEST(XSkin, BlendKeepsTheFourHeaviestInfluencesTiesInBoneOrder) {
    // Vertex 0 under five bones, vertex 1 under none, vertex 2 under bones 4 and 2 equally.
    XSkinInfo skin;
    skin.vertexCount = 3;
    // Bones 1 and 3 tie at 0.3 and bones 0 and 4 at 0.1. The second tie decides which bone is
    // dropped.
    const float weights[5] = {0.1f, 0.3f, 0.2f, 0.3f, 0.1f};
    for (uint32_t b = 0; b < 5; ++b) {
        XSkinBone bone;
        bone.vertices = {0};
        bone.weights = {weights[b]};
        if (b == 2 || b == 4) {
            bone.vertices.push_back(2);
            bone.weights.push_back(0.5f);
        }
        skin.bones.push_back(bone);
    }
    XBlendVertices blend;
    XSkinBuildBlend(skin, blend);
    ASSERT_EQ(blend.influences, 4u);
    // Bone 4 loses its tie with bone 0 and is left out. The stored weights add up to 0.8, so the
    // implied weight for bone 0 is 0.2.
    EXPECT_EQ(std::vector<uint8_t>(blend.bones.begin(), blend.bones.begin() + 4),
              (std::vector<uint8_t>{1, 3, 2, 0}));
    EXPECT_EQ(std::vector<float>(blend.weights.begin(), blend.weights.begin() + 3),
              (std::vector<float>{0.3f, 0.3f, 0.2f}));
    // A vertex without bones still has its four slots, filled with 0, so later vertices stay at
    // vertex x 4.
    EXPECT_EQ(std::vector<uint8_t>(blend.bones.begin() + 4, blend.bones.begin() + 8),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(blend.bones.begin() + 8, blend.bones.end()),
              (std::vector<uint8_t>{2, 4, 0, 0}));
    // Three weights are stored per vertex, so vertex 2 starts at 6. Its two bones already add up
    // to 1, which leaves 0 for the unused slots.
    EXPECT_EQ(std::vector<float>(blend.weights.begin() + 6, blend.weights.end()),
              (std::vector<float>{0.5f, 0.5f, 0.0f}));
}
