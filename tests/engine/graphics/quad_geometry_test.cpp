/*
 * Checks the vertex builders for screen quads, world quads, circles and gradient rectangles by
 * arithmetic alone, without a device. Positions are compared through their bounding box where only
 * placement matters, and vertex by vertex where order, texture coordinates or colours matter.
 */
#include "engine/graphics/quad_geometry.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Box {
    float left, top, right, bottom;
};

Box BoundsOf(const CScreenVertex* v) {
    // Starts from the first vertex instead of zero, so boxes that lie wholly away from the origin
    // come out right.
    Box b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < 4; i++) {
        b.left = std::min(b.left, v[i].x), b.right = std::max(b.right, v[i].x);
        b.top = std::min(b.top, v[i].y), b.bottom = std::max(b.bottom, v[i].y);
    }
    return b;
}

TEST(QuadGeometry, PlacementsOfTheScreenQuads) {
    // r10 is 20 wide and 30 high, so a plain quad at 5, 7 ends at 25, 37. A null rectangle stands
    // for the whole image, here 100 by 50.
    TexelRect r64{0, 0, 64, 64}, r64x32{0, 0, 64, 32}, r10{10, 20, 30, 50};
    struct Row {
        const char* name;
        void (*build)(CScreenVertex* v, const TexelRect* r);
        const TexelRect* rect;
        Box want;
    } rows[] = {
        {"plain",
         [](CScreenVertex* v, const TexelRect* r) { BuildQuadPlain(v, 5, 7, 0, r, 100, 50, 0, 0); },
         &r10,
         {5, 7, 25, 37}},
        {"plain whole image",
         [](CScreenVertex* v, const TexelRect* r) { BuildQuadPlain(v, 0, 0, 0, r, 100, 50, 0, 0); },
         nullptr,
         {0, 0, 100, 50}},
        {"scaled 0.5 centred",
         [](CScreenVertex* v, const TexelRect* r) {
             // The scaled quad is 32 wide. Centring moves it by half the lost size, (64 - 32) / 2
             // = 16, so it runs from 116 to 148.
             BuildQuadScaled(v, 100, 100, 0, r, 0.5f, 0.5f, 64, 64, 0, 0, 1, 1);
         },
         &r64,
         {116, 116, 148, 148}},
        {"scaled 0.5 from the corner",
         [](CScreenVertex* v, const TexelRect* r) {
             BuildQuadScaled(v, 100, 100, 0, r, 0.5f, 0.5f, 64, 64, 0, 0, 0, 0);
         },
         &r64,
         {100, 100, 132, 132}},
        {"scaled x centred only",
         [](CScreenVertex* v, const TexelRect* r) {
             // The two centring flags are independent. In x the width grows to 128 and the shift
             // is (64 - 128) / 2 = -32; y keeps its corner at 0.
             BuildQuadScaled(v, 0, 0, 0, r, 2, 1, 64, 64, 0, 0, 1, 0);
         },
         &r64,
         {-32, 0, 96, 64}},
        {"size truncated to whole pixels",
         [](CScreenVertex* v, const TexelRect* r) {
             // 64 * 0.3 is 19.2, and the fraction is dropped before the corners are placed.
             BuildQuadScaled(v, 0, 0, 0, r, 0.3f, 0.3f, 64, 64, 0, 0, 0, 0);
         },
         &r64,
         {0, 0, 19, 19}},
        {"rotated 90",
         [](CScreenVertex* v, const TexelRect* r) { BuildQuadRotated(v, 0, 0, r, 1, 90, 64, 32, 0, 0, 0); },
         &r64x32,
         {16, -16, 48, 48}},
        {"rotated 0 scaled 2 keeps the corner",
         [](CScreenVertex* v, const TexelRect* r) { BuildQuadRotated(v, 10, 10, r, 2, 0, 64, 32, 0, 0, 0); },
         &r64x32,
         {10, 10, 138, 74}},
        {"stretched",
         [](CScreenVertex* v, const TexelRect* r) {
             // The target corners are used as given; the source rectangle has no influence on the
             // size.
             BuildQuadStretched(v, {1, 2, 300, 400}, r, 0, 64, 64, 0, 0);
         },
         &r64,
         {1, 2, 300, 400}},
    };
    // The rotated rows turn about the centre of the scaled quad. At 90 degrees, 64 by 32 has its
    // centre at 32, 16 and its half sizes swap to 16 and 32, giving 16 to 48 in x and -16 to 48 in
    // y. Scale 2 at 10, 10 grows right and down to 138, 74.
    for (const Row& r : rows) {
        CScreenVertex v[4];
        r.build(v, r.rect);
        Box b = BoundsOf(v);
        EXPECT_NEAR(b.left, r.want.left, 1e-3) << r.name;
        EXPECT_NEAR(b.top, r.want.top, 1e-3) << r.name;
        EXPECT_NEAR(b.right, r.want.right, 1e-3) << r.name;
        EXPECT_NEAR(b.bottom, r.want.bottom, 1e-3) << r.name;
        // For vertices already in screen space, rhw is the reciprocal of w; 1 at each corner keeps
        // the texture free of perspective.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(v[i].rhw, 1.0f) << r.name;
    }
}

