// Effect drawing without a device: the shared ribbon indices, frame choice, ribbon layout and
// the matrices that put elements and particles where their instance is.
#include "battle/effect_draw.h"
#include "tests/support/parsed_emitter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
CkldVector3 Where(const CkldMatrix& m) {
    return CkldVector3::Make(m.m[12], m.m[13], m.m[14]);
}
} // namespace

TEST(EffectDraw, RibbonIndicesCoverEveryQuadTwice) {
    std::vector<uint16_t> idx(EFFECT_RIBBON_INDICES);
    BuildEffectRibbonIndices(idx.data());
    const uint16_t first[12] = {0, 2, 1, 2, 3, 1, 0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(idx[size_t(i)], first[i]) << i;
    EXPECT_EQ(idx[EFFECT_RIBBON_INDICES_PER_RIBBON], 100);
    EXPECT_EQ(idx.back(), 599);
    for (uint16_t i : idx)
        ASSERT_LT(i, EFFECT_RIBBON_VERTICES);
}

TEST(EffectDraw, FramesDivideTheWindow) {
    TestEfcEmitter t;
    t.start = 0;
    t.end = 2;
    t.frameListFlag = 1;
    t.frames = {0, 0, 1, 1, 1, 0, 2, 1, 2, 0, 3, 1, 3, 0, 4, 1};
    ParsedEmitter e(t);
    struct Row {
        float time;
        uint32_t frame;
    } rows[] = {{-1, 0}, {0, 0}, {0.49f, 0}, {0.5f, 1}, {1.2f, 2}, {1.5f, 3}, {2, 3}, {9, 3}};
    for (const Row& r : rows)
        EXPECT_EQ(EffectFrameIndex(e.get(), r.time), r.frame) << r.time;
    e.get()->end = 0; // a window of no length
    EXPECT_EQ(EffectFrameIndex(e.get(), 0), 0u);
}

TEST(EffectDraw, RibbonsGrowAlongTheirPath) {
    TestEfcEmitter t;
    t.flags = EFC_PATH;
    t.start = 0;
    t.end = 2;
    t.segments = 9;
    t.ribbonCount = 3;
    t.trailAlpha = 1;
    ParsedEmitter e(t);
    CkldVector3 points[10];
    for (int i = 0; i < 10; ++i)
        points[i] = CkldVector3::Make(0, 0, float(i + 1));
    CEffectEmitterState s{};
    s.alpha = 200;
    s.scale = CkldVector3::Make(2, 1, 1);
    std::vector<CEffectRibbonVertex> vb(EFFECT_RIBBON_VERTICES);
    // Half way: 5 full segments and a head of fraction 0, 4 x 6 triangles per ribbon.
    EXPECT_EQ(FillEffectRibbons(vb.data(), e.get(), &s, points, 1.0f, 1.0f, 64, 64), 24u);
    // Ribbons turned 0, 60 and 120 degrees about y, half-width 2.
    for (int r = 0; r < 3; ++r) {
        float a = float(r) * 60.0f * kDegToRad;
        EXPECT_NEAR(vb[size_t(100 * r)].x, -2 * std::cos(a), 1e-5f) << r;
        EXPECT_NEAR(vb[size_t(100 * r)].z, -2 * std::sin(a), 1e-5f) << r;
        EXPECT_NEAR(vb[size_t(100 * r + 1)].x, 2 * std::cos(a), 1e-5f) << r;
    }
    // Pair i + 1 follows point i; the head (pair 6) has reached pair 5 (fraction 0).
    EXPECT_NEAR(vb[2 * 3].z, points[2].z, 1e-5f);
    EXPECT_NEAR(vb[2 * 6].z, vb[2 * 5].z, 1e-5f);
    EXPECT_EQ(vb[2 * 6].colour >> 24, 200u);
    // Nothing before the window opens, and no division by zero for a window of no length.
    EXPECT_EQ(FillEffectRibbons(vb.data(), e.get(), &s, points, 0.0f, 1.0f, 64, 64), 0u);
    e.get()->end = 0;
    EXPECT_EQ(FillEffectRibbons(vb.data(), e.get(), &s, points, 0.0f, 1.0f, 64, 64), 0u);
}

TEST(EffectDraw, ElementsStandWhereTheirInstanceIs) {
    TestEfcEmitter t;
    t.billboard = 1;
    ParsedEmitter e(t);
    CEffectInstance inst;
    inst.position = CkldVector3::Make(10, 20, 30);
    inst.direction = CkldVector3::Make(0, 90, 0);
    CEffectEmitterState s{};
    s.position = CkldVector3::Make(0, 0, 5);
    s.scale = CkldVector3::Make(1, 1, 1);
    CkldMatrix billboard;
    billboard.SetRotationY(45);
    // A billboard quad: its offset turns with the instance direction, its face with the camera.
    CkldMatrix m = EffectElementMatrix(&inst, e.get(), &s, &billboard);
    CkldVector3 turned = s.position;
    CkldMatrix yaw;
    yaw.SetRotationY(90);
    turned.Transform(yaw);
    CkldVector3 at = Where(m);
    EXPECT_NEAR(at.x, 10 + turned.x, 1e-4f);
    EXPECT_NEAR(at.y, 20 + turned.y, 1e-4f);
    EXPECT_NEAR(at.z, 30 + turned.z, 1e-4f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.m[i * 4 + j], billboard.m[i * 4 + j], 1e-5f);
    // A particle sits at its offset from the element, in world axes.
    e.get()->billboard = 0;
    e.get()->particleFlag = 1;
    CkldVector3 p = CkldVector3::Make(1, 0, 0);
    CkldMatrix pm = EffectParticleMatrix(&inst, e.get(), &s, nullptr, p);
    CkldVector3 expect = s.position.Transformed(yaw) + p + inst.position;
    at = Where(pm);
    EXPECT_NEAR(at.x, expect.x, 1e-4f);
    EXPECT_NEAR(at.y, expect.y, 1e-4f);
    EXPECT_NEAR(at.z, expect.z, 1e-4f);
}
