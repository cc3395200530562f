/*
 * Adds drawing to the battle fixture: textures and a mesh are loaded once per suite, and each test
 * starts with the shader state restored, a cleared target and a 3D projection. A test aims the
 * camera with LookAt, draws, and then judges the captured pixels with the colour helpers, which
 * work on the frame passed to them and keep no state.
 */
#include "tests/support/battle_view_fixture.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "platform/gfx/gfx.h"
#include "shell/resource_catalogue_table.h"
#include "shell/scene_draw.h"

#include <cstdlib>
#include <map>

void BattleView::SetUpTestSuite() {
    BattleFixture::SetUpTestSuite();
    EXPECT_TRUE(LoadCatalogueSlots(CAT_TEXTURE, {22, 23, 24, 30, 154, 155, 156, 157, 158, 159, 160, 162}));
    EXPECT_TRUE(LoadCatalogueSlots(CAT_MESH, {0}));
}

void BattleView::TearDownTestSuite() {
    // The effects are freed while the graphics fixture is still up, as the base tear-down ends it.
    FreeEffects();
    // The skinning that used the freed effects goes back to how a fresh start leaves it.
    SetSkinningEffectPointer(nullptr);
    SetSkinningMethod(0);
    BattleFixture::TearDownTestSuite();
}

void BattleView::SetUp() {
    BattleFixture::SetUp();
    shaderLevel = UseShaderState();
    // 0xFF is UseShaderState's answer when the shader state could not be restored.
    ASSERT_NE(shaderLevel, 0xFF);
    GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    Set3DMode();
    SetProjection(60, -1.0f, 0.1f, 2000.0f, 0);
}

void BattleView::LookAt(const CkldVector3& eye, const CkldVector3& target, const CkldVector3& up) {
    SetupCamera(0, 1, &eye, &target, &up, 0);
    SetModelShaderConstants();
}

// Pixels outside the frame are skipped; if none is left the answer is 0. On a tie the numerically
// lowest colour wins, because the map is walked in ascending order and only a larger count
// replaces the best.
uint32_t BattleView::DominantColour(const std::vector<uint32_t>& frame, int x, int y, int r) {
    std::map<uint32_t, int> seen;
    for (int py = y - r; py <= y + r; ++py)
        for (int px = x - r; px <= x + r; ++px)
            if (px >= 0 && py >= 0 && px < int(kWidth) && py < int(kHeight)) ++seen[PixelAt(frame, px, py)];
    uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, n] : seen)
        if (n > most) {
            best = colour;
            most = n;
        }
    return best;
}

int BattleView::Count(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1,
                      const std::function<bool(uint32_t)>& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (x >= 0 && y >= 0 && x < int(kWidth) && y < int(kHeight) && test(PixelAt(frame, x, y))) ++n;
    return n;
}

// Red and blue are not compared directly, so they may differ by twice the tolerance: 100, 106, 112
// passes with 6.
bool BattleView::IsGrey(uint32_t argb, int tolerance) {
    return std::abs(Red(argb) - Green(argb)) <= tolerance && std::abs(Green(argb) - Blue(argb)) <= tolerance;
}

int BattleView::ColourDistance(uint32_t a, uint32_t b) {
    return std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
}
