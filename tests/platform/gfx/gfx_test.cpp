/*
 * Draws small shapes at known places, reads the back buffer and checks single pixels against
 * colours worked out by hand, covering render states, textures, lighting, fog, the viewport and
 * streaming, plus device loss and refused calls. Each test starts from a device that SetUp has
 * reset and cleared, sets the states it is about, draws through DrawScreenQuad or its own vertices
 * and looks at the result through Read or Pixel. Several tests repeat draws over table rows,
 * because state left by one draw is what could spoil the next.
 */
#include "tests/support/raw_device_fixture.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_rect.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Tests place 8-pixel cells eight across and set a viewport 48 rows high, so W must be at least 64
// and H at least 48; the refused viewport that starts at column 60 needs W below 92.
constexpr uint32_t W = RAW_DEVICE_WIDTH, H = RAW_DEVICE_HEIGHT;

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
struct LitVertex {
    float x, y, z, nx, ny, nz;
};
struct WorldVertex {
    float x, y, z;
    uint32_t diffuse;
};
// 20 bytes with no padding; the streaming test's sizes rest on it, as 90000 vertices make 1.8 MB.
struct ColourVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
};

// Render states are 32-bit integers, so a float travels as its bit pattern: 10.0f becomes
// 0x41200000. memcpy does this without breaking the aliasing rules.
uint32_t FloatBits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

int Channel(uint32_t argb, int shift) {
    return int(argb >> shift & 0xFF);
}

// Keeps no list of textures, so a test releases each one it makes.
class GfxTest : public RawDeviceTest {
  protected:
    // Puts the device into the state the tests assume. It can be called again in mid-test, as one
    // test does for each of its rows, since the reset returns render states to their defaults.
    void SetUp() override {
        ASSERT_EQ(GfxReset(W, H), 1);
        GfxSetRenderState(GFXRS_LIGHTING, 0);
        GfxSetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    }

    // Draws in absolute pixels and covers x0 up to but not including x1, and y likewise. flipV
    // swaps the v of the top and bottom edges, for textures that keep their bottom row first.
    static void DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0,
                               bool flipV = false) {
        const float t = flipV ? 1.0f : 0.0f, b = 1.0f - t;
        ScreenVertex v[4] = {{x0, y0, z, 1, colour, 0, t},
                             {x1, y0, z, 1, colour, 1, t},
                             {x1, y1, z, 1, colour, 1, b},
                             {x0, y1, z, 1, colour, 0, b}};
        GfxSetVertexFormat(GFXFVF_XYZRHW | GFXFVF_DIFFUSE | GFXFVF_TEX1);
        ASSERT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), 1);
    }

    // Lighting on with a projection where w = z, ambient 0x20 and a white material.
    static void LightWhiteMaterial() {
        // Element 11 copies z into w and element 14 subtracts 0.1 from z, so a point at z = 1 is
        // not shrunk and gets depth 0.9.
        float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0}; // w = z
        GfxSetTransform(GFXTS_PROJECTION, proj);
        GfxSetRenderState(GFXRS_LIGHTING, 1);
        GfxSetRenderState(GFXRS_AMBIENT, 0xFF202020);
        GfxMaterial m{};
        m.diffuse = {1, 1, 1, 1};
        m.ambient = {1, 1, 1, 1};
        GfxSetMaterial(&m);
    }

    static std::vector<uint32_t> Read() {
        std::vector<uint32_t> px(W * H);
        EXPECT_EQ(GfxReadBackBuffer(px.data(), W, H), 1);
        return px;
    }
    static uint32_t Pixel(int x, int y) { return Read()[size_t(y) * W + size_t(x)]; }

    static void ExpectRgbNear(uint32_t got, int r, int g, int b, int tolerance, const char* what) {
        EXPECT_NEAR(Channel(got, 16), r, tolerance) << what;
        EXPECT_NEAR(Channel(got, 8), g, tolerance) << what;
        EXPECT_NEAR(Channel(got, 0), b, tolerance) << what;
    }

    // A 2x2 texture of one colour.
    static GfxTexture* SolidTexture(uint32_t argb) {
        GfxTexture* t = GfxCreateTexture(2, 2, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED);
        EXPECT_NE(t, nullptr);
        GfxLockedRect r;
        EXPECT_EQ(GfxLockRect(t, 0, &r, GFXLOCK_DISCARD), 1);
        // pitch counts bytes, so the row address is worked out on a byte pointer before the texels
        // are written as 32-bit values.
        for (int y = 0; y < 2; y++) {
            auto* row =
                static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(r.bits) + y * r.pitch));
            row[0] = row[1] = argb;
        }
        EXPECT_EQ(GfxUnlockRect(t, 0), 1);
        return t;
    }
};

