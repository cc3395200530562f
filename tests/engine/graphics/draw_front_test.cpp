// Mesh and sprite draws by id on the real device.
#include "engine/graphics/draw_front.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "platform/gfx.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/xfile_writer.h"

#include <gtest/gtest.h>

using DrawFrontTest = GraphicsTest;

TEST_F(DrawFrontTest, MeshDrawsOneSubsetPerMaterialWithTheAdjustedMaterial) {
    ASSERT_TRUE(LoadMeshFile(WriteTempFile("front.x", XWriteText(XSampleModel())).c_str(), 2));
    CkldMatrix world;
    world.SetIdentity();
    struct Row {
        const char* what;
        void (*draw)(const CkldMatrix*);
        float green, alpha, ambientAlpha;
    };
    // The last material drawn is material 1: diffuse (0 1 0 1), specular alpha 1.
    const Row rows[] = {
        {"plain", [](const CkldMatrix* w) { DrawMesh(w, 2); }, 1.0f, 1.0f, 1.0f},
        {"alpha", [](const CkldMatrix* w) { DrawMeshAlpha(w, 51, 2); }, 1.0f, 0.2f, 0.2f},
        {"tinted", [](const CkldMatrix* w) { DrawMeshTinted(w, 0x80FF7FFF, 2); }, 127 / 255.0f, 128 / 255.0f,
         128 / 255.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const uint32_t before = GfxGetDrawCallCount();
        r.draw(&world);
        EXPECT_EQ(GfxGetDrawCallCount() - before, 2u);
        GfxMaterial m;
        GfxGetMaterial(&m);
        EXPECT_NEAR(m.diffuse.g, r.green, 1e-6);
        EXPECT_NEAR(m.diffuse.a, r.alpha, 1e-6);
        EXPECT_NEAR(m.ambient.a, r.ambientAlpha, 1e-6);
    }
    // Bad ids and empty slots draw nothing.
    const uint32_t before = GfxGetDrawCallCount();
    DrawMesh(&world, 1);
    DrawMesh(&world, kNoResource);
    DrawMeshTinted(&world, 0xFFFFFFFF, 40);
    DrawSprite(0, 0, nullptr, 0xFFFFFFFF, 0, kNoResource);
    DrawSpriteRotated(0, 0, nullptr, 30.0f, 0xFFFFFFFF, 0, 3);
    EXPECT_EQ(GfxGetDrawCallCount(), before);
    FreeAllMeshes();
}

TEST_F(DrawFrontTest, SkinDrawsInSoftwareSkinning) {
    ASSERT_TRUE(LoadSkinFile(WriteTempFile("front_skin.x", XWriteBinary(XSampleModel())).c_str(), 0));
    CkldMatrix world;
    world.SetIdentity();
    const uint32_t kept = GetSkinningMethod();
    SetSkinningMethod(SKINNING_SOFTWARE);
    uint32_t before = GfxGetDrawCallCount();
    DrawSkinMesh(&world, 0, 0.25, 0);
    EXPECT_EQ(GfxGetDrawCallCount() - before, 2u); // one subset per material
    // Vertex 0 hangs on Body alone: at Body's place after the pose.
    const CHierarchyMeshContainer* c = GetSkin(0)->meshContainers[0];
    EXPECT_NEAR((*c->skinnedPositions)[2], GetSkin(0)->frames[1].combined.m[14], 1e-5);
    // The effect methods draw through effects, which are not set here.
    SetSkinningMethod(SKINNING_CUSTOM_EFFECT);
    before = GfxGetDrawCallCount();
    DrawSkinMesh(&world, 0, 0.0, 0);
    EXPECT_EQ(GfxGetDrawCallCount(), before);
    SetSkinningMethod(kept);
    FreeAllSkins();
}
