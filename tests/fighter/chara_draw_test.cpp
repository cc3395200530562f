// A sample fighter drawn on the offscreen device: its texture variant where it stands, the
// game effect's technique for its shader level, state and distance, the near look, the far
// cut that still draws its children, and the copies that circle its target.
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "fighter/player_chara.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "tests/support/battle_view_fixture.h"
#include "tools/sample_content/figure_model.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {
class CharaDraw : public BattleView {
  protected:
    CPlayerChara* f = nullptr;
    void SetUp() override {
        BattleView::SetUp();
        f = AddFighter(0, 0, 0);
        ASSERT_NE(f, nullptr);
        // Feet 4 below the origin: the hips, clothed by list 0, face the camera at the origin.
        f->position.Set(0, -4, 0);
        f->facing.Set(0, 0, 0);
        LookAt(CkldVector3::Make(0, 0, -20), CkldVector3());
    }
    // Draws the fighter alone from the camera at (0, 0, z) and answers the frame.
    std::vector<uint32_t> DrawFrom(float z, uint32_t nearLook, uint8_t level) {
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        const CkldVector3 eye = CkldVector3::Make(0, 0, z);
        LookAt(eye, CkldVector3());
        SetBlendMode(BLEND_ALPHA);
        f->Draw(&eye, nearLook, level);
        return ReadFrame();
    }
    uint32_t DrawsOf(const CkldVector3& eye, uint32_t nearLook = 1) {
        const uint32_t before = GfxGetDrawCallCount();
        f->Draw(&eye, nearLook, shaderLevel);
        return GfxGetDrawCallCount() - before;
    }
    // The colour entry v of list 0 shows at the hips.
    static uint32_t VariantColour(uint8_t v) { return FigureHipsColour(0, v); }
};
} // namespace

TEST_F(CharaDraw, HipsShowTheChosenVariantWhereTheFighterStands) {
    ASSERT_EQ(f->textureVariantCounts[0], 4);
    for (uint8_t v = 0; v < 4; ++v) {
        f->textureVariant[0] = v;
        const std::vector<uint32_t> frame = DrawFrom(-20, 0, shaderLevel);
        const uint32_t seen = DominantColour(frame, 320, 240, 4);
        uint8_t nearest = 0;
        for (uint8_t k = 1; k < 4; ++k)
            if (ColourDistance(seen, VariantColour(k)) < ColourDistance(seen, VariantColour(nearest)))
                nearest = k;
        EXPECT_EQ(nearest, v) << std::hex << seen;
        EXPECT_LT(ColourDistance(seen, VariantColour(v)), 60) << std::hex << seen;
        // Nothing is drawn away from the figure.
        EXPECT_EQ(PixelAt(frame, 40, 240), 0xFF000000u);
    }
}

TEST_F(CharaDraw, GreyLookWhilePetrifiedAndNearLookUntextured) {
    // The most colourful of the variants, so that grey tells.
    uint8_t v = 0;
    auto colour = [](uint32_t c) { return std::abs(Red(c) - Green(c)) + std::abs(Green(c) - Blue(c)); };
    for (uint8_t k = 1; k < 4; ++k)
        if (colour(VariantColour(k)) > colour(VariantColour(v))) v = k;
    ASSERT_GT(colour(VariantColour(v)), 40);
    f->textureVariant[0] = v;
    const struct {
        const char* name;
        uint8_t state, reaction;
        float z;
        uint32_t nearLook;
        bool grey;
    } rows[] = {
        {"standing", CHARA_FREE, 0, -20, 1, false},
        {"petrified in hit stun", CHARA_HIT_STUN, 15, -20, 1, true},
        {"another reaction", CHARA_HIT_STUN, 14, -20, 1, false},
        {"5 units away with the near look", CHARA_FREE, 0, -5, 1, true},
        {"5 units away without it", CHARA_FREE, 0, -5, 0, false},
    };
    for (const auto& row : rows) {
        f->state = row.state;
        f->reactionType = row.reaction;
        const uint32_t seen = DominantColour(DrawFrom(row.z, row.nearLook, shaderLevel), 320, 240, 3);
        EXPECT_EQ(IsGrey(seen), row.grey) << row.name << " " << std::hex << seen;
        EXPECT_NE(seen, 0xFF000000u) << row.name;
    }
    // The near look is half transparent over the black background.
    f->state = CHARA_FREE;
    const uint32_t nearSeen = DominantColour(DrawFrom(-5, 1, shaderLevel), 320, 240, 3);
    EXPECT_LT(Red(nearSeen), 160);
}