TEST_F(GfxTest, ScreenQuadCoversItsPixelsTopRowFirst) {
    DrawScreenQuad(8, 4, 24, 12, 0xFFFF0000);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[4 * W + 8] & 0xFFFFFF, 0xFF0000u);
    // The last covered pixel: columns 8 to 23 and rows 4 to 11 are filled, and the three checks
    // below lie just outside.
    EXPECT_EQ(px[11 * W + 23] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(px[3 * W + 8] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[12 * W + 8] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[4 * W + 24] & 0xFFFFFF, 0u);
}

TEST_F(GfxTest, ClearIgnoresWriteMasks) {
    GfxSetRenderState(GFXRS_ZENABLE, 1);
    GfxSetRenderState(GFXRS_ZFUNC, GFXCMP_LESSEQUAL);
    // Leaves green and a depth of 0.5 in the buffers, both of which the clear must replace
    // although writes are off.
    DrawScreenQuad(0, 0, float(W), float(H), 0xFF00FF00, 0.5f);
    // Writes off as a flush leaves them; the clear must still reach every buffer.
    GfxSetRenderState(GFXRS_ZWRITEENABLE, 0);
    GfxSetRenderState(GFXRS_COLORWRITEENABLE, 0);
    GfxSetRenderState(GFXRS_STENCILWRITEMASK, 0);
    DrawScreenQuad(0, 0, 1, 1, 0xFF0000FF, 0.5f); // sends the masks
    GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0u);
    // Depth is back at 1: a quad at 0.9 passes.
    GfxSetRenderState(GFXRS_ZWRITEENABLE, 1);
    GfxSetRenderState(GFXRS_COLORWRITEENABLE, 0xF);
    GfxSetRenderState(GFXRS_ZFUNC, GFXCMP_LESS);
    // Had the depth clear been masked out, 0.5 would still be stored and LESS would reject 0.9,
    // leaving the pixel black.
    DrawScreenQuad(0, 0, float(W), float(H), 0xFFFFFFFF, 0.9f);
    EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GfxTest, AlphaTestGreaterThanFive) {
    GfxSetRenderState(GFXRS_ALPHATESTENABLE, 1);
    GfxSetRenderState(GFXRS_ALPHAFUNC, GFXCMP_GREATER);
    GfxSetRenderState(GFXRS_ALPHAREF, 5);
    // 5 > 5 fails and 6 > 5 holds, so these alphas sit on either side of the limit. No blending is
    // on, so the second quad comes out in full white.
    DrawScreenQuad(0, 0, 16, 16, 0x05FFFFFF);
    DrawScreenQuad(16, 0, 32, 16, 0x06FFFFFF);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[8 * W + 8] & 0xFFFFFF, 0u) << "alpha 5 is not drawn";
    EXPECT_EQ(px[8 * W + 24] & 0xFFFFFF, 0xFFFFFFu) << "alpha 6 is drawn";
}

TEST_F(GfxTest, StageZeroModulatesTextureAndDiffuseAndUsesDiffuseWithoutTexture) {
    GfxSetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
    GfxSetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_DIFFUSE);
    GfxTexture* t = SolidTexture(0xFF80FF40);
    GfxSetTexture(0, t);
    // Modulate multiplies per channel over 255: red 0x80 x 0xFF gives 0x80, green 0xFF x 0x80
    // gives 0x80, and blue 0x40 x 0 gives 0.
    DrawScreenQuad(0, 0, 16, 16, 0xFFFF8000);
    GfxSetTexture(0, nullptr);
    DrawScreenQuad(16, 0, 32, 16, 0xFF2040C0);
    std::vector<uint32_t> px = Read();
    ExpectRgbNear(px[8 * W + 8], 0x80, 0x80, 0x00, 1, "texture x diffuse");
    ExpectRgbNear(px[8 * W + 24], 0x20, 0x40, 0xC0, 0, "diffuse alone");
    GfxReleaseTexture(t);
}

