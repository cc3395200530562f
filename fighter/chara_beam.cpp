// The fighter's beam, a thin tube along the curve through its five control points, and the
// glow of the stage's boundary wall where the fighter comes near it.
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/chara_draw_vertices.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"

#include <algorithm>
#include <cmath>

namespace {
const uint16_t kBeamTexture = 162;
const float kBeamRadius = 0.12f;
// One segment joins two neighbouring rings, so there is one fewer of them than rings.
const uint32_t kBeamSegments = CHARA_BEAM_RINGS - 1;
const float kWallGlowReach = 25.0f; // how near a wall the glow shows
const uint16_t kStageWallMesh = 0;
const float kRadToDeg = 180.0f / 3.1415927f;
} // namespace

// Refills the shot tube's vertex buffer with four corners around each curve point and draws it at
// once. Lighting comes back on at the end even when there was nothing to draw; a null fighter
// returns before it is touched.
void DrawFighterBeam(CChara* f) {
    if (!f) return;
    SetDeviceRenderState(GFXRS_LIGHTING, 0);
    CShotBuffer* vb = GetShotTubeVertexBuffer();
    CShotBuffer* ib = GetShotTubeIndexBuffer();
    const CkldVector3* corners = GetShotTubeCorners();
    if (f->extraPointSources[0] != 0 && vb && ib && corners) {
        CTubeVertex* v = reinterpret_cast<CTubeVertex*>(vb->data);
        // Declared outside the loop because the last ring has no next point to face: it reuses the
        // angles of the ring before it.
        CkldVector3 angles;
        for (uint32_t r = 0; r < CHARA_BEAM_RINGS; ++r) {
            CkldVector3 p;
            // Dividing by the segments, not the rings, takes t from exactly 0 to exactly 1, so the
            // tube starts on the first control point and ends on the last.
            BezierPoint(f->extraPoints, CHARA_EXTRA_POINTS, &p, float(r) / float(kBeamSegments));
            if (r < kBeamSegments) {
                CkldVector3 q;
                BezierPoint(f->extraPoints, CHARA_EXTRA_POINTS, &q, float(r + 1) / float(kBeamSegments));
                const CkldVector3 d = q - p;
                const float yaw = std::atan2(d.x, d.z),
                            pitch = std::atan2(d.y, std::fabs(d.x) + std::fabs(d.z));
                angles.Set(-pitch * kRadToDeg, yaw * kRadToDeg, 0);
            }
            CkldMatrix turn;
            turn.SetRotationXYAngles(angles.x, angles.y);
            for (uint32_t k = 0; k < 4; ++k) {
                const CkldVector3 at = (corners[k] * kBeamRadius).Transformed(turn) + p;
                v[4 * r + k] = CTubeVertex{at.x, at.y, at.z, corners[k].x >= 0 ? 1.0f : 0.0f,
                                           std::min(float(r) / float(CHARA_BEAM_RINGS) + 0.05f, 0.95f)};
            }
        }
        // The curve point is already added to the corners, so the vertices are in world space and
        // must not be moved again.
        CkldMatrix identity;
        identity.SetIdentity();
        SetWorldMatrix(&identity);
        GfxSetVertexFormat(vb->format);
        const CTextureRecord* tex = GetTexture(kBeamTexture);
        GfxSetTexture(0, tex ? tex->texture : nullptr);
        // Four sides of two triangles give 8 per segment, so the index data must hold 24 indices
        // for each segment.
        GfxDrawIndexedPrimitiveUP(GFXPT_TRIANGLELIST, 4 * CHARA_BEAM_RINGS, 8 * kBeamSegments,
                                  reinterpret_cast<const uint16_t*>(ib->data), vb->data,
                                  GfxVertexSize(vb->format));
    }
    SetDeviceRenderState(GFXRS_LIGHTING, 1);
}

void CChara::DrawStageWallGlow(CStage* stage) {
    ShaderFx* fx = GetPackEffect(0);
    if (!fx || !stage) return;
    const CkldVector3 half = *stage->GetHalfExtents();
    CkldVector3 c;
    GetBodyCentre(&c);
    // Skipped only while both axes are clear of the walls: with a half extent of 100 the glow
    // starts at |x| = 75.
    if (std::fabs(c.x) < half.x - kWallGlowReach && std::fabs(c.z) < half.z - kWallGlowReach) return;
    FxSetTechnique(fx, "StageBox");
    const float at[3] = {c.x, c.y, c.z};
    FxSetValue(fx, "g_CharaPos", at, sizeof at);
    CkldMatrix box;
    box.SetScaling(&half);
    DrawMeshCustomFx(&box, kStageWallMesh, 0);
}
