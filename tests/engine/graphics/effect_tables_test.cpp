/*
 * Loads effects into two global tables, one for the built-in effects by fixed number and one for
 * pack effects that grows on demand, and looks them up again. Each test frees the effects first,
 * because an earlier test may have left some loaded, and again at the end.
 */
#include "engine/graphics/effect_tables.h"

#include "platform/gfx/effect.h"
#include "tests/support/graphics_fixture.h"

#include <cstring>

namespace {
using EffectTablesTest = GraphicsTest;

TEST_F(EffectTablesTest, BuiltinEffectsLoadByNumber) {
    FreeEffects();
    EXPECT_EQ(GetBuiltinEffect(0), nullptr);
    ASSERT_EQ(LoadBuiltinEffect(0), 1);
    ShaderFx* first = GetBuiltinEffect(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(FxHasTechnique(first, "Version_11"));
    // Valid numbers run from 0 to 4. Asking for 5 fails and leaves the effect already in slot 0
    // untouched.
    EXPECT_EQ(LoadBuiltinEffect(5), 0);
    EXPECT_EQ(GetBuiltinEffect(0), first);
    EXPECT_EQ(GetBuiltinEffect(5), nullptr);
    for (uint32_t n = 1; n < kBuiltinEffectCount; n++)
        EXPECT_EQ(LoadBuiltinEffect(n), 1) << n;
    EXPECT_STREQ(FxGetName(GetBuiltinEffect(4)), "GaussFilter");
    FreeEffects();
    EXPECT_EQ(GetBuiltinEffect(0), nullptr);
}

TEST_F(EffectTablesTest, PackEffectsGrowTheTableToTheirNumber) {
    FreeEffects();
    // The game's shader file is effect text of another shader language; any such text gives
    // the program's own game effect.
    const char text[] = "float4x4 g_ViewProj;\ntechnique StageBox { pass P0 { } }\n";
    ASSERT_EQ(LoadPackEffect(text, "Shader\\QZVEffects.fx", uint32_t(strlen(text)), 3), 1);
    // Loading number 3 into an empty table gives it four slots, 0 to 3. The skipped ones exist but
    // hold null, so callers have to test the result of a lookup.
    EXPECT_EQ(GetPackEffectCount(), 4u);
    for (uint8_t n = 0; n < 3; n++)
        EXPECT_EQ(GetPackEffect(n), nullptr);
    ShaderFx* fx = GetPackEffect(3);
    ASSERT_NE(fx, nullptr);
    for (const char* t : {"Version_20", "VersionGray_11", "NonTexture_Version_20", "Stage", "StageBox"})
        EXPECT_TRUE(FxHasTechnique(fx, t)) << t;
    EXPECT_TRUE(FxHasParameter(fx, "g_CharaPos"));
    // No bytes: the slot is left empty, the table as it is.
    EXPECT_EQ(LoadPackEffect(text, "Shader\\QZVEffects.fx", 0, 3), 0);
    EXPECT_EQ(GetPackEffect(3), nullptr);
    EXPECT_EQ(LoadPackEffect(nullptr, "x", 10, 1), 0);
    // Number 255 is refused even with valid text, and the table stays at four slots instead of
    // growing towards it. A lookup beyond the end returns null.
    EXPECT_EQ(LoadPackEffect(text, "x", 4, 255), 0);
    EXPECT_EQ(GetPackEffectCount(), 4u);
    EXPECT_EQ(GetPackEffect(200), nullptr);
    FreeEffects();
    EXPECT_EQ(GetPackEffectCount(), 0u);
}
} // namespace