TEST_F(GfxTest, DirectionalLightOnKnownNormal) {
    // A quad facing the camera (normal -z) lit by a light shining along +z at 60 degrees.
    LightWhiteMaterial();
    GfxLight l{};
    l.type = GFXLIGHT_DIRECTIONAL;
    l.diffuse = {1, 0.5f, 0.25f, 1};
    float a = 60.0f * 3.14159265f / 180.0f;
    // The light travels at 60 degrees to +z, so the normal (0, 0, -1) and the reversed direction
    // have a dot product of cos 60 = 0.5.
    l.direction = {std::sin(a), 0, std::cos(a)};
    GfxSetLight(0, &l);
    GfxLightEnable(0, true);
    LitVertex v[4] = {{-2, 2, 1, 0, 0, -1}, {2, 2, 1, 0, 0, -1}, {2, -2, 1, 0, 0, -1}, {-2, -2, 1, 0, 0, -1}};
    GfxSetVertexFormat(GFXFVF_XYZ | GFXFVF_NORMAL);
    ASSERT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(LitVertex)), 1);
    // ambient 0x20 + diffuse x cos 60.
    float c = 0.5f;
    // Red is 32 + 127.5, green 32 + 63.75 and blue 32 + 31.875, so roughly 160, 96 and 64.
    ExpectRgbNear(Pixel(W / 2, H / 2), int(std::lround((32 / 255.0 + 1.0 * c) * 255)),
                  int(std::lround((32 / 255.0 + 0.5 * c) * 255)),
                  int(std::lround((32 / 255.0 + 0.25 * c) * 255)), 1, "lit");
}

TEST_F(GfxTest, LinearFogAtKnownDepths) {
    float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0};
    GfxSetTransform(GFXTS_PROJECTION, proj);
    GfxSetRenderState(GFXRS_FOGENABLE, 1);
    GfxSetRenderState(GFXRS_FOGVERTEXMODE, GFXFOG_LINEAR);
    GfxSetRenderState(GFXRS_FOGCOLOR, 0xFF0000FF);
    GfxSetRenderState(GFXRS_FOGSTART, FloatBits(10.0f));
    GfxSetRenderState(GFXRS_FOGEND, FloatBits(20.0f));
    GfxSetRenderState(GFXRS_ZENABLE, 0);
    // The share of the quad's red that remains is (20 - z) / 10, held between 0 and 1: z = 17.5
    // leaves 0.25, so red is 64 and blue 191, while 5 and 25 fall outside the range and give pure
    // colours.
    struct Row {
        float z;
        int red, blue;
    } rows[] = {{5, 255, 0}, {10, 255, 0}, {15, 128, 128}, {17.5f, 64, 191}, {25, 0, 255}};
    for (const Row& r : rows) {
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1, 0);
        // Grows with depth, so that after the division by w = z the quad spans -2 to 2 at each
        // depth and still covers the centre.
        float s = r.z * 2;
        WorldVertex v[4] = {{-s, s, r.z, 0xFFFF0000},
                            {s, s, r.z, 0xFFFF0000},
                            {s, -s, r.z, 0xFFFF0000},
                            {-s, -s, r.z, 0xFFFF0000}};
        GfxSetVertexFormat(GFXFVF_XYZ | GFXFVF_DIFFUSE);
        ASSERT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(WorldVertex)), 1);
        uint32_t p = Pixel(W / 2, H / 2);
        EXPECT_NEAR(Channel(p, 16), r.red, 2) << "depth " << r.z;
        EXPECT_NEAR(Channel(p, 0), r.blue, 2) << "depth " << r.z;
    }
}

