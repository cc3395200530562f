// The battle view draw every mode shares.
#include "modes/battle_view.h"
#include "battle/effect_draw.h"
#include "battle/effect_instance.h"
#include "battle/shot_draw.h"
#include "battle/stage_file.h"
#include "engine/config.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "fighter/chara.h"
#include "modes/mode_services.h"

#include <cmath>

// Draws a battle from one fighter's viewpoint, first the 3D passes and then the 2D ones, with
// BattleViewPasses able to switch each off. DrawBattleView sets the camera first, either from a
// fixed view or from the chase camera with quake and skill camera, and then takes the resulting
// eye for the fighters and the HUD. DrawFighters decides how each fighter is drawn. For a split
// screen, BeginSplitView comes before a half's draw and EndSplitViews after the last.
uint32_t BattleViewPasses = VIEW_ALL_PASSES;

namespace {
bool SplitActive = false;

// The link counts in either direction, holder or held, but only directly and not through a third
// fighter.
bool HeldTogether(CChara* a, CChara* b) {
    return a == b || a->owner.Get() == b || b->owner.Get() == a;
}

bool Pass(uint32_t pass) {
    return (BattleViewPasses & pass) != 0;
}

void DrawFighters(const CBattleRoster& r, CChara* viewer, const CkldVector3& eye, bool plain,
                  uint8_t shaderLevel) {
    // Only a skill camera that is on keeps the viewer and its held partner whole.
    const CCameraOverride* skill = viewer->GetActiveCamera();
    const bool skillView = skill && skill->active;
    for (uint8_t i = 0; i < r.count && Pass(VIEW_FIGHTERS); ++i) {
        CChara* f = r.role(i) != ROLE_OUT ? r.fighters[i] : nullptr;
        if (!f) continue;
        if (plain || (skillView && HeldTogether(f, viewer))) {
            f->Draw(&eye, 0, shaderLevel);
            f->QueueExtras();
            continue;
        }
        CkldVector3 centre;
        f->GetBodyCentre(&centre);
        // Near fighters are only queued here and wait for FlushRenderQueue in DrawBattleView; the
        // others are drawn at once.
        if ((centre - eye).Length() <= kNearFighterDistance) {
            f->QueueDraw(&eye, shaderLevel);
        } else {
            f->Draw(&eye, 1, shaderLevel);
            f->QueueExtras();
        }
    }
    for (uint8_t i = 0; i < r.count && Pass(VIEW_SHADOWS); ++i)
        if (CChara* f = r.role(i) != ROLE_OUT ? r.fighters[i] : nullptr) f->DrawShadow(r.stage);
}
} // namespace

namespace {
// The fixed view's chase camera as the HUD reads it: its eye, look-at and up, and the heading
// its look direction gives.
CBattleCamera CameraOfView(const CFixedView& v) {
    CBattleCamera c{};
    c.eye = c.goalEye = v.eye;
    c.lookAt = c.goalLookAt = v.lookAt;
    c.up = v.up;
    const CkldVector3 d = v.lookAt - v.eye;
    // The heading is in degrees, with 0 looking along -z: a direction of (-1, 0, 0) gives atan2(1,
    // 0), which is 90.
    c.angles.y = std::atan2(-d.x, -d.z) * 180.0f / 3.14159265f;
    return c;
}
} // namespace

void DrawBattleView(const CBattleRoster& r, uint8_t viewSlot, const TexelRect& rect, bool plain,
                    float timeLeft, uint32_t clockStyle, bool hud, const CFixedView* fixed) {
    CChara* viewer = r.fighters[viewSlot];
    CBattleCamera fixedCamera;
    if (fixed) fixedCamera = CameraOfView(*fixed);
    CBattleCamera* camera = fixed ? &fixedCamera : r.camera(viewSlot);
    CStage* stage = r.stage;
    // This returns before any render state is changed, so a view that cannot be drawn leaves
    // nothing to restore.
    if (!viewer || !camera || !stage) return;
    const uint8_t shaderLevel = ModeShell.getShaderLevel();
    Set3DMode();
    CCameraOverride* skill = viewer->GetActiveCamera();
    if (fixed)
        SetupCamera(0, 1, &fixed->eye, &fixed->lookAt, &fixed->up, 0);
    else
        stage->SetQuakeCamera(camera, skill);
    ModeShell.setModelShaderConstants();
    SetEffectShaderConstants();
    if (Pass(VIEW_STAGE)) stage->Draw(fixed ? fixed->darkening : skill ? skill->darkening : 0, shaderLevel);
    if (Pass(VIEW_SHOTS)) DrawShots(shaderLevel);
    CChara* others[BATTLE_MAX_FIGHTERS];
    // Gathered even when the markers are off, because the HUD takes the same list.
    const uint8_t n = GatherOthers(r, viewSlot, others);
    if (Pass(VIEW_MARKERS)) DrawFighterOverlays(others, n);
    // Read after the camera setup, so the near test and the HUD use the eye actually drawn from,
    // which a quake or skill camera may have moved away from the chase camera's.
    const CCameraRecord* current = GetCurrentCamera();
    const CkldVector3 eye = current ? current->eye : camera->eye;
    DrawFighters(r, viewer, eye, plain, shaderLevel);
    if (Pass(VIEW_EFFECTS)) DrawEffects();
    // The queue must be emptied before the blend mode turns additive for the walls, or the queued
    // fighters would be drawn after them.
    FlushRenderQueue();
    SetBlendMode(BLEND_ADD);
    // The empty branch leaves out both kinds of wall when their pass is off.
    if (!Pass(VIEW_WALLS)) {
    } else if (GetConfig()->StageBarrier) {
        for (uint8_t i = 0; i < r.count; ++i)
            if (CChara* f = r.role(i) != ROLE_OUT ? r.fighters[i] : nullptr) f->DrawStageWallGlow(stage);
    } else {
        stage->DrawBounds();
    }
    SetBlendMode(BLEND_ALPHA);
    Set2DMode();
    if (!hud) return;
    if (Pass(VIEW_AFTERIMAGE)) ModeShell.drawAfterimage(&rect, viewer->IsBoostDashing());
    const int32_t hudRect[4] = {rect.left, rect.top, rect.right, rect.bottom};
    // The HUD's view: the chase camera (whose heading turns the threat marks) seen from the eye
    // drawn from.
    CBattleCamera view = *camera;
    view.eye = eye;
    if (Pass(VIEW_HUD)) viewer->DrawHud(stage, &view, hudRect, others, n, timeLeft, clockStyle);
}

void BeginSplitView(uint32_t v, const TexelRect& screen) {
    SplitActive = true;
    // The screen must start at 0, since right and bottom serve as width and height. At 1280 by 720
    // each half is 360 high, view 1 starts at y 360 and the aspect is about 3.56.
    const uint32_t w = uint32_t(screen.right), half = uint32_t(screen.bottom) / 2;
    SetViewport(0, v * half, w, half);
    // A height of 0 counts as 1 here to avoid dividing by zero.
    SetProjectionLH(60, float(w) / float(half ? half : 1), 0.1f, 20000.0f);
}

void EndSplitViews() {
    // Without a split view begun before, the viewport and projection are left as they are.
    if (!SplitActive) return;
    SplitActive = false;
    // The whole back buffer and the game's projection of the window's aspect.
    SetViewport(0, 0, 0, 0);
    SetProjectionLH(60, -1.0f, 0.1f, 20000.0f);
}