TEST_F(CharaDraw, TechniqueByShaderLevelStateAndDistance) {
    ShaderFx* fx = GetPackEffect(0);
    ASSERT_NE(fx, nullptr);
    const struct {
        uint8_t level, state, reaction;
        float z;
        uint32_t nearLook;
        const char* technique;
    } rows[] = {
        {0, CHARA_FREE, 0, -20, 1, "Version_20"},
        {1, CHARA_FREE, 0, -20, 1, "Version_11"},
        {0, CHARA_HIT_STUN, 15, -20, 1, "VersionGray_20"},
        {1, CHARA_HIT_STUN, 15, -20, 1, "VersionGray_11"},
        {0, CHARA_GUARD, 15, -20, 1, "Version_20"},
        {0, CHARA_FREE, 0, -6, 1, "NonTexture_Version_20"},
        {1, CHARA_FREE, 0, -6, 1, "NonTexture_Version_11"},
        {0, CHARA_FREE, 0, -6, 0, "Version_20"},
        {0, CHARA_FREE, 0, -6.1f, 1, "Version_20"},
        // Without shaders no technique is chosen: the one set before stays.
        {2, CHARA_HIT_STUN, 15, -20, 1, "Stage"},
        {2, CHARA_FREE, 0, -5, 1, "Stage"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(FxSetTechnique(fx, "Stage"), 1);
        f->state = row.state;
        f->reactionType = row.reaction;
        const CkldVector3 eye = CkldVector3::Make(0, 0, row.z);
        f->Draw(&eye, row.nearLook, row.level);
        EXPECT_STREQ(FxGetTechnique(fx), row.technique)
            << int(row.level) << " state " << int(row.state) << " at " << row.z;
    }
}

TEST_F(CharaDraw, FarFighterIsCutButItsChildrenAreDrawn) {
    f->weapon = 1; // the shield: a weapon without bits
    const CkldVector3 far = CkldVector3::Make(0, 0, -604), close = CkldVector3::Make(0, 0, -20);
    f->modelHasBits = 0;
    EXPECT_EQ(DrawsOf(far), 0u) << "600 units away";
    EXPECT_GT(DrawsOf(close), 0u);
    f->modelHasBits = 1;
    EXPECT_GT(DrawsOf(far), 0u) << "a model with bits is always drawn";
    f->modelHasBits = 0;
    f->formId = 12;
    EXPECT_GT(DrawsOf(far), 0u) << "form 12 is always drawn";
    f->formId = 0;
    // A child standing by the far camera: drawn, though its owner is not.
    const CkldVector3 byCamera = CkldVector3::Make(0, -4, -590);
    CChara* child = f->SpawnChildChara(GetCharaRecord(0), &byCamera, 0, 0);
    ASSERT_NE(child, nullptr);
    const uint32_t before = GfxGetDrawCallCount();
    child->Draw(&far, 1, shaderLevel);
    const uint32_t childAlone = GfxGetDrawCallCount() - before;
    EXPECT_GT(childAlone, 0u);
    EXPECT_EQ(DrawsOf(far), childAlone);
}

TEST_F(CharaDraw, CirclingCopiesByMotionTime) {
    CChara* target = AddFighter(1, 1, 1);
    ASSERT_NE(target, nullptr);
    target->position.Set(10, -4, 0);
    const CkldVector3 eye = CkldVector3::Make(0, 0, -40);
    auto drawsAt = [&](float motionTime, CChara* around = nullptr) {
        f->state = CHARA_PROTECTED_SKILL;
        f->formId = 19;
        f->target = around;
        f->motionTime = motionTime;
        return DrawsOf(eye);
    };
    const uint32_t none = drawsAt(1.5f, target), two = drawsAt(3.5f, target), seven = drawsAt(8.0f, target),
                   stillSeven = drawsAt(20.0f, target);
    ASSERT_GT(two, none);
    const uint32_t perCopy = (two - none) / 2;
    EXPECT_EQ(two - none, 2 * perCopy);
    EXPECT_EQ(seven - none, 7 * perCopy);
    EXPECT_EQ(stillSeven, seven);
    EXPECT_EQ(drawsAt(8.0f), none) << "no target, no copies";
}
