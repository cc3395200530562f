// Static meshes: loads from files and packs, materials, textures and the geometry readers.
#include "engine/model/mesh_record.h"
#include "engine/graphics/render_state.h"
#include "engine/pack_file.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/xfile_writer.h"
#include "platform/gfx/gfx.h"

#include <cstdlib>
#include <gtest/gtest.h>

using MeshRecordTest = GraphicsTest;

namespace {

// The sample model with three materials of which only the first names an existing image.
XFileData ThreeMaterials(const std::string& texture) {
    XFileData d = XSampleModel();
    XMeshData& m = d.meshes[0];
    m.materials[0].textureFile = texture;
    m.materials[1].textureFile = "";
    m.materials.push_back(m.materials[1]);
    m.materials[2].textureFile = "missing.png";
    m.faceMaterials = {2, 0};
    return d;
}

} // namespace

TEST_F(MeshRecordTest, LoadsMaterialsTexturesAndGeometry) {
    const std::string png =
        WriteTempFile("skin.png", WritePng32(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    const std::string path = WriteTempFile("three.x", XWriteText(ThreeMaterials(png)));
    CMeshRecord r;
    ASSERT_TRUE(MeshLoadFile(&r, path.c_str()));
    EXPECT_STREQ(r.name, path.c_str());
    ASSERT_EQ(r.GetMaterialCount(), 3u);
    EXPECT_EQ(r.textureNameCount, 1u);
    EXPECT_STREQ(r.textureNames[0], png.c_str());
    EXPECT_NE(r.GetCurrentTexture(0), nullptr);
    EXPECT_EQ(r.GetCurrentTexture(1), nullptr);
    EXPECT_EQ(r.GetCurrentTexture(2), nullptr);
    EXPECT_FLOAT_EQ(r.GetMaterial(0)->ambient[0], r.GetMaterial(0)->diffuse[0]);
    // Material textures can be swapped and restored; choices beyond the materials are ignored.
    r.SetMaterialTexture(0, 2);
    EXPECT_EQ(r.GetCurrentTexture(2), r.GetCurrentTexture(0));
    r.SetMaterialTexture(5, 1);
    r.RestoreMaterialTextures();
    EXPECT_EQ(r.GetCurrentTexture(2), nullptr);
    // Geometry: positions only, by the vertex size of normals and coordinates.
    CMeshVertexPositions pos{};
    ASSERT_TRUE(r.GetVertexPositions(&pos));
    EXPECT_EQ(pos.stride, 32u);
    EXPECT_EQ(pos.count, 7u);
    EXPECT_FLOAT_EQ(pos.positions[2].y, 1.0f + 1.0f); // placed by Root and Body
    delete[] pos.positions;
    CMeshFaceIndices faces{};
    ASSERT_TRUE(r.GetFaceIndices(&faces));
    EXPECT_EQ(faces.faceCount, 3u);
    free(faces.indices);
    CkldVector3 c;
    float radius;
    EXPECT_TRUE(r.ComputeBoundingSphere(&c, &radius));
    EXPECT_FALSE(r.ComputeBoundingSphere(&c, nullptr));
    // Loading again releases what was there; freeing twice is harmless.
    ASSERT_TRUE(MeshLoadFile(&r, WriteTempFile("plain.x", XWriteBinary(XSampleModel())).c_str()));
    EXPECT_EQ(r.GetMaterialCount(), 2u);
    EXPECT_EQ(r.textureNameCount, 0u);
    r.Free();
    r.Free();
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_FALSE(r.GetVertexPositions(&pos));
}

TEST_F(MeshRecordTest, PackLoadsTakeTexturesFromTheSamePack) {
    const std::vector<uint8_t> x = XWriteBinary(ThreeMaterials("Tex\\skin.png"));
    const std::vector<uint8_t> png = WritePng32(1, 1, {0xFF102030});
    const std::string pack = WriteTempFile("models.gdp", {});
    ASSERT_TRUE(WriteTestPack(pack, {{"Model\\three.x", std::string(x.begin(), x.end())},
                                     {"Tex\\skin.png", std::string(png.begin(), png.end())},
                                     {"Model\\bad.x", "xof 0303txt 0032 Mesh {"}}));
    CPackFile p;
    ASSERT_TRUE(p.Open(pack.c_str()));
    CMeshRecord r;
    ASSERT_TRUE(MeshLoadMemory(&r, &p, "Model\\three.x"));
    EXPECT_STREQ(r.name, "Model\\three.x");
    EXPECT_EQ(r.textureNameCount, 1u);
    EXPECT_NE(r.GetCurrentTexture(0), nullptr);
    // An absent entry leaves the record as it was; a damaged one empties it.
    EXPECT_FALSE(MeshLoadMemory(&r, &p, "Model\\none.x"));
    EXPECT_NE(r.mesh, nullptr);
    EXPECT_FALSE(MeshLoadMemory(&r, &p, "Model\\bad.x"));
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_STREQ(r.name, "");
    EXPECT_FALSE(MeshLoadMemory(&r, nullptr, "Model\\three.x"));
}

// One subset drawn from a mesh whose subsets each use their own run of vertices: a screen quad
// per subset, each in its own cell, so a subset drawn from the wrong vertices lights another
// cell or none.
TEST_F(MeshRecordTest, ASubsetDrawsFromItsOwnVertices) {
    struct ScreenVertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    // Three cells of 16 pixels; quad c uses vertices 4c .. 4c + 3.
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    std::vector<ScreenVertex> vertices;
    XMesh mesh;
    for (uint32_t c = 0; c < 3; ++c) {
        const float x0 = float(c) * 16;
        const float corners[4][2] = {{x0, 0}, {x0 + 16, 0}, {x0 + 16, 16}, {x0, 16}};
        for (const auto& p : corners) {
            vertices.push_back({p[0], p[1], 0, 1, colours[c]});
            mesh.positions.insert(mesh.positions.end(), {p[0], p[1], 0});
        }
    }
    auto face = [&mesh](uint32_t a, uint32_t b, uint32_t c, uint32_t attribute) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
        mesh.attributes.push_back(attribute);
    };
    // Subset 0: quad 0. Subset 1: quad 2, its first face naming its highest vertex first.
    // Subset 2: quad 1 with one face naming a vertex past the mesh's.
    face(0, 1, 2, 0);
    face(0, 2, 3, 0);
    face(11, 8, 9, 1);
    face(11, 9, 10, 1);
    face(4, 5, 6, 2);
    face(4, 6, 12, 2);
    XMeshAttributeSort(mesh);
    const auto* bytes = reinterpret_cast<const uint8_t*>(vertices.data());
    struct Row {
        uint32_t subset;
        int litCell; // -1: nothing drawn
    };
    const Row rows[] = {{0, 0}, {1, 2}, {2, -1}};
    Set2DMode();
    GfxSetTexture(0, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subset);
        GfxClear(GFXCLEAR_TARGET, 0, 1.0f, 0);
        DrawMeshSubsetAs(mesh, bytes, row.subset, GFXFVF_XYZRHW | GFXFVF_DIFFUSE);
        const std::vector<uint32_t> frame = ReadFrame();
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(PixelAt(frame, c * 16 + 8, 8) & 0xFFFFFF, c == row.litCell ? colours[c] & 0xFFFFFF : 0u)
                << "cell " << c;
    }
}
