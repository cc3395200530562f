// Mesh and sprite draws by id on the real device.
#include "engine/graphics/draw_front.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/xfile_writer.h"

#include <cstring>

#include <gtest/gtest.h>

using DrawFrontTest = GraphicsTest;

// Each draw function sends its adjusted material to the device, where it stays after the last
// subset and can be read back. The sample model has two materials, hence two draw calls for each
// function.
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
    // Ids that name no loaded resource are ignored instead of failing, so callers may draw by id
    // without checking first.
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
    // The skinning method is global; the value found here is put back at the end so that later
    // tests draw as before.
    const uint32_t kept = GetSkinningMethod();
    SetSkinningMethod(SKINNING_SOFTWARE);
    uint32_t before = GfxGetDrawCallCount();
    DrawSkinMesh(&world, 0, 0.25, 0);
    EXPECT_EQ(GfxGetDrawCallCount() - before, 2u); // one subset per material
    // Vertex 0 hangs on Body alone: at Body's place after the pose.
    const CHierarchyMeshContainer* c = GetSkin(0)->meshContainers[0];
    // Index 2 is the z of vertex 0, and m[14] is the z translation of the frame's combined matrix
    // in row-vector layout. Equal values mean the vertex sits at the frame's origin along z.
    EXPECT_NEAR((*c->skinnedPositions)[2], GetSkin(0)->frames[1].combined.m[14], 1e-5);
    // The effect methods draw through effects, which are not set here.
    SetSkinningMethod(SKINNING_CUSTOM_EFFECT);
    before = GfxGetDrawCallCount();
    DrawSkinMesh(&world, 0, 0.0, 0);
    EXPECT_EQ(GfxGetDrawCallCount(), before);
    SetSkinningMethod(kept);
    FreeAllSkins();
}

namespace {

// The sample model with material 0 textured and material 1 (drawn last) untextured.
bool LoadTexturedSample(uint16_t id) {
    XFileData d = XSampleModel();
    // The picture is written first and its path goes into the model text, so the loader finds the
    // texture when it reads the material.
    d.meshes[0].materials[0].textureFile = WriteTempFile("fx_red.png", WritePng32(1, 1, {0xFFFF0000}));
    d.meshes[0].materials[1].textureFile = "";
    return LoadMeshFile(WriteTempFile("fx.x", XWriteText(d)).c_str(), id);
}

} // namespace

