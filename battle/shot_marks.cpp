// The viewer's threat marks at the edges of its view, for shots about to reach it and enemy
// bits attacking it, and the radar dots of marker shots.
#include "battle/shot_marks.h"
#include "battle/shot_effects.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "engine/graphics/draw_front.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"

// Each call reduces the threats to four edge flags, then draws each flagged edge once.
// DrawThreatMarks clears the flags, lets the listed shots add to them through MarkThreat, adds the
// attacking bits, and only then picks positions and pictures. Both sources pass a world offset
// through ToView first, as MarkThreatSides tests view space. The radar dots take a separate path.
const TexelRect ThreatMarkFrames[4][2] = {
    {{120, 432, 184, 480}, {448, 0, 512, 48}},
    {{184, 432, 248, 480}, {448, 48, 512, 96}},
    {{202, 360, 262, 432}, {330, 360, 390, 432}},
    {{266, 360, 326, 432}, {394, 360, 454, 432}},
};
const TexelRect MarkerRadarDot = {304, 344, 312, 352};

namespace {
const uint16_t HudTexture = 22;
const float ThreatRange = 200.0f, RadarRange = 800.0f;
const uint8_t BitAttacking = 10;

const uint32_t VanishingDot = 0xFF00DCFF, LastingDot = 0xFFFF8000;

// The offset mirrored in x and turned to the view's heading.
CkldVector3 ToView(CkldVector3 v, const CBattleCamera* view) {
    v.x = -v.x;
    CkldMatrix m;
    // Without a camera the heading is 0, so only the mirroring in x remains.
    m.SetRotationY(view ? view->angles.y : 0.0f);
    return v.Transformed(m);
}
} // namespace

// Flags are set but never cleared here, so one array gathers many threats. One offset can mark two
// edges: (0.8, 0, 0.6) sets right and bottom.
void MarkThreatSides(const CkldVector3& v, uint32_t* sides) {
    if (v.z > 0.1f) sides[THREAT_BOTTOM] = 1;
    if (v.z < 0.1f) sides[THREAT_TOP] = 1;
    if (v.x < -0.65f) sides[THREAT_LEFT] = 1;
    if (v.x > 0.65f) sides[THREAT_RIGHT] = 1;
    if (v.y > 0.6f) sides[THREAT_TOP] = 1;
    if (v.y < -0.6f) sides[THREAT_BOTTOM] = 1;
}

void GetThreatMarkPosition(uint32_t side, const int32_t* r, float* x, float* y) {
    const float left = float(r[0]), top = float(r[1]), right = float(r[2]), bottom = float(r[3]);
    switch (side) {
    case THREAT_LEFT:
        *x = left + 8, *y = (bottom - top) * 0.5f - 24;
        break;
    // 72 is the picture's width of 64 plus a gap of 8: with right at 640 the mark spans 568 to
    // 632.
    case THREAT_RIGHT:
        *x = right - 72, *y = (bottom - top) * 0.5f - 24;
        break;
    case THREAT_TOP:
        *x = (right - left) * 0.5f - 32, *y = top + 8;
        break;
    default:
        *x = (right - left) * 0.5f - 32, *y = bottom - 80;
        break;
    }
}

TexelRect GetThreatMarkRect(uint32_t side, uint16_t clock) {
    // The mask keeps the row inside the table: side 5 reads row 1.
    return ThreatMarkFrames[side & 3][clock % 200 <= 100 ? 0 : 1];
}

uint32_t GetMarkerDotOffset(const CkldVector3& marker, const CkldVector3& viewer, float scale, float* x,
                            float* y) {
    CkldVector3 d = marker - viewer;
    d.x = -d.x;
    d.y = 0;
    // The negated test also refuses a NaN distance; x and y are then left unwritten.
    if (!(d.Length() < RadarRange)) return 0;
    // At scale 1, a marker 400 further along x than the viewer gives x = -25.
    d *= scale * 0.0625f;
    *x = d.x;
    *y = d.z;
    return 1;
}

void CShot::MarkThreat(const CBattleCamera* view, CChara* f, uint32_t* sides) {
    if (!f || owner.Get() == f || param.category == SHOT_CAT_MARKER) return;
    CkldVector3 body;
    f->GetBodySphereCentre(&body);
    const CkldVector3 d = body - position;
    const float distance = d.Length();
    // A negative dot product means the shot is flying away from the body.
    if (distance > ThreatRange || d.Dot(&direction) < 0.0f || distance <= f->height) return;
    // Only a shot whose whole remaining path reaches the fighter.
    const CkldVector3 path = direction * (param.speed * param.lifetime);
    // The path is straight along the present direction, so later turning is not foreseen. Speed 5
    // and lifetime 20 sweep 100 units.
    if (!SpheresTouch(position, param.radius, path, body, f->height, f->displacement, nullptr)) return;
    // This offset runs from body to shot, the reverse of d, so the mark shows where the shot comes
    // from.
    MarkThreatSides(ToView(position - body, view).Normalized(), sides);
}

void DrawThreatMarks(const CBattleCamera* view, const int32_t* rect, CChara* viewer, CChara** fighters,
                     uint8_t count, uint16_t clock) {
    if (!rect || !viewer) return;
    uint32_t sides[4] = {};
    // The walk leaves out the head and the last node, which has no next: they are list ends, not
    // shots.
    if (CShot* head = GetShotListHead())
        for (CShot* s = head->next; s && s->next; s = s->next)
            s->MarkThreat(view, viewer, sides);
    CkldVector3 body;
    viewer->GetBodySphereCentre(&body);
    for (uint8_t i = 0; fighters && i < count; ++i) {
        CChara* f = fighters[i];
        if (!f || !f->bits) continue;
        for (uint8_t b = 0; b < f->bitCount; ++b) {
            const CCharaBit& bit = f->bits[b];
            if (bit.target.Get() != viewer || bit.type != BitAttacking) continue;
            const CkldVector3 d = bit.position - body;
            if (d.Length() <= ThreatRange) MarkThreatSides(ToView(d, view), sides);
        }
    }
    for (uint32_t k = 0; k < 4; ++k) {
        if (!sides[k]) continue;
        float x, y;
        GetThreatMarkPosition(k, rect, &x, &y);
        const TexelRect r = GetThreatMarkRect(k, clock);
        DrawSprite(x, y, &r, 0xFFFFFFFF, 0, HudTexture);
    }
}

void DrawMarkerShotIndicators(CChara* viewer, const float* centre, float scale) {
    CShot* head = GetShotListHead();
    if (!head || !viewer || !centre) return;
    for (CShot* s = head->next; s && s->next; s = s->next) {
        if (s->param.category != SHOT_CAT_MARKER) continue;
        float x, y;
        // A refused marker leaves x and y unset, so it must be skipped before drawing.
        if (!GetMarkerDotOffset(s->position, viewer->position, scale, &x, &y)) continue;
        DrawSprite(centre[0] + x - 7, centre[1] + y - 7, &MarkerRadarDot,
                   s->param.vanishOnHit ? VanishingDot : LastingDot, 0, HudTexture);
    }
}
