// One human's view of a battle: the stage, the shots, the overhead markers, the fighters
// (near ones through the translucent queue), their shadows, the effects, the stage barrier,
// then in 2D the boost after-image and the viewer's HUD.
#pragma once

#include "engine/graphics/quad_geometry.h"
#include "engine/math/vector.h"
#include "modes/battle_flow.h"

#include <cstdint>

// The passes of a view, each of which a benchmark may leave out to time what the others cost:
// every one is drawn unless its bit is cleared from BattleViewPasses.
enum : uint32_t {
    VIEW_STAGE = 1,
    VIEW_SHOTS = 2,
    VIEW_MARKERS = 4, // the overhead markers of the other fighters
    VIEW_FIGHTERS = 8,
    VIEW_SHADOWS = 16,
    VIEW_EFFECTS = 32,
    VIEW_WALLS = 64, // the stage barrier's glow or the stage bounds
    VIEW_AFTERIMAGE = 128,
    VIEW_HUD = 256,
    VIEW_ALL_PASSES = 511,
};
extern uint32_t BattleViewPasses;

// Fighters nearer the view's eye than this are drawn through the translucent queue.
constexpr float kNearFighterDistance = 6.0f;

// The view of the fighter in `viewSlot` into the screen rectangle; `plain` draws every
// fighter at once (no near fading, while the intro sweep runs). The HUD's clock style: 0
// seconds, 1 minutes and seconds; `hud` false leaves the HUD out (scripted scenes).
// A view given whole by another peer: drawn from it as it is (the stage's quake and the skill
// camera already in it), with the stage's darkening it names.
struct CFixedView {
    CkldVector3 eye;
    CkldVector3 lookAt;
    CkldVector3 up;
    uint8_t darkening;
};
void DrawBattleView(const CBattleRoster& r, uint8_t viewSlot, const TexelRect& rect, bool plain,
                    float timeLeft, uint32_t clockStyle, bool hud = true, const CFixedView* fixed = nullptr);
// The split screen of two humans: view v (0 top, 1 bottom) gets its half of the back buffer
// and a projection of that aspect; the whole back buffer and the game's projection (60
// degrees, the window's aspect) come back after.
void BeginSplitView(uint32_t v, const TexelRect& screen);
void EndSplitViews();