TEST_F(GfxTest, BackBufferCopyIsNotUpsideDownAndReadsAlphaOne) {
    DrawScreenQuad(0, 0, float(W), 8, 0x00FF0000); // red band at the top, alpha 0
    GfxTexture* rt = GfxCreateTexture(W, H, 1, GFXUSAGE_RENDERTARGET, GFXFMT_X8R8G8B8, GFXPOOL_DEFAULT);
    ASSERT_NE(rt, nullptr);
    ASSERT_EQ(GfxCopyBackBuffer(rt), 1);
    // A lock reads the top row first whichever way the target keeps its rows.
    GfxLockedRect locked{};
    ASSERT_EQ(GfxLockRect(rt, 0, &locked, 0), 1);
    // Row 2, column 10, at four bytes a pixel. Bytes run blue, green, red, unused, so index 2 is
    // red.
    const uint8_t* top = static_cast<const uint8_t*>(locked.bits) + 2 * locked.pitch + 10 * 4;
    const uint8_t* below = static_cast<const uint8_t*>(locked.bits) + 40 * locked.pitch + 10 * 4;
    EXPECT_EQ(top[2], 0xFF) << "a locked copy keeps the top at the top";
    EXPECT_EQ(below[2], 0);
    ASSERT_EQ(GfxUnlockRect(rt, 0), 1);
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1, 0);
    // The band was drawn with alpha 0. It passes this test only if a copy in the X8 format reads
    // as alpha one, since the vertex alpha is already full.
    GfxSetRenderState(GFXRS_ALPHATESTENABLE, 1);
    GfxSetRenderState(GFXRS_ALPHAFUNC, GFXCMP_GREATER);
    GfxSetRenderState(GFXRS_ALPHAREF, 5);
    GfxSetTexture(0, rt);
    // Drawn the right way up through the coordinates its rows' order asks for.
    DrawScreenQuad(0, 0, float(W), float(H), 0xFFFFFFFF, 0, GfxTextureRowsUp(rt) != 0);
    GfxSetTexture(0, nullptr);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[2 * W + 10] & 0xFFFFFF, 0xFF0000u) << "top stays at the top";
    EXPECT_EQ(px[40 * W + 10] & 0xFFFFFF, 0u);
    GfxReleaseTexture(rt);
}

TEST_F(GfxTest, ViewportOffsetsScreenVerticesAndClears) {
    GfxViewport vp{32, 0, 32, 48, 0, 1};
    ASSERT_EQ(GfxSetViewport(&vp), 1);
    GfxClear(GFXCLEAR_TARGET, 0xFF0000FF, 1, 0);
    // Checked at column 35, inside the quad: were positions relative to the viewport, it would
    // land at column 64 and beyond.
    DrawScreenQuad(32, 0, 40, 8, 0xFFFF0000);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[20 * W + 10] & 0xFFFFFF, 0u) << "outside the viewport is not cleared";
    EXPECT_EQ(px[20 * W + 50] & 0xFFFFFF, 0xFFu);
    EXPECT_EQ(px[4 * W + 35] & 0xFFFFFF, 0xFF0000u) << "screen positions are absolute";
    GfxViewport bad{60, 0, 32, 48, 0, 1};
    EXPECT_EQ(GfxSetViewport(&bad), 0);
}