TEST(QuadGeometry, FanOrderTextureCoordinatesAndMirrors) {
    TexelRect r{25, 10, 75, 40};
    // The rectangle lies in an image of 100 by 50, so u is 25 / 100 and 75 / 100, v is 10 / 50 and
    // 40 / 50. A mirror swaps the two values of its axis and leaves the positions alone.
    struct Row {
        int mirror, verticalMirror;
        float u0, v0, u1, v1; // of the top-left and bottom-right corners
    } rows[] = {
        {0, 0, 0.25f, 0.2f, 0.75f, 0.8f}, {1, 0, 0.75f, 0.2f, 0.25f, 0.8f}, {1, 1, 0.75f, 0.8f, 0.25f, 0.2f}};
    for (const Row& row : rows) {
        CScreenVertex v[4];
        BuildQuadRotated(v, 0, 0, &r, 1, 0, 100, 50, 0xFF123456, row.mirror, row.verticalMirror);
        EXPECT_FLOAT_EQ(v[0].u, row.u0);
        EXPECT_FLOAT_EQ(v[0].v, row.v0);
        EXPECT_FLOAT_EQ(v[2].u, row.u1);
        EXPECT_FLOAT_EQ(v[2].v, row.v1);
        EXPECT_EQ(v[3].diffuse, 0xFF123456u);
        // Top-left, top-right, bottom-right, bottom-left.
        EXPECT_LT(v[0].x, v[1].x);
        EXPECT_EQ(v[1].y, v[0].y);
        EXPECT_GT(v[2].y, v[1].y);
        EXPECT_EQ(v[3].x, v[0].x);
    }
    // Positive angles turn clockwise on the y-down screen: the top-left corner moves right.
    CScreenVertex v[4];
    BuildQuadRotated(v, 0, 0, &r, 1, 90, 100, 50, 0, 0, 0);
    // The quad is 50 by 30 with its centre at 25, 15. The corner offset (-25, -15) turns into (15,
    // -25), which puts the corner at 40, -10.
    EXPECT_NEAR(v[0].x, 25 + 15, 1e-3);
    EXPECT_NEAR(v[0].y, 15 - 25, 1e-3);
}

TEST(QuadGeometry, WorldQuadCircleAndGradientFans) {
    CWorldQuadVertex w[4];
    // The world quad spans -1 to 1 whatever the rectangle, with y pointing up. Only the texture
    // coordinates follow it: 32 of 64 texels gives u 0.5.
    TexelRect half{0, 0, 32, 64};
    BuildWorldQuad(w, &half, 64, 64, 0xFFFFFFFF);
    EXPECT_EQ(w[0].x, -1.0f);
    EXPECT_EQ(w[0].y, 1.0f);
    EXPECT_EQ(w[2].x, 1.0f);
    EXPECT_EQ(w[2].y, -1.0f);
    EXPECT_FLOAT_EQ(w[1].u, 0.5f);

    CScreenColourVertex c[kCircleVertexCount];
    BuildCircleFan(c, 100, 50, 10, 0xFF00FF00);
    EXPECT_EQ(c[0].x, 100.0f);
    EXPECT_EQ(c[0].y, 50.0f);
    // The centre comes first, then 25 rim vertices in steps of 15 degrees. The last is at 24 * 15
    // = 360 degrees; without it the fan would lack its closing slice.
    for (int k = 0; k < 25; k++) {
        double a = k * 15.0 * 3.14159265358979 / 180.0;
        EXPECT_NEAR(c[k + 1].x, 100 + 10 * std::cos(a), 1e-4) << k;
        EXPECT_NEAR(c[k + 1].y, 50 + 10 * std::sin(a), 1e-4) << k;
    }
    EXPECT_NEAR(c[25].x, c[1].x, 1e-4) << "the last rim vertex repeats the first";

    CScreenColourVertex g[4];
    // The four colours go to the vertices in order, so equal pairs give a gradient between one
    // edge and the opposite one.
    BuildRectFan(g, {0, 0, 10, 10}, 1, 1, 2, 2);
    EXPECT_EQ(g[0].diffuse, 1u);
    EXPECT_EQ(g[1].diffuse, 1u);
    EXPECT_EQ(g[2].diffuse, 2u);
    EXPECT_EQ(g[3].diffuse, 2u);
}
} // namespace
