// Drawing a dmf model on the real device: material faces, mesh items, blend modes.
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/dmf_model.h"
#include "engine/token_reader.h"
#include "platform/gfx/gfx.h"
#include "tests/support/dmf_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/xfile_writer.h"

#include <gtest/gtest.h>

using DmfDrawTest = GraphicsTest;

// The file name of the first object is the mesh loaded beforehand into slot 5. Nothing is loaded
// for the second, which stays unbound without making Build fail.
TEST_F(DmfDrawTest, DrawsFacesAndItemsAndRestoresTheBlendMode) {
    const std::string mesh = WriteTempFile("item.x", XWriteText(XSampleModel()));
    ASSERT_TRUE(LoadMeshFile(mesh.c_str(), 5));
    const std::string text = DmfWriter()
                                 .Vertex(0x0D, {"P 0 0 0 C 1 1 1 1 UV 0 0", "P 1 0 0 C 1 1 1 1 UV 1 0",
                                                "P 0 1 0 C 1 1 1 1 UV 0 1"})
                                 .MaterialList(2)
                                 .Material("D 1 1 1 1 BLENDING 2", {{0, 1, 2}})
                                 .Material("D 1 1 1 1", {})
                                 .ObjectList(2, 30)
                                 .Object(mesh, {"KEYS 2 KEYFRAME 0 0 0 0 0 0 0 1 1 1 1 0.5 1 1 "
                                                "KEYFRAME 10 10 0 0 0 0 0 1 1 1 1 0.5 1 1"})
                                 .Object("nothing.png", {"P 0 0 0"})
                                 .Text();
    CTokenReader reader;
    ASSERT_TRUE(reader.LoadMemory(text.data(), uint32_t(text.size())));
    CDmfModel m;
    ASSERT_TRUE(ReadDmfModel(&reader, &m, "stage"));
    ASSERT_TRUE(m.Build());
    EXPECT_EQ(m.drawFvf, XFVF_XYZ | XFVF_DIFFUSE | XFVF_TEX1);
    // Mode 1 differs from the first material's BLENDING 2, so reading 1 again after the draw shows
    // that the mode was put back.
    SetBlendMode(1);
    CkldMatrix world;
    world.SetIdentity();
    // The counter keeps running, so only its growth across the draw is compared.
    const uint32_t before = GfxGetDrawCallCount();
    EXPECT_EQ(m.Draw(&world, 0.25f), 1);
    // One material with faces, the mesh item's two materials; the unbound sprite nothing.
    EXPECT_EQ(GfxGetDrawCallCount() - before, 3u);
    EXPECT_EQ(GetBlendMode(), 1u);
    // The mesh item is tinted by its key colour (green 0.5 -> 127) and placed at frame 7.5.
    GfxMaterial mat;
    // Reads what the last draw left on the device, so nothing else may be drawn in between.
    GfxGetMaterial(&mat);
    EXPECT_NEAR(mat.diffuse.g, 1.0f * 127 / 255.0f, 1e-6);
    float w[16];
    GfxGetTransform(256, w);
    // Time 0.25 at the list's rate of 30 is frame 7.5, three quarters of the way from x = 0 at key
    // 0 to x = 10 at key 10.
    EXPECT_NEAR(w[12], 7.5f, 1e-4);
    // FreeResources has to come before Free, which empties the resource list.
    m.FreeResources();
    m.Free();
    FreeAllMeshes();
}