// Each row's work between two draws of the same state touches GL itself; the second draw must
// still be drawn with that state (and the row's texture) into the back buffer. Textures the
// work makes live until after the second draw.
TEST_F(GfxTest, DrawsAfterOtherGlWorkKeepTheirState) {
    using Textures = std::vector<GfxTexture*>;
    struct Row {
        const char* what;
        // The mask used by both draws. 0x1 lets red through alone, so 0xFF4020 must come out as
        // 0xFF0000 even after a clear that opened the other channels.
        uint32_t colourWrite;
        // May swap the texture of the second draw.
        std::function<void(GfxTexture** texture, Textures* made)> between;
        uint32_t expected;
    };
    const Row rows[] = {
        {"a clear, which writes every channel", 0x1,
         [](GfxTexture**, Textures*) {
             GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
         },
         0xFF0000},
        {"another texture filled", 0xF,
         [](GfxTexture**, Textures* made) { made->push_back(SolidTexture(0xFF00FF00)); }, 0xFF4020},
        {"a rectangle uploaded into another texture", 0xF,
         [](GfxTexture**, Textures* made) {
             GfxTexture* other = GfxCreateTexture(2, 2, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED);
             made->push_back(other);
             const uint32_t blue[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
             GfxRect r{0, 0, 2, 2};
             EXPECT_EQ(GfxUploadRect(other, &r, blue, 8), 1);
         },
         0xFF4020},
        {"a copy of the back buffer", 0xF,
         [](GfxTexture**, Textures* made) {
             GfxTexture* rt =
                 GfxCreateTexture(W, H, 1, GFXUSAGE_RENDERTARGET, GFXFMT_X8R8G8B8, GFXPOOL_DEFAULT);
             made->push_back(rt);
             EXPECT_EQ(GfxCopyBackBuffer(rt), 1);
         },
         0xFF4020},
        {"a present", 0xF, [](GfxTexture**, Textures*) { EXPECT_EQ(GfxPresent(), 1); }, 0xFF4020},
        {"an effect pass that drew nothing", 0xF,
         [](GfxTexture**, Textures*) {
             ShaderFx* fx = FxCreateBuiltin(FX_BASICFILTER);
             ASSERT_NE(fx, nullptr);
             EXPECT_EQ(FxBegin(fx, nullptr), 1);
             EXPECT_EQ(FxBeginPass(fx, 0), 1);
             FxEndPass(fx);
             FxEnd(fx);
             FxRelease(fx);
         },
         0xFF4020},
        {"the texture released and a new one made", 0xF,
         [](GfxTexture** texture, Textures* made) {
             // GL may hand the freed texture name out again, so the second draw must bind the new
             // texture and not rely on a remembered binding.
             GfxReleaseTexture(*texture);
             *texture = SolidTexture(0xFF2040C0);
             made->push_back(*texture);
         },
         0x2040C0},
    };
    for (const Row& row : rows) {
        // Called by hand so that each row starts from default states and a black screen, untouched
        // by the row before.
        SetUp();
        GfxTexture* texture = SolidTexture(0xFFFF4020);
        Textures made;
        GfxSetTexture(0, texture);
        GfxSetRenderState(GFXRS_COLORWRITEENABLE, row.colourWrite);
        // Sends the state and texture to GL. The second draw asks for the same state, so work
        // skipped as already done would be exposed if the step in between had changed GL.
        DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
        GfxTexture* first = texture;
        row.between(&texture, &made);
        GfxSetTexture(0, texture);
        DrawScreenQuad(16, 0, 24, 8, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(20, 4) & 0xFFFFFF, row.expected) << row.what;
        GfxSetTexture(0, nullptr);
        if (texture == first) GfxReleaseTexture(first);
        for (GfxTexture* t : made)
            GfxReleaseTexture(t);
    }
}

// Draws of different layouts in turn: each reads its own fields, and a field its layout lacks
// reads as the missing field's value (white diffuse, no texture coordinate), whatever the
// draw before had. Strides above the vertex size are kept.
TEST_F(GfxTest, LayoutsInTurnReadTheirOwnFieldsAndTheDefaultsOfMissingOnes) {
    GfxTexture* white = SolidTexture(0xFFFFFFFF);
    struct Row {
        const char* what;
        // A position takes 16 bytes, a colour 4 and a texture coordinate 8; a stride above that
        // sum is padding, as 36 for 20 bytes of fields.
        uint32_t fvf, stride;
        bool textured;
        uint32_t diffuse, expected;
    };
    const uint32_t rhw = GFXFVF_XYZRHW;
    // Layouts with and without a colour alternate, and the first returns at the end, so a setting
    // left from the row before would show up as a wrong colour.
    const Row rows[] = {
        {"diffuse", rhw | GFXFVF_DIFFUSE, 20, false, 0xFFFF0000, 0xFF0000},
        {"texture without diffuse", rhw | GFXFVF_TEX1, 24, true, 0, 0xFFFFFF},
        {"diffuse with padding", rhw | GFXFVF_DIFFUSE, 36, false, 0xFF00FF00, 0x00FF00},
        {"position alone", rhw, 16, false, 0, 0xFFFFFF},
        {"diffuse and texture", rhw | GFXFVF_DIFFUSE | GFXFVF_TEX1, 28, true, 0xFF0000FF, 0x0000FF},
        {"texture with padding", rhw | GFXFVF_TEX1, 40, true, 0, 0xFFFFFF},
        {"diffuse again", rhw | GFXFVF_DIFFUSE, 20, false, 0xFF808080, 0x808080},
    };
    int cell = 0;
    for (const Row& row : rows) {
        const float x0 = float(cell % 8) * 8, y0 = float(cell / 8) * 8;
        const float corners[4][2] = {{x0, y0}, {x0 + 8, y0}, {x0 + 8, y0 + 8}, {x0, y0 + 8}};
        std::vector<uint8_t> bytes(row.stride * 4, 0xCD); // padding is garbage
        for (int i = 0; i < 4; i++) {
            uint8_t* v = &bytes[size_t(i) * row.stride];
            const float position[4] = {corners[i][0], corners[i][1], 0, 1};
            memcpy(v, position, 16);
            size_t at = 16;
            if (row.fvf & GFXFVF_DIFFUSE) {
                memcpy(v + at, &row.diffuse, 4);
                at += 4;
            }
            if (row.fvf & GFXFVF_TEX1) {
                // The centre of the texture; white is one colour, so the result is the diffuse
                // colour, or white where the layout has none.
                const float uv[2] = {0.5f, 0.5f};
                memcpy(v + at, uv, 8);
            }
        }
        GfxSetTexture(0, row.textured ? white : nullptr);
        GfxSetVertexFormat(row.fvf);
        ASSERT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, bytes.data(), row.stride), 1) << row.what;
        EXPECT_EQ(Pixel(int(x0) + 4, int(y0) + 4) & 0xFFFFFF, row.expected) << row.what;
        cell++;
    }
    GfxSetTexture(0, nullptr);
    GfxReleaseTexture(white);
}

