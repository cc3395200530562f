// The HUD's radar: the viewer at its centre, every fighter within 800 units as an arrow in its
// team colour, the marked shots, and the walls of the stage within range, drawn only inside
// the radar's circle through the stencil buffer.
#include "battle/shot_effects.h"
#include "battle/stage_file.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "fighter/chara.h"
#include "fighter/chara_hud.h"
#include "fighter/hud_atlas.h"
#include "platform/gfx/gfx.h"

#include <algorithm>

namespace {
const float kRadarRange = 800.0f;
// Equals the s / 16 in WallsNear; change both together, or arrows and walls part in scale. At s =
// 1 the 800-unit range spans 50 pixels.
const float kRadarScale = 0.0625f;

// x, y is the arrow's centre; the 7-pixel shift is not scaled by s.
void Arrow(float x, float y, float yaw, uint32_t colour) {
    DrawSpriteRotated(x - 7, y - 7, HudPictureRect(HUD_RADAR_ARROW), yaw, colour, 0, HUD_ATLAS);
}

void WallLine(float x, float y, float degrees) {
    DrawSpriteRotated(x, y, HudPictureRect(HUD_RADAR_WALL), degrees, 0xFFFFFFFF, 0, HUD_ATLAS);
}

// Each wall within range: how far its line lies from the radar's edge (0: out of range).
struct WallOffsets {
    float a, b, c, d;
    bool Any() const { return a != 0 || b != 0 || c != 0 || d != 0; }
};

// Walls stand at plus and minus h around the origin. a and d come out negative, b and c positive,
// so each moves its edge inward. With h.x = 1000, p.x = 900, s = 1, b is 700 / 16 = 43.75.
WallOffsets WallsNear(const CkldVector3& h, const CkldVector3& p, float s) {
    const float r = kRadarRange, k = s / 16.0f;
    return {p.x - r < -h.x ? (h.x + p.x - r) * k : 0.0f, p.x + r > h.x ? -(h.x - p.x - r) * k : 0.0f,
            p.z - r < -h.z ? -(h.z + p.z - r) * k : 0.0f, p.z + r > h.z ? (h.z - p.z - r) * k : 0.0f};
}

// Stencil passes in fixed order: the invisible circle writes 2, then the rectangle inside the
// walls turns 2 into 1, so 1 marks only pixels in both shapes. The lines then draw where the
// stencil equals 1.
void DrawWalls(const WallOffsets& w, float cx, float cy, float s) {
    SetDeviceRenderState(GFXRS_STENCILENABLE, 1);
    SetDeviceRenderState(GFXRS_STENCILPASS, GFXSTENCILOP_REPLACE);
    SetDeviceRenderState(GFXRS_STENCILFUNC, GFXCMP_NOTEQUAL);
    SetDeviceRenderState(GFXRS_STENCILREF, 2);
    SetDeviceRenderState(GFXRS_COLORWRITEENABLE, 0);
    FillCircle(cx, cy, 55 * s, 0xFFFFFFFF);
    SetDeviceRenderState(GFXRS_STENCILREF, 1);
    SetDeviceRenderState(GFXRS_STENCILFUNC, GFXCMP_LESS);
    // The map mirrors x, so the wall at +x (b) moves the left edge and the one at -x (a) the
    // right.
    const float x1 = cx - 60 * s + w.b, x2 = cx + 63 * s + w.a, y1 = cy - 59 * s + w.c,
                y2 = cy + 65 * s + w.d;
    const TexelRect inside = {int32_t(std::min(x1, x2)), int32_t(std::min(y1, y2)), int32_t(std::max(x1, x2)),
                              int32_t(std::max(y1, y2))};
    FillScreenRect(&inside, 0xFFFFFFFF);
    SetDeviceRenderState(GFXRS_STENCILFUNC, GFXCMP_EQUAL);
    SetDeviceRenderState(GFXRS_COLORWRITEENABLE, 0x0F);
    if (w.a != 0) WallLine(cx + w.a - 60 + 60 * s, cy, 90);
    if (w.b != 0) WallLine(cx + w.b - 60 - 60 * s, cy, 90);
    if (w.d != 0) WallLine(cx - 60 * s, cy + w.d + 60 * s, 180);
    if (w.c != 0) WallLine(cx - 60 * s, cy + w.c - 60 * s, 180);
    // Left on, the stencil test would also clip whatever is drawn next.
    SetDeviceRenderState(GFXRS_STENCILENABLE, 0);
}
} // namespace

void DrawRadar(CChara* viewer, CStage* stage, const int32_t* rect, CChara** others, uint8_t count, float s) {
    const float cx = float(rect[2]) - 79 * s, cy = float(rect[1]) + 8 + 60 * s;
    Arrow(cx, cy, viewer->facing.y, HudTeamColour(viewer->team));
    // While displayTime runs, only the viewer's own arrow and the walls are drawn.
    if (viewer->displayTime <= 0) {
        for (uint8_t i = 0; others && i < count; ++i) {
            const CChara* o = others[i];
            if (!o || o->state == CHARA_DOWN) continue;
            const CkldVector3 d = o->position - viewer->position;
            // Height is dropped, so range is measured on the ground plane; x is mirrored as for
            // the walls.
            CkldVector3 v = CkldVector3::Make(-d.x, 0, d.z);
            // A fighter at exactly 800 units is left out.
            if (!(v.Length() < kRadarRange)) continue;
            v *= s * kRadarScale;
            Arrow(cx + v.x, cy + v.z, o->facing.y, HudTeamColour(o->team));
        }
        const float centre[2] = {cx, cy};
        DrawMarkerShotIndicators(viewer, centre, s);
    }
    if (!stage) return;
    const WallOffsets w = WallsNear(*stage->GetHalfExtents(), viewer->position, s);
    if (w.Any()) DrawWalls(w, cx, cy, s);
}
