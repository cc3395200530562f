// Shared scene draws: the model shader constants.
#include "shell/scene_draw.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "shell/game.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/scene_draw_fixture.h"

#include <cstring>
#include <vector>

using SceneDraw = GraphicsTest;

TEST_F(SceneDraw, ModelShaderConstantsFollowLightZero) {
    // The source declares none of the light or material parameters, so the FxHasParameter check
    // below shows that the loaded effect has them all the same.
    const char text[] = "float4x4 g_ViewProj;\ntechnique StageBox { pass P0 { } }\n";
    ASSERT_EQ(LoadPackEffect(text, "Shader\\QZVEffects.fx", uint32_t(strlen(text)), 0), 1);
    ShaderFx* fx = GetPackEffect(0);
    ASSERT_NE(fx, nullptr);
    ASSERT_TRUE(FxHasParameter(fx, "g_LightDiffuse"));
    CkldVector3 dir;
    dir.y = -1.0f;
    dir.z = 0.5f;
    SetDirectionalLight(100.0f, &dir, 0x80FF0033, 0xFF202020, 0, 0);

    // Nines are a marker no colour channel in this test can produce. If they are still there after
    // the call at shader level 2, nothing was written.
    const float before[4] = {9, 9, 9, 9};
    FxSetVector(fx, "g_LightDiffuse", before);
    ShaderLevel = 2;
    SetModelShaderConstants();
    float got[4] = {};
    ASSERT_EQ(FxGetFloatArray(fx, "g_LightDiffuse", got, 4), 1);
    EXPECT_FLOAT_EQ(got[0], 9.0f);

    ShaderLevel = 0;
    SetModelShaderConstants();
    ASSERT_EQ(FxGetFloatArray(fx, "g_LightDiffuse", got, 4), 1);
    // The light colour is packed as alpha, red, green, blue, but the constant holds red first and
    // alpha last: 0x80FF0033 gives 1.0, 0.0, 0.2 and about 0.502.
    const float diffuse[4] = {1.0f, 0.0f, 0x33 / 255.0f, 0x80 / 255.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(got[i], diffuse[i]) << i;
    ASSERT_EQ(FxGetFloatArray(fx, "g_MaterialAmbient", got, 4), 1);
    EXPECT_FLOAT_EQ(got[0], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(got[3], 1.0f);
    ASSERT_EQ(FxGetFloatArray(fx, "g_LightDir", got, 3), 1);
    // Compared with the stored light and not with dir, so the test does not depend on how the
    // light keeps its vector. The sign check below rules out two matching zeros.
    EXPECT_FLOAT_EQ(got[1], GetLight(0)->direction.y);
    EXPECT_FLOAT_EQ(got[2], GetLight(0)->direction.z);
    EXPECT_LT(got[1], 0.0f);
    FreeEffects();
}

using WindowFramePixels = SceneDrawTest;

TEST_F(WindowFramePixels, NineCellsAroundTheAreaScaledWithAlpha) {
    // At scale 1 the frame covers x 80 to 320 and y 80 to 220, so (85, 85) lies in the corner cell
    // and x 325 is just outside. At scale 0.5 it covers x 40 to 160, so (100, 75) is inside and x
    // 200 outside.
    struct Row {
        float scale;
        uint8_t alpha;
        int inX, inY, outX, outY;
    };
    // Outer edges: (x - 20 .. x + width + 20) times the scale.
    const Row rows[] = {
        {1.0f, 255, 200, 150, 75, 150}, {1.0f, 255, 85, 85, 325, 150}, {0.5f, 128, 100, 75, 200, 150}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.scale);
        // Clearing for each row removes the previous frame, and the black background lets the
        // expected colour be the frame colour scaled by alpha alone.
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Set2DMode();
        DrawWindowFrame(100, 100, 200, 100, r.scale, r.alpha);
        std::vector<uint32_t> f = ReadFrame();
        EXPECT_TRUE(Near(PixelAt(f, r.inX, r.inY), Scaled(kFrame, r.alpha)))
            << std::hex << PixelAt(f, r.inX, r.inY);
        EXPECT_TRUE(Near(PixelAt(f, r.outX, r.outY), 0xFF000000));
    }
}