// Draws whose vertices and indices together pass the room the device streams them through:
// each draw's own quad sits at the end of its vertices (after degenerate triangles), so a draw
// that read from the wrong place would miss its cell.
TEST_F(GfxTest, StreamedDrawsPastTheStreamRoomKeepTheirVertices) {
    struct Row {
        const char* what;
        uint32_t vertices; // 20 bytes each
        uint32_t indices;  // 0: not indexed
        uint32_t colour;
    };
    // The sizes add up from row to row: three times 1.8 MB is 5.4 MB of vertices, and the index
    // rows pass 1 MB together at 2 bytes an index. Two rows are larger by themselves than the
    // room.
    const Row rows[] = {
        {"1.8 MB of vertices", 90000, 0, 0xFFFF0000},
        {"1.8 MB more", 90000, 0, 0xFF00FF00},
        {"1.8 MB, past 4 MB", 90000, 0, 0xFF0000FF},
        {"6 MB, more than the room", 300000, 0, 0xFFFFFF00},
        {"0.6 MB of indices", 65536, 300000, 0xFF00FFFF},
        {"0.6 MB more, past 1 MB", 65536, 300000, 0xFFFF00FF},
        {"1.2 MB of indices, more than the room", 65536, 600000, 0xFF808080},
        {"small", 6, 0, 0xFFFFFFFF},
    };
    int cell = 0;
    for (const Row& row : rows) {
        const float x0 = float(cell) * 8;
        // The filler vertices share one point, so triangles made of them have no area and draw
        // nothing.
        std::vector<ColourVertex> v(row.vertices, ColourVertex{1, 40, 0, 1, 0xFF404040});
        const float quad[6][2] = {{x0, 0}, {x0 + 8, 0}, {x0 + 8, 8}, {x0, 0}, {x0 + 8, 8}, {x0, 8}};
        for (uint32_t i = 0; i < 6; i++)
            v[row.vertices - 6 + i] = ColourVertex{quad[i][0], quad[i][1], 0, 1, row.colour};
        GfxSetVertexFormat(GFXFVF_XYZRHW | GFXFVF_DIFFUSE);
        if (row.indices) {
            // Every index names the first vertex, the last six the quad.
            std::vector<uint16_t> indices(row.indices, 0);
            // The last index is 65535 for 65536 vertices, the largest a 16-bit index can hold.
            for (uint32_t i = 0; i < 6; i++)
                indices[row.indices - 6 + i] = uint16_t(row.vertices - 6 + i);
            ASSERT_EQ(GfxDrawIndexedPrimitiveUP(GFXPT_TRIANGLELIST, row.vertices, row.indices / 3,
                                                indices.data(), v.data(), sizeof(ColourVertex)),
                      1)
                << row.what;
        } else {
            ASSERT_EQ(
                GfxDrawPrimitiveUP(GFXPT_TRIANGLELIST, row.vertices / 3, v.data(), sizeof(ColourVertex)), 1)
                << row.what;
        }
        cell++;
    }
    // Read once after the last draw, so a draw that overwrote data still waiting to be drawn would
    // show in an earlier cell.
    std::vector<uint32_t> px = Read();
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); i++)
        EXPECT_EQ(px[4 * W + i * 8 + 4] & 0xFFFFFF, rows[i].colour & 0xFFFFFF) << rows[i].what;
}

