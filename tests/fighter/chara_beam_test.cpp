// The beam's tube along its five control points, when the extras draw it, and the glow of the
// stage's wall near a fighter.
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/graphics/effect_tables.h"
#include "fighter/chara_draw_vertices.h"
#include "fighter/player_chara.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "tests/support/battle_view_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {
// Gives each test a fighter whose weapon rows and beam points it can change freely, and a way to
// count the draw calls that one action makes.
class Beam : public BattleView {
  protected:
    CPlayerChara* f = nullptr;
    std::vector<tag_KLDWEAPON> rows;
    void SetUp() override {
        BattleView::SetUp();
        f = AddFighter(0, 0, 0);
        ASSERT_NE(f, nullptr);
        // The fighter's own weapon rows, so that the character's stay as they are.
        rows.assign(f->weapons, f->weapons + f->weaponCount);
        // The fighter now points into the vector's storage, so rows must not be resized after
        // this.
        f->weapons = rows.data();
        // Evenly spaced points on a line at height 2 keep the expected curve a plain formula in x.
        for (int i = 0; i < 5; ++i)
            f->extraPoints[i].Set(float(i), 2, 0);
    }
    // Returns the difference between two counter readings, so earlier draws don't matter.
    uint32_t Draws(const std::function<void()>& draw) {
        const uint32_t before = GfxGetDrawCallCount();
        draw();
        return GfxGetDrawCallCount() - before;
    }
};
} // namespace

TEST_F(Beam, NineteenRingsAlongTheCurve) {
    CShotBuffer* vb = GetShotTubeVertexBuffer();
    ASSERT_NE(vb, nullptr);
    float* raw = reinterpret_cast<float*>(vb->data);
    // Fill the buffer with NaN first, so that any vertex the draw leaves alone can be told from a
    // written one.
    for (uint32_t i = 0; i < vb->size / 4; ++i)
        raw[i] = std::numeric_limits<float>::quiet_NaN();
    f->extraPointSources[0] = 1;
    EXPECT_EQ(Draws([&] { DrawFighterBeam(f); }), 1u);
    const CTubeVertex* v = reinterpret_cast<const CTubeVertex*>(vb->data);
    uint32_t written = 0;
    for (uint32_t i = 0; i < SHOT_TUBE_VERTICES; ++i)
        written += !std::isnan(v[i].x);
    // 19 rings of 4 corners.
    EXPECT_EQ(written, 76u);
    for (uint32_t r = 0; r < 19; ++r) {
        CkldVector3 centre;
        for (uint32_t k = 0; k < 4; ++k) {
            const CTubeVertex& t = v[4 * r + k];
            // The mean of the four corners is the ring's centre.
            centre += CkldVector3::Make(t.x, t.y, t.z) * 0.25f;
            EXPECT_LE(t.v, 0.95f);
            // Only the last ring meets the cap: ring 17 gives 17/19 + 0.05 = 0.945, ring 18 would
            // give 0.997.
            EXPECT_FLOAT_EQ(t.v, std::fmin(float(r) / 19.0f + 0.05f, 0.95f)) << r;
        }
        // A straight curve from (0, 2, 0) to (4, 2, 0): ring r at x = 4r / 18.
        EXPECT_NEAR(centre.x, 4.0f * float(r) / 18.0f, 1e-4) << r;
        EXPECT_NEAR(centre.y, 2.0f, 1e-4) << r;
        const CTubeVertex& t = v[4 * r];
        EXPECT_NEAR(std::hypot(t.x - centre.x, t.y - centre.y, t.z - centre.z), 0.12f, 1e-4) << r;
    }
    f->extraPointSources[0] = 0;
    EXPECT_EQ(Draws([&] { DrawFighterBeam(f); }), 0u) << "no beam without its first point";
    EXPECT_EQ(GfxGetRenderState(GFXRS_LIGHTING), 1u);
}

TEST_F(Beam, ExtrasDrawTheBeamWithASecondHand) {
    f->extraPointSources[0] = 1;
    // Cast to the base class before the integer, since reinterpret_cast alone would not adjust the
    // pointer.
    const uintptr_t user = reinterpret_cast<uintptr_t>(static_cast<CChara*>(f));
    // 255 stands for no second hand; the beam's first point is set, so only the hand can stop the
    // draw.
    rows[f->weapon].secondHandBone = 255;
    EXPECT_EQ(Draws([&] { DrawFighterExtras(user); }), 0u) << "one hand";
    rows[f->weapon].secondHandBone = 3;
    EXPECT_EQ(Draws([&] { DrawFighterExtras(user); }), 1u) << "two hands";
    // The second hand is still set here, so the missing point alone stops the beam.
    f->extraPointSources[0] = 0;
    EXPECT_EQ(Draws([&] { DrawFighterExtras(user); }), 0u);
}

TEST_F(Beam, WallGlowsWithin25Units) {
    ASSERT_TRUE(UseStage(0));
    ShaderFx* fx = GetPackEffect(0);
    ASSERT_NE(fx, nullptr);
    // The walls are 250 from the middle, so x = 225.1 is within 25 units and 224.9 is not, even
    // when both axes are that close. This local table hides the fixture's rows.
    const struct {
        const char* name;
        float x, z;
        bool glows;
    } rows[] = {
        {"24.9 inside the x wall", 250 - 24.9f, 0, true},
        {"25.1 inside both", 250 - 25.1f, -(250 - 25.1f), false},
        {"near the far z wall", 0, -(250 - 10.0f), true},
        {"in the middle", 0, 0, false},
    };
    for (const auto& row : rows) {
        f->position.Set(row.x, -50, row.z);
        // Reset for every row, so that StageBox below can only come from this row's call.
        FxSetTechnique(fx, "Stage");
        const uint32_t draws = Draws([&] { f->DrawStageWallGlow(stage); });
        EXPECT_EQ(draws > 0, row.glows) << row.name;
        if (!row.glows) continue;
        EXPECT_STREQ(FxGetTechnique(fx), "StageBox") << row.name;
        float at[3] = {};
        ASSERT_EQ(FxGetFloatArray(fx, "g_CharaPos", at, 3), 1);
        EXPECT_FLOAT_EQ(at[0], row.x);
        EXPECT_FLOAT_EQ(at[1], -50 + f->height / 2) << "the body centre";
        EXPECT_FLOAT_EQ(at[2], row.z);
    }
}
