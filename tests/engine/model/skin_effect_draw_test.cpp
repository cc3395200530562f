// Skinned models through the custom skinning effect against software skinning, on pixels.
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/effect_pack.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/xfile_writer.h"

#include <gtest/gtest.h>

namespace {

class SkinEffectDrawTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        kept = GetSkinningMethod();
        XFileData d = XSampleModel();
        // White textures: both ways shade by the material colour alone.
        const std::string white = WriteTempFile("gpu_white.png", WritePng32(1, 1, {0xFFFFFFFF}));
        d.meshes[0].materials[0].textureFile = white;
        d.meshes[0].materials[1].textureFile = white;
        ASSERT_TRUE(LoadSkinFile(WriteTempFile("gpu_skin.x", XWriteBinary(d)).c_str(), 0));
        SetProjection(60, float(kWidth) / float(kHeight), 0.5f, 100.0f, 0);
        CkldVector3 eye = CkldVector3::Make(1.5f, 1.5f, -3.0f), at = CkldVector3::Make(1.5f, 1.5f, 2.0f),
                    up = CkldVector3::Make(0, 1, 0);
        SetupCamera(0, 1, &eye, &at, &up, 0);
        // Material ambient is the diffuse: white ambient light shows every face in its colour.
        GfxSetRenderState(GFXRS_AMBIENT, 0xFFFFFFFF);
        GfxSetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    }
    void TearDown() override {
        SetSkinningMethod(kept);
        SetSkinningEffectPointer(nullptr);
        FreeEffects();
        FreeAllSkins();
        GraphicsTest::TearDown();
    }
    // Per pixel: 0 background, 1 mostly red (material 0), 2 mostly green (material 1).
    static std::vector<uint8_t> Classes() {
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        CkldMatrix world;
        world.SetIdentity();
        DrawSkinMesh(&world, 0, 0.0, 0); // the pose at the instance's time
        const std::vector<uint32_t> frame = ReadFrame();
        std::vector<uint8_t> out(frame.size());
        for (size_t i = 0; i < frame.size(); ++i) {
            const int r = Red(frame[i]), g = Green(frame[i]);
            out[i] = r < 40 && g < 40 ? 0 : r > g ? 1 : 2;
        }
        return out;
    }
    uint32_t kept = 0;
};

} // namespace

TEST_F(SkinEffectDrawTest, CustomEffectSkinningMatchesSoftwareSkinning) {
    const char text[] = "technique Version_11 {}";
    ASSERT_EQ(LoadPackEffect(text, "QZVEffects.fx", uint32_t(sizeof text - 1), 0), 1);
    ShaderFx* fx = SetSkinningEffect(0);
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(FxSetTechnique(fx, "Version_11"), 1);
    // The caller of the custom effect sets its camera.
    CkldMatrix projection;
    GetProjectionMatrix(&projection);
    const CkldMatrix viewProj = *GetCurrentViewMatrix() * projection;
    FxSetMatrix(fx, "g_ViewProj", viewProj.m);

    // Rest pose, then a pose where the arm has moved (vertices shared by two bones).
    for (double time : {0.0, 0.25}) {
        SCOPED_TRACE(time);
        SetSkinningMethod(SKINNING_SOFTWARE);
        CkldMatrix world;
        world.SetIdentity();
        DrawSkinMesh(&world, 0, time, 0);
        const std::vector<uint8_t> cpu = Classes();
        SetSkinningMethod(SKINNING_CUSTOM_EFFECT);
        const uint32_t before = GfxGetDrawCallCount();
        const std::vector<uint8_t> gpu = Classes();
        EXPECT_EQ(GfxGetDrawCallCount() - before, 2u); // one pass per material
        size_t covered[3] = {0, 0, 0}, differ = 0;
        for (size_t i = 0; i < cpu.size(); ++i) {
            covered[cpu[i]]++;
            differ += cpu[i] != gpu[i];
        }
        EXPECT_GT(covered[1], 500u);
        EXPECT_GT(covered[2], 500u);
        // Edges may rasterise a pixel apart.
        EXPECT_LT(differ, (covered[1] + covered[2]) / 50);
    }
}

TEST_F(SkinEffectDrawTest, NoSkinningEffectDrawsNothing) {
    SetSkinningMethod(SKINNING_CUSTOM_EFFECT);
    const uint32_t before = GfxGetDrawCallCount();
    CkldMatrix world;
    world.SetIdentity();
    DrawSkinMesh(&world, 0, 0.0, 0);
    EXPECT_EQ(GfxGetDrawCallCount(), before);
}