// Lights switched on and off between draws of one quad facing the camera: each draw is lit by
// exactly the directional lights on; a light without a direction and a point light add nothing.
TEST_F(GfxTest, LightsSwitchedBetweenDrawsLightExactlyTheDirectionalOnes) {
    LightWhiteMaterial();
    auto light = [](uint32_t type, GfxVector direction, GfxColorValue diffuse, GfxColorValue ambient) {
        GfxLight l{};
        l.type = type;
        l.direction = direction;
        l.diffuse = diffuse;
        l.ambient = ambient;
        return l;
    };
    // The second direction has length 2 yet is expected to light as brightly as one of length 1,
    // so directions are normalised. The last two carry bright diffuse and ambient values that must
    // not appear.
    const GfxLight lights[4] = {
        light(GFXLIGHT_DIRECTIONAL, {0, 0, 1}, {0.5f, 0, 0, 1}, {0, 0, 0, 0}),
        light(GFXLIGHT_DIRECTIONAL, {0, 0, 2}, {0, 0.5f, 0, 1}, {0, 0, 0.25f, 0}),
        light(GFXLIGHT_DIRECTIONAL, {0, 0, 0}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0}),
        light(GFXLIGHT_POINT, {0, 0, 1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0}),
    };
    for (uint32_t i = 0; i < 4; i++)
        ASSERT_EQ(GfxSetLight(i, &lights[i]), 1);
    const int lit = 32 + 128, dark = 32;
    struct Row {
        const char* what;
        bool on[4];
        int r, g, b;
    } rows[] = {
        {"none", {false, false, false, false}, dark, dark, dark},
        {"the first", {true, false, false, false}, lit, dark, dark},
        {"the first two", {true, true, false, false}, lit, lit, dark + 64},
        {"the second", {false, true, false, false}, dark, lit, dark + 64},
        {"the first and one without a direction", {true, false, true, false}, lit, dark, dark},
        {"the first and a point light", {true, false, false, true}, lit, dark, dark},
        {"all", {true, true, true, true}, lit, lit, dark + 64},
    };
    LitVertex v[4] = {{-2, 2, 1, 0, 0, -1}, {2, 2, 1, 0, 0, -1}, {2, -2, 1, 0, 0, -1}, {-2, -2, 1, 0, 0, -1}};
    GfxSetVertexFormat(GFXFVF_XYZ | GFXFVF_NORMAL);
    for (const Row& row : rows) {
        for (uint32_t i = 0; i < 4; i++)
            GfxLightEnable(i, row.on[i]);
        ASSERT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(LitVertex)), 1);
        ExpectRgbNear(Pixel(W / 2, H / 2), row.r, row.g, row.b, 1, row.what);
    }
}

TEST_F(GfxTest, LossSimulationAndReset) {
    GfxSetRenderState(GFXRS_ALPHAREF, 77);
    // Starts with two lost answers and one failing reset. The reset tried while the device is lost
    // is refused without using up that failure, as the reset after GFX_DEVICENOTRESET still fails
    // once.
    GfxSimulateDeviceLoss(2, 1);
    EXPECT_EQ(GfxPresent(), 0);
    EXPECT_EQ(GfxTestCooperativeLevel(), GFX_DEVICELOST);
    EXPECT_EQ(GfxReset(W, H), 0);
    EXPECT_EQ(GfxTestCooperativeLevel(), GFX_DEVICELOST);
    EXPECT_EQ(GfxTestCooperativeLevel(), GFX_DEVICENOTRESET);
    EXPECT_EQ(GfxReset(W, H), 0) << "one reset fails";
    EXPECT_EQ(GfxReset(W, H), 1);
    EXPECT_EQ(GfxTestCooperativeLevel(), GFX_OK);
    EXPECT_EQ(GfxGetRenderState(GFXRS_ALPHAREF), 0u);
    EXPECT_EQ(GfxPresent(), 1);
}

