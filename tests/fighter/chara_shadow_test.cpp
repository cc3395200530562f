// The ground shadow on the sample stage: a quad on each upward ground triangle below the body,
// fading with the height, none past its reach or on walls.
#include "engine/graphics/render_state.h"
#include "fighter/player_chara.h"
#include "platform/gfx/gfx.h"
#include "tests/support/battle_view_fixture.h"

#include <gtest/gtest.h>

namespace {
class Shadow : public BattleView {
  protected:
    CPlayerChara* f = nullptr;
    void SetUp() override {
        BattleView::SetUp();
        ASSERT_TRUE(UseStage(0)); // floor at -100, pillars up to +20
        f = AddFighter(0, 0, 0);
        ASSERT_NE(f, nullptr);
    }
    // The body centre `height` above the point (x, ground, z); the quads drawn and the frame seen
    // from above over white.
    uint32_t Cast(float x, float ground, float z, float height, std::vector<uint32_t>* frame = nullptr) {
        f->position.Set(x, ground + height - 6, z);
        f->hitSphereCentres[1].Set(x, ground + height, z);
        LookAt(CkldVector3::Make(x, ground + 30, z), CkldVector3::Make(x, ground, z),
               CkldVector3::Make(0, 0, 1));
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
        SetBlendMode(BLEND_ALPHA);
        const uint32_t before = GfxGetDrawCallCount();
        f->DrawShadow(stage);
        const uint32_t quads = GfxGetDrawCallCount() - before;
        if (frame) *frame = ReadFrame();
        return quads;
    }
};
} // namespace

TEST_F(Shadow, QuadsOnTheGroundBelow) {
    const struct {
        const char* name;
        float x, ground, z, height;
        uint32_t quads;
    } rows[] = {
        {"over flat ground", 30, -100, 10, 10, 1},
        {"high over it", 30, -100, 10, 100, 1},
        {"at the edge of its reach", 30, -100, 10, 126, 1},
        {"beyond its reach", 30, -100, 10, 128, 0},
        {"over the floor's seam: one a triangle", 20, -100, 20, 10, 2},
        {"beside a pillar's wall", 136, -100, 0, 10, 1},
        {"on a pillar's top, the floor too far below", 155, 20, 3, 10, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Cast(row.x, row.ground, row.z, row.height), row.quads) << row.name;
    f->hitSphereCount = 1;
    EXPECT_EQ(Cast(30, -100, 10, 10), 0u) << "no body sphere";
}

TEST_F(Shadow, FadesWithHeightAndAlpha) {
    std::vector<uint32_t> low, high, faded;
    ASSERT_EQ(Cast(30, -100, 10, 10, &low), 1u);
    ASSERT_EQ(Cast(30, -100, 10, 100, &high), 1u);
    f->alpha = 0.25f;
    ASSERT_EQ(Cast(30, -100, 10, 10, &faded), 1u);
    const int dark = Red(PixelAt(low, 320, 240)), light = Red(PixelAt(high, 320, 240)),
              clear = Red(PixelAt(faded, 320, 240));
    EXPECT_LT(dark, 130) << "10 units up: nearly the whole shadow";
    EXPECT_GT(light, 180) << "100 units up: a fifth of it";
    EXPECT_GT(clear, 180) << "a quarter faded fighter";
    EXPECT_LT(light, 255);
    EXPECT_EQ(PixelAt(low, 5, 5), 0xFFFFFFFFu) << "only under the fighter";
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZWRITEENABLE), 1u) << "depth writes on again";
}