// Covers how DrawMeshFx picks a technique for each material: by whether the texture it shows
// exists and by whether the material glows. The effect keeps the technique and parameters of the
// last draw, so what is read back belongs to material 1.
TEST_F(DrawFrontTest, MeshFxDrawsEveryMaterialThroughTheEffectWithChosenTextures) {
    ASSERT_TRUE(LoadTexturedSample(1));
    CkldMatrix world;
    world.SetIdentity();
    world.m[12] = 2.0f;
    const float uv[2] = {0.25f, 0.5f};
    // Without the effect nothing is drawn.
    uint32_t before = GfxGetDrawCallCount();
    DrawMeshFx(&world, 0xFFFFFFFF, nullptr, 0, uv, 1);
    EXPECT_EQ(GfxGetDrawCallCount(), before);

    ASSERT_EQ(LoadBuiltinEffect(FX_EFFECTS), 1);
    ShaderFx* fx = GetBuiltinEffect(FX_EFFECTS);
    struct Row {
        const char* what;
        std::vector<uint8_t> choices;
        const char* lastTechnique; // material 1's
    };
    // The choices are indexed by material and name the material whose texture is shown. With {1,
    // 0, 0}, material 0 shows material 1's missing texture and material 1 shows the red one, which
    // moves it from the NonTexture technique to the textured one.
    const Row rows[] = {
        {"own textures", {}, "NonTexture_Version_11"},
        // Material 1 shows material 0's texture; the third choice is beyond the materials.
        {"chosen textures", {1, 0, 0}, "Version_11"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        before = GfxGetDrawCallCount();
        DrawMeshFx(&world, 0x80FF7FFF, r.choices.data(), uint8_t(r.choices.size()), uv, 1);
        EXPECT_EQ(GfxGetDrawCallCount() - before, 2u);
        EXPECT_STREQ(FxGetTechnique(fx), r.lastTechnique);
        float diffuse[4], m[16], addUv[2];
        ASSERT_EQ(FxGetFloatArray(fx, "g_MaterialDiffuse", diffuse, 4), 1);
        // Material 1 is green (0, 1, 0, 1); multiplied by the tint, red stays 0, green becomes 127
        // / 255 and alpha 128 / 255.
        EXPECT_NEAR(diffuse[0], 0.0f, 1e-6);
        EXPECT_NEAR(diffuse[1], 127 / 255.0f, 1e-6);
        EXPECT_NEAR(diffuse[3], 128 / 255.0f, 1e-6);
        ASSERT_EQ(FxGetFloatArray(fx, "g_WorldMatrix", m, 16), 1);
        EXPECT_EQ(m[12], 2.0f);
        if (!r.choices.empty()) {
            ASSERT_EQ(FxGetFloatArray(fx, "g_AddUV", addUv, 2), 1);
            EXPECT_EQ(addUv[0], 0.25f);
            EXPECT_EQ(addUv[1], 0.5f);
        }
        // Every material has its own texture back.
        EXPECT_NE(GetMesh(1)->GetCurrentTexture(0), nullptr);
        EXPECT_EQ(GetMesh(1)->GetCurrentTexture(1), nullptr);
    }
    // Glowing materials skip the lighting.
    CMeshMaterial* lit = GetMesh(1)->materials + 1;
    const float emissive[4] = {1.0f, 0.96f, 0.95f, 1.0f};
    memcpy(lit->emissive, emissive, sizeof emissive);
    // Both materials show texture 0, so material 1 is textured in this draw and the glow alone
    // accounts for the change from Version_11.
    const uint8_t share[2] = {0, 0};
    DrawMeshFx(&world, 0xFFFFFFFF, share, 2, uv, 1);
    EXPECT_STREQ(FxGetTechnique(fx), "NonLighting_Version_11");

    // The translucent queue draws its mesh-FX entries the same way.
    InstallResourceTableQueueSources();
    // Emptied first, so that the draw calls counted below come from these two entries alone.
    ClearRenderQueue();
    SetProjection(60, -1.0f, 1.0f, 1000.0f, 0);
    CkldVector3 eye, at = CkldVector3::Make(0, 0, 5), up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
    QueueMeshFx(&at, &world, 1.0f, 0xFFFFFFFF, nullptr, 0, uv, 0, 1);
    QueueMeshFx(&at, &world, 1.0f, 0xFFFFFFFF, nullptr, 0, uv, 0, 40); // no such mesh
    before = GfxGetDrawCallCount();
    FlushRenderQueue();
    // The entry for mesh 40 adds no draw and does not stop the flush; the two calls are the two
    // materials of mesh 1.
    EXPECT_EQ(GfxGetDrawCallCount() - before, 2u);
    // The queue is cut off from the resource tables before they are emptied.
    SetRenderQueueSources(nullptr);
    FreeEffects();
    FreeAllMeshes();
}

TEST_F(DrawFrontTest, MeshCustomFxDrawsEveryPassOfTheChosenTechnique) {
    ASSERT_TRUE(LoadTexturedSample(0));
    const char text[] = "technique StageBox {}";
    // The size passed leaves out the terminating zero of the array, so only the characters of the
    // text are counted.
    ASSERT_EQ(LoadPackEffect(text, "QZVEffects.fx", uint32_t(sizeof text - 1), 0), 1);
    ShaderFx* fx = GetPackEffect(0);
    ASSERT_EQ(FxSetTechnique(fx, "StageBox"), 1);
    // An empty begin and end asks the effect for its number of passes, so the test does not fix
    // that number. It must be above 0, or the later count of 2 * passes would hold even if nothing
    // were drawn.
    uint32_t passes = 0;
    FxBegin(fx, &passes);
    FxEnd(fx);
    ASSERT_GT(passes, 0u);
    CkldMatrix world;
    world.SetIdentity();
    // A scale of 3 in x serves as a mark: finding it in g_WorldMatrix shows that this matrix was
    // passed on, not an identity left from before.
    world.m[0] = 3.0f;
    uint32_t before = GfxGetDrawCallCount();
    DrawMeshCustomFx(&world, 0, 0);
    EXPECT_EQ(GfxGetDrawCallCount() - before, 2 * passes);
    float m[16], diffuse[4];
    ASSERT_EQ(FxGetFloatArray(fx, "g_WorldMatrix", m, 16), 1);
    EXPECT_EQ(m[0], 3.0f);
    ASSERT_EQ(FxGetFloatArray(fx, "g_MaterialDiffuse", diffuse, 4), 1);
    EXPECT_EQ(diffuse[1], 1.0f); // material 1 is drawn last: green
    // The material goes to the device as well as to the effect parameters, so both are checked.
    GfxMaterial device;
    GfxGetMaterial(&device);
    EXPECT_EQ(device.diffuse.g, 1.0f);
    // A bad id, an empty slot or a missing effect draws nothing.
    before = GfxGetDrawCallCount();
    DrawMeshCustomFx(&world, 40, 0);
    DrawMeshCustomFx(&world, 0, 7);
    EXPECT_EQ(GfxGetDrawCallCount(), before);
    FreeEffects();
    FreeAllMeshes();
}