// A texture made from its texels holds in every level what a texture filled through a lock
// of level 0 holds once the driver has made its chain: square, flat, one texel wide or high,
// and a side that is not a power of two.
TEST_F(GfxTest, TextureOfTexelsHoldsTheDriversChain) {
    const struct { uint32_t w, h; } sizes[] = {{32, 32}, {64, 16}, {4, 64}, {1, 8}, {8, 1}, {1, 1}, {12, 10}};
    for (const auto& size : sizes) {
        std::vector<uint32_t> texels(size_t(size.w) * size.h);
        // The seed depends on the size and makes uneven texels that are the same on each run, so
        // an averaging mistake shows and can be repeated.
        uint32_t seed = size.w * 131 + size.h;
        for (uint32_t& t : texels)
            t = seed = seed * 1664525u + 1013904223u;
        // Zero levels asks for the full chain down to 1 x 1, which for 32 x 32 is six levels.
        GfxTexture* locked = GfxCreateTexture(size.w, size.h, 0, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED);
        ASSERT_NE(locked, nullptr);
        GfxLockedRect r;
        ASSERT_EQ(GfxLockRect(locked, 0, &r, GFXLOCK_DISCARD), 1);
        // One copy for the whole level relies on rows being packed at size.w * 4 bytes.
        memcpy(r.bits, texels.data(), texels.size() * 4);
        ASSERT_EQ(GfxUnlockRect(locked, 0), 1);
        GfxTexture* made = GfxCreateTextureOfTexels(size.w, size.h, GFXFMT_A8R8G8B8, texels.data());
        ASSERT_NE(made, nullptr);
        GfxTextureDesc a, b;
        GfxGetTextureDesc(locked, &a);
        GfxGetTextureDesc(made, &b);
        ASSERT_EQ(a.levels, b.levels);
        // Lowest level first: unlocking level 0 would make the chain below it again.
        for (uint32_t level = a.levels; level-- > 0;) {
            GfxLockedRect ra, rb;
            ASSERT_EQ(GfxLockRect(locked, level, &ra, 0), 1);
            ASSERT_EQ(GfxLockRect(made, level, &rb, 0), 1);
            // A side never shrinks below one texel: a height of 10 becomes 5, 2 and then 1. ra's
            // pitch is taken for both textures, so padding, if there is any, is compared too.
            const size_t bytes = size_t(std::max(1u, size.h >> level)) * size_t(ra.pitch);
            EXPECT_EQ(memcmp(ra.bits, rb.bits, bytes), 0) << size.w << "x" << size.h << " level " << level;
            GfxUnlockRect(locked, level);
            GfxUnlockRect(made, level);
        }
        GfxReleaseTexture(locked);
        GfxReleaseTexture(made);
    }
}

TEST_F(GfxTest, BadCallsAreRefused) {
    EXPECT_EQ(GfxCreateTexture(0, 4, 1, 0, GFXFMT_A8R8G8B8, 1), nullptr);
    EXPECT_EQ(GfxCreateTexture(1u << 20, 4, 1, 0, GFXFMT_A8R8G8B8, 1), nullptr);
    EXPECT_EQ(GfxCreateTexture(4, 4, 1, 0, 12345, 1), nullptr);
    uint16_t idx[3] = {0, 1, 9};
    LitVertex v[3] = {};
    GfxSetVertexFormat(GFXFVF_XYZ | GFXFVF_NORMAL);
    // Index 9 points past the three vertices, so drawing it would read beyond the end of v.
    EXPECT_EQ(GfxDrawIndexedPrimitiveUP(GFXPT_TRIANGLELIST, 3, 1, idx, v, sizeof(LitVertex)), 0);
    EXPECT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLELIST, 1, nullptr, 0), 0);
}
} // namespace
