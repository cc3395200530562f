/*
 * Draws through the shader effects on the fixture's device and compares the pixels read back with
 * colours worked out by hand; techniques, parameters and state handling are also checked without
 * drawing. The fixture resets the device to a plain state before each test, and its helpers build
 * vertices, draw them and fetch the back buffer. Drawing follows a fixed order: choose a
 * technique, FxBegin, FxBeginPass, draw, FxEndPass, FxEnd, with parameters set before the pass
 * begins. Textures made through the fixture are released by it, while each test releases its own
 * effects.
 */
#include "tests/support/raw_device_fixture.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_rect.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Pixels are addressed as y * W + x throughout. The monochrome test also samples column 16 * i +
// 8, which is the middle of texel i of four only for a W of 64.
constexpr uint32_t W = RAW_DEVICE_WIDTH, H = RAW_DEVICE_HEIGHT;

// Field order and size must match XYZRHW, DIFFUSE and TEX1: 16 bytes of position, 4 of colour and
// 8 of texture coordinate give the 28-byte stride passed as sizeof.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

int Channel(uint32_t argb, int shift) {
    return int(argb >> shift & 0xFF);
}

void Identity(float* m) {
    for (int i = 0; i < 16; i++)
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// Gives each test a freshly reset device and drawing helpers. The static void helpers use ASSERT,
// which on failure leaves the helper alone, so the calling test carries on.
class EffectTest : public RawDeviceTest {
  protected:
    void SetUp() override {
        // The reset comes first because it puts render states back to their defaults; states set
        // before it would be lost. A failure here makes gtest skip the test body.
        ASSERT_EQ(GfxReset(W, H), 1);
        GfxSetRenderState(GFXRS_LIGHTING, 0);
        GfxSetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
        GfxSetRenderState(GFXRS_ZENABLE, 0);
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        for (GfxTexture* t : textures)
            GfxReleaseTexture(t);
    }

    // Draws a rectangle given in pixels, with u running from 0 to u1 and v from v0 at the top to
    // v1 at the bottom. A v0 larger than v1 therefore turns the image upside down, which is how a
    // target stored bottom row first is read.
    static void Quad(float x0, float y0, float x1, float y1, uint32_t colour, float u1 = 1, float v1 = 1,
                     float v0 = 0) {
        ScreenVertex v[4] = {{x0, y0, 0, 1, colour, 0, v0},
                             {x1, y0, 0, 1, colour, u1, v0},
                             {x1, y1, 0, 1, colour, u1, v1},
                             {x0, y1, 0, 1, colour, 0, v1}};
        GfxSetVertexFormat(GFXFVF_XYZRHW | GFXFVF_DIFFUSE | GFXFVF_TEX1);
        ASSERT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), 1);
    }
    // A triangle covering the whole screen in clip space, its normal straight up.
    static void Triangle() {
        // The edge from (-1, 3) to (3, -1) runs through (1, 1), so the clip square from -1 to 1
        // lies inside one triangle. The texture coordinates are all 0, which suits a texture of
        // one colour.
        MeshVertex v[3] = {
            {-1, -1, 0.5f, 0, 1, 0, 0, 0}, {-1, 3, 0.5f, 0, 1, 0, 0, 0}, {3, -1, 0.5f, 0, 1, 0, 0, 0}};
        GfxSetVertexFormat(GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX1);
        ASSERT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLELIST, 1, v, sizeof(MeshVertex)), 1);
    }
    // Draws that triangle with one pass of a technique.
    static void DrawTriangleWith(ShaderFx* fx, const char* technique) {
        // Parameters must already be set on fx. FxBegin takes null when the pass count is not
        // wanted, and pass 0 is the one drawn even if the technique has more.
        ASSERT_EQ(FxSetTechnique(fx, technique), 1);
        ASSERT_EQ(FxBegin(fx, nullptr), 1);
        ASSERT_EQ(FxBeginPass(fx, 0), 1);
        Triangle();
        FxEndPass(fx);
        FxEnd(fx);
    }
    // Returns W * H ARGB pixels, top row first. EXPECT is used because ASSERT cannot appear in a
    // function that returns a value.
    static std::vector<uint32_t> Read() {
        std::vector<uint32_t> px(W * H);
        EXPECT_EQ(GfxReadBackBuffer(px.data(), W, H), 1);
        return px;
    }
    // Makes a one-level texture that the fixture owns. texels holds w * h values row by row, or is
    // empty to leave the contents unset, as for a render target that will be copied into.
    GfxTexture* Texture(const std::vector<uint32_t>& texels, uint32_t w, uint32_t h, uint32_t usage = 0) {
        GfxTexture* t = GfxCreateTexture(w, h, 1, usage, GFXFMT_A8R8G8B8,
                                         usage & GFXUSAGE_RENDERTARGET ? GFXPOOL_DEFAULT : GFXPOOL_MANAGED);
        EXPECT_NE(t, nullptr);
        textures.push_back(t);
        if (texels.empty()) return t;
        GfxLockedRect r;
        EXPECT_EQ(GfxLockRect(t, 0, &r, GFXLOCK_DISCARD), 1);
        // Rows are copied one at a time because the locked pitch may be larger than w * 4 bytes.
        for (uint32_t y = 0; y < h; y++)
            memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch, &texels[y * w], w * 4);
        EXPECT_EQ(GfxUnlockRect(t, 0), 1);
        return t;
    }
    // Draws the whole texture over the whole screen through a technique of the filter effect.
    static void Filter(ShaderFx* fx, const char* technique, GfxTexture* t, float u1 = 1, float v1 = 1,
                       float v0 = 0) {
        ASSERT_EQ(FxSetTechnique(fx, technique), 1);
        uint32_t passes = 0;
        ASSERT_EQ(FxBegin(fx, &passes), 1);
        ASSERT_EQ(passes, 1u);
        ASSERT_EQ(FxSetTexture(fx, "g_Texture", t), 1);
        ASSERT_EQ(FxBeginPass(fx, 0), 1);
        Quad(0, 0, float(W), float(H), 0xFFFFFFFF, u1, v1, v0);
        ASSERT_EQ(FxEndPass(fx), 1);
        ASSERT_EQ(FxEnd(fx), 1);
    }

    std::vector<GfxTexture*> textures;
};

TEST_F(EffectTest, EveryEffectCompilesWithItsTechniquesAndParameters) {
    struct Row {
        uint32_t builtin; // FX_BUILTIN_COUNT: the game's effect
        const char* name;
        std::vector<const char*> techniques, params;
    } rows[] = {
        {FX_EFFECTS,
         "Effects",
         {"Version_22", "Fog_Version_11", "Version_11", "NonLighting_Version_11", "NonTexture_Version_22",
          "NonTexture_Fog_Version_11", "NonTexture_Version_11"},
         {"g_AddUV", "g_LightDir", "g_MaterialAmbient", "g_MaterialDiffuse", "g_MaterialEmissive",
          "g_WorldMatrix", "g_ViewProj", "g_FogStart", "g_FogEnd", "g_Texture"}},
        {FX_SKINMESH,
         "SkinMesh",
         {"Version_20", "Version_11"},
         {"g_LightDir", "g_LightDiffuse", "g_MaterialAmbient", "g_MaterialDiffuse", "g_WorldMatrixArray",
          "g_ViewProj", "g_Texture", "g_CurBones"}},
        {FX_DIRECTX9DMF,
         "DirectX9Dmf",
         {"Version_20", "Version_11", "NonTexture_Version_20", "NonTexture_Version_11"},
         {"g_LightDir", "g_LightDiffuse", "g_MaterialAmbient", "g_MaterialDiffuse", "g_MaterialEmissive",
          "g_WorldMatrix", "g_WorldMatrixArray", "g_ViewProj", "g_FogStart", "g_FogEnd", "g_Texture",
          "g_CurBones"}},
        {FX_BASICFILTER,
         "BasicFilter",
         {"BasicFilter", "BrightFilter", "MonochromeFilter", "SepiaFilter"},
         {"g_Texture", "g_MinBright"}},
        {FX_GAUSSFILTER, "GaussFilter", {"GaussFilter"}, {"g_Texture", "Weight", "OffsetX", "OffsetY"}},
        {FX_BUILTIN_COUNT,
         "QZVEffects",
         {"Version_20", "Version_11", "VersionGray_20", "VersionGray_11", "NonTexture_Version_20",
          "NonTexture_Version_11", "Stage", "StageBox"},
         {"g_ViewProj", "g_LightDir", "g_LightDiffuse", "g_MaterialAmbient", "g_MaterialDiffuse",
          "g_MaterialEmissive", "g_WorldMatrix", "g_WorldMatrixArray", "g_CurBones", "g_Texture",
          "g_FogStart", "g_FogEnd", "g_CharaPos"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The text names a single technique while the row expects eight, so those the effect
        // offers are not read out of this string. sizeof counts the terminating zero as part of
        // the length.
        const char hlsl[] = "technique Version_20 { pass P0 { VertexShader = compile vs_2_0 VS(); } }";
        ShaderFx* fx = row.builtin < FX_BUILTIN_COUNT ? FxCreateBuiltin(row.builtin)
                                                      : FxCreateFromText(hlsl, sizeof(hlsl));
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(std::string(FxGetName(fx)), row.name);
        for (const char* t : row.techniques) {
            EXPECT_EQ(FxSetTechnique(fx, t), 1) << t;
            uint32_t passes = 0;
            EXPECT_EQ(FxBegin(fx, &passes), 1);
            for (uint32_t p = 0; p < passes; p++) {
                EXPECT_EQ(FxBeginPass(fx, p), 1) << t << " pass " << p;
                EXPECT_EQ(FxEndPass(fx), 1);
            }
            EXPECT_EQ(FxEnd(fx), 1);
        }
        for (const char* p : row.params)
            EXPECT_TRUE(FxHasParameter(fx, p)) << p;
        EXPECT_FALSE(FxHasParameter(fx, "g_Missing"));
        // An unknown technique leaves the current one.
        ASSERT_EQ(FxSetTechnique(fx, row.techniques[0]), 1);
        EXPECT_EQ(FxSetTechnique(fx, "NoSuchTechnique"), 0);
        EXPECT_EQ(std::string(FxGetTechnique(fx)), row.techniques[0]);
        FxRelease(fx);
    }
    EXPECT_EQ(FxCreateBuiltin(FX_BUILTIN_COUNT), nullptr);
    EXPECT_EQ(FxCreateFromText(nullptr, 10), nullptr);
    EXPECT_EQ(FxCreateFromText("x", 0), nullptr);
}

TEST_F(EffectTest, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
    ShaderFx* fx = FxCreateBuiltin(FX_SKINMESH);
    ASSERT_NE(fx, nullptr);
    float v[4] = {};
    // No value has been set yet, so these reads show the effect's defaults. The count is in
    // floats, and g_LightDir has three.
    ASSERT_EQ(FxGetFloatArray(fx, "g_LightDir", v, 3), 1);
    EXPECT_FLOAT_EQ(v[1], -0.8f);
    EXPECT_FLOAT_EQ(v[2], 0.6f);
    ASSERT_EQ(FxGetFloatArray(fx, "g_MaterialAmbient", v, 4), 1);
    EXPECT_FLOAT_EQ(v[3], 0.3f);
    int bones = 0;
    ASSERT_EQ(FxGetInt(fx, "g_CurBones", &bones), 1);
    EXPECT_EQ(bones, 2);
    // Kinds must match; values past the parameter are ignored.
    EXPECT_EQ(FxSetInt(fx, "g_LightDir", 1), 0);
    EXPECT_EQ(FxSetFloat(fx, "g_CurBones", 1), 0);
    EXPECT_EQ(FxSetTexture(fx, "g_LightDir", nullptr), 0);
    const float twelve[3] = {1, 2, 3};
    ASSERT_EQ(FxSetValue(fx, "g_LightDir", twelve, 12), 1);
    float big[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(FxSetFloatArray(fx, "g_LightDiffuse", big, 8), 1);
    ASSERT_EQ(FxGetFloatArray(fx, "g_LightDir", v, 3), 1);
    EXPECT_FLOAT_EQ(v[2], 3.0f);
    // 4x4 into 4x3 keeps three columns of each row.
    std::vector<float> m(16 * 41);
    for (size_t i = 0; i < m.size(); i++)
        m[i] = float(i);
    ASSERT_EQ(FxSetMatrixArray(fx, "g_WorldMatrixArray", m.data(), 41), 1);
    std::vector<float> got(12 * 40);
    // Element (r, c) of matrix n is stored at 12n + 3r + c and came from 16n + 4r + c. For n = 39,
    // r = 3, c = 2 that is index 479 and value 638.
    ASSERT_EQ(FxGetFloatArray(fx, "g_WorldMatrixArray", got.data(), got.size()), 1);
    EXPECT_FLOAT_EQ(got[3], 4.0f);     // row 1, column 0 of matrix 0
    EXPECT_FLOAT_EQ(got[12], 16.0f);   // matrix 1
    EXPECT_FLOAT_EQ(got[479], 638.0f); // matrix 39, row 3, column 2
    FxRelease(fx);
}

TEST_F(EffectTest, MonochromeAndSepiaFollowTheirFormulas) {
    ShaderFx* fx = FxCreateBuiltin(FX_BASICFILTER);
    ASSERT_NE(fx, nullptr);
    const std::vector<uint32_t> colours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x804080C0};
    GfxTexture* t = Texture(colours, 4, 1);
    auto luma = [](uint32_t c) {
        return 0.298912 * Channel(c, 16) / 255.0 + 0.586611 * Channel(c, 8) / 255.0 +
               0.114478 * Channel(c, 0) / 255.0;
    };
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    for (const char* technique : {"MonochromeFilter", "SepiaFilter"}) {
        SCOPED_TRACE(technique);
        // The first letter tells the two names apart; a further name starting with S would be
        // taken for sepia.
        bool sepia = technique[0] == 'S';
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Filter(fx, technique, t);
        std::vector<uint32_t> px = Read();
        for (size_t i = 0; i < colours.size(); i++) {
            uint32_t got = px[(H / 2) * W + i * 16 + 8];
            double y = luma(colours[i]);
            // Sepia shifts the brightness by a constant per channel. For pure red, 0.298912 gives
            // about 112, 54 and 54 as red, green and blue.
            int r = byte(sepia ? y + 0.14026 : y), g = byte(sepia ? y - 0.01722 - 0.07114 : y),
                b = byte(sepia ? y - 0.08665 : y);
            EXPECT_NEAR(Channel(got, 16), r, 1) << i;
            EXPECT_NEAR(Channel(got, 8), g, 1) << i;
            EXPECT_NEAR(Channel(got, 0), b, 1) << i;
        }
    }
    FxRelease(fx);
}

TEST_F(EffectTest, GaussPassesSumWeightedTapPairsAcrossThenDown) {
    ShaderFx* fx = FxCreateBuiltin(FX_GAUSSFILTER);
    ASSERT_NE(fx, nullptr);
    // One white texel in a 4 x 4 texture at (1, 1); one tap pair a texel apart, weight 0.25.
    std::vector<uint32_t> texels(16, 0xFF000000);
    texels[1 * 4 + 1] = 0xFFFFFFFF;
    GfxTexture* t = Texture(texels, 4, 4);
    const float weights[8] = {0.25f};
    // Offsets are (u, v) pairs for eight taps. One texel of four is 0.25, so the first pair moves
    // one texel sideways in across and one texel down in down.
    const float across[16] = {0.25f, 0.0f}, down[16] = {0.0f, 0.25f};
    ASSERT_EQ(FxSetFloatArray(fx, "Weight", weights, 8), 1);
    ASSERT_EQ(FxSetFloatArray(fx, "OffsetX", across, 16), 1);
    ASSERT_EQ(FxSetFloatArray(fx, "OffsetY", down, 16), 1);
    ASSERT_EQ(FxSetTexture(fx, "g_Texture", t), 1);
    ASSERT_EQ(FxSetTechnique(fx, "GaussFilter"), 1);
    uint32_t passes = 0;
    ASSERT_EQ(FxBegin(fx, &passes), 1);
    ASSERT_EQ(passes, 2u);
    // Each pass draws the texture over 36 x 36 pixels: 9 per texel, so pixel 9c + 4 samples
    // texel c at its centre.
    std::vector<uint32_t> frames[2];
    // g_Texture stays the source for both passes, so the second works on the original texel and
    // not on the first pass's output.
    for (uint32_t pass = 0; pass < 2; pass++) {
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(FxBeginPass(fx, pass), 1);
        ScreenVertex v[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                             {36, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                             {36, 36, 0, 1, 0xFFFFFFFF, 1, 1},
                             {0, 36, 0, 1, 0xFFFFFFFF, 0, 1}};
        GfxSetVertexFormat(GFXFVF_XYZRHW | GFXFVF_DIFFUSE | GFXFVF_TEX1);
        ASSERT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), 1);
        ASSERT_EQ(FxEndPass(fx), 1);
        frames[pass] = Read();
    }
    ASSERT_EQ(FxEnd(fx), 1);
    // c and r are a texel's column and row: at(0, 2, 1) reads the pixel at x = 22, y = 13. One
    // channel is enough because the image is grey.
    auto at = [&](int pass, int c, int r) {
        return Channel(frames[pass][size_t(9 * r + 4) * W + 9 * c + 4], 8);
    };
    // A tap pair gives weight x (texel before + texel after): 0.25 x 255 = 63.75, which rounds to
    // 64.
    EXPECT_NEAR(at(0, 0, 1), 64, 1); // across: the white texel is one tap away
    EXPECT_NEAR(at(0, 2, 1), 64, 1);
    EXPECT_NEAR(at(0, 1, 1), 0, 1); // its own taps are both black
    EXPECT_NEAR(at(0, 1, 0), 0, 1);
    EXPECT_NEAR(at(1, 1, 0), 64, 1); // down
    EXPECT_NEAR(at(1, 1, 2), 64, 1);
    EXPECT_NEAR(at(1, 0, 1), 0, 1);
    FxRelease(fx);
}

TEST_F(EffectTest, CaptureThenDrawGivesTheSameImageTheRightWayUp) {
    // Four quadrants of different colours, and a mark in the top-left corner.
    Quad(0, 0, W / 2, H / 2, 0xFFFF0000);
    Quad(W / 2, 0, W, H / 2, 0xFF00FF00);
    Quad(0, H / 2, W / 2, H, 0xFF0000FF);
    Quad(W / 2, H / 2, W, H, 0xFFFFFF00);
    Quad(0, 0, 3, 2, 0xFFFFFFFF);
    std::vector<uint32_t> before = Read();
    GfxTexture* target = Texture({}, 128, 128, GFXUSAGE_RENDERTARGET);
    // The client-sized area lands at the target's top-left.
    GfxRect area{0, 0, int32_t(W), int32_t(H)};
    // Source and destination have the same size, so nothing is scaled and the pixels can be
    // compared exactly.
    ASSERT_EQ(GfxStretchBackBuffer(target, &area, &area), 1);
    // Wipes the picture, so the comparison cannot succeed on pixels left from the first drawing.
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ShaderFx* fx = FxCreateBuiltin(FX_BASICFILTER);
    ASSERT_NE(fx, nullptr);
    // A render target keeps its bottom row first: its top rows are read from the far end.
    const bool up = GfxTextureRowsUp(target) != 0;
    // The share of the target's height that the picture fills. If H were 48 this would be 0.375,
    // and for rows stored bottom first v would run from 1 down to 0.625.
    const float v1 = float(H) / 128;
    Filter(fx, "BasicFilter", target, float(W) / 128, up ? 1 - v1 : v1, up ? 1 : 0);
    std::vector<uint32_t> after = Read();
    for (size_t i = 0; i < before.size(); i++)
        ASSERT_EQ(after[i] & 0xFFFFFF, before[i] & 0xFFFFFF) << "pixel " << i % W << "," << i / W;
    EXPECT_EQ(after[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(after[5 * W + 5] & 0xFFFFFF, 0xFF0000u);
    // Rectangles outside either surface are refused.
    GfxRect outside{0, 0, int32_t(W) + 1, int32_t(H)};
    EXPECT_EQ(GfxStretchBackBuffer(target, &outside, nullptr), 0);
    GfxRect empty{4, 4, 4, 8};
    EXPECT_EQ(GfxStretchBackBuffer(target, nullptr, &empty), 0);
    EXPECT_EQ(GfxStretchBackBuffer(Texture({0}, 1, 1), nullptr, nullptr), 0); // not a render target
    FxRelease(fx);
}

TEST_F(EffectTest, BeginAndEndRestoreTheStatesThePassesChange) {
    ShaderFx* fx = FxCreateBuiltin(FX_DIRECTX9DMF);
    ASSERT_NE(fx, nullptr);
    // Each state starts at a value that a pass changes, so a missing restore would show; colour
    // write 0x7, for instance, differs from both 0 and 0xF.
    GfxSetRenderState(GFXRS_FOGENABLE, 1);
    GfxSetRenderState(GFXRS_ZFUNC, GFXCMP_ALWAYS);
    GfxSetRenderState(GFXRS_ZWRITEENABLE, 1);
    GfxSetRenderState(GFXRS_COLORWRITEENABLE, 0x7);
    ASSERT_EQ(FxSetTechnique(fx, "NonTexture_Version_20"), 1);
    uint32_t passes = 0;
    ASSERT_EQ(FxBegin(fx, &passes), 1);
    ASSERT_EQ(passes, 2u);
    ASSERT_EQ(FxBeginPass(fx, 0), 1);
    // Pass 0 writes no colour. Pass 1 writes colour but no depth, and its LESSEQUAL accepts
    // fragments at a depth equal to the stored one.
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZFUNC), uint32_t(GFXCMP_LESS));
    EXPECT_EQ(GfxGetRenderState(GFXRS_COLORWRITEENABLE), 0u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_FOGENABLE), 1u); // pass 0 leaves fog
    EXPECT_EQ(FxBeginPass(fx, 1), 0);                  // one pass at a time
    ASSERT_EQ(FxEndPass(fx), 1);
    ASSERT_EQ(FxBeginPass(fx, 1), 1);
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZFUNC), uint32_t(GFXCMP_LESSEQUAL));
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_COLORWRITEENABLE), 0xFu);
    EXPECT_EQ(GfxGetRenderState(GFXRS_FOGENABLE), 0u);
    // A state the technique does not set is the caller's and stays.
    GfxSetRenderState(GFXRS_ALPHABLENDENABLE, 1);
    ASSERT_EQ(FxEndPass(fx), 1);
    // No pass is open here, so the refusal is for the index: the technique has passes 0 and 1.
    EXPECT_EQ(FxBeginPass(fx, 2), 0);
    ASSERT_EQ(FxEnd(fx), 1);
    EXPECT_EQ(GfxGetRenderState(GFXRS_FOGENABLE), 1u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZFUNC), uint32_t(GFXCMP_ALWAYS));
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_COLORWRITEENABLE), 0x7u);
    EXPECT_EQ(GfxGetRenderState(GFXRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(FxEnd(fx), 0);
    FxRelease(fx);
}

TEST_F(EffectTest, MeshEffectsLightAndPlaceAsTheirFormulasSay) {
    float identity[16];
    Identity(identity);
    ShaderFx* fx = FxCreateBuiltin(FX_EFFECTS);
    ASSERT_NE(fx, nullptr);
    const float diffuse[4] = {0.5f, 0.25f, 0.1f, 1.0f};
    ASSERT_EQ(FxSetVector(fx, "g_MaterialDiffuse", diffuse), 1);
    // With both matrices the identity, Triangle's positions reach clip space unchanged and w is 1,
    // which the fog distance relies on.
    ASSERT_EQ(FxSetMatrix(fx, "g_WorldMatrix", identity), 1);
    ASSERT_EQ(FxSetMatrix(fx, "g_ViewProj", identity), 1);
    ASSERT_EQ(FxSetFloat(fx, "g_FogStart", 0.0f), 1);
    ASSERT_EQ(FxSetFloat(fx, "g_FogEnd", 2.0f), 1);
    struct Row {
        const char* technique;
        int r, g, b;
    } rows[] = {
        // (emissive + ambient + max(0, N . -L)) x diffuse with N = (0, 1, 0): N . -L = 0.8,
        // so (0 + 0.4 + 0.8) x (0.5, 0.25, 0.1).
        {"NonTexture_Version_11", 153, 77, 31},
        // With the device's fog on: fog = max(0.2, (end - w) / (end - start)) with w = 1,
        // start 0, end 2: half the lit colour, half the fog colour (red).
        {"NonTexture_Fog_Version_11", 204, 38, 15},
    };
    // Fog stays on for both rows, so the first also shows that its technique leaves the colour
    // unfogged: 1.2 x 0.5 x 255 = 153.
    GfxSetRenderState(GFXRS_FOGENABLE, 1);
    // A red fog colour makes the blend easy to tell apart: red rises from 0.6 to 0.5 x 0.6 + 0.5 =
    // 0.8, or 204, while green and blue halve.
    GfxSetRenderState(GFXRS_FOGCOLOR, 0xFFFF0000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.technique);
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        DrawTriangleWith(fx, row.technique);
        uint32_t got = Read()[(H / 2) * W + W / 2];
        EXPECT_NEAR(Channel(got, 16), row.r, 1);
        EXPECT_NEAR(Channel(got, 8), row.g, 1);
        EXPECT_NEAR(Channel(got, 0), row.b, 1);
    }
    GfxSetRenderState(GFXRS_FOGENABLE, 0);
    FxRelease(fx);

    // SkinMesh with one influence: bone 0 moves the triangle right by half the screen, and
    // the colour is ambient + saturate(N . L) x diffuse with the light as given: N . L = -0.8.
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    fx = FxCreateBuiltin(FX_SKINMESH);
    ASSERT_NE(fx, nullptr);
    float bone[16];
    Identity(bone);
    // Translation sits in the fourth row, as vectors are multiplied from the left. Clip space is 2
    // wide, so 1 is half the screen and the triangle's left edge moves from -1 to 0.
    bone[12] = 1.0f; // x translation in clip units
    ASSERT_EQ(FxSetMatrix(fx, "g_WorldMatrixArray", bone), 1);
    ASSERT_EQ(FxSetMatrix(fx, "g_ViewProj", identity), 1);
    // Replaces the default of 2 and leaves bone 0 as the single influence.
    ASSERT_EQ(FxSetInt(fx, "g_CurBones", 0), 1);
    GfxTexture* white = Texture({0xFFFFFFFF}, 1, 1);
    ASSERT_EQ(FxSetTexture(fx, "g_Texture", white), 1);
    DrawTriangleWith(fx, "Version_20");
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[(H / 2) * W + W / 4] & 0xFFFFFF, 0u) << "left half is empty";
    EXPECT_NEAR(Channel(px[(H - 4) * W + W * 3 / 4], 16), 77, 1) << "ambient 0.3";
    FxRelease(fx);
}
} // namespace
