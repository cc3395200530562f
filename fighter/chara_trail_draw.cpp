// The fighter's additive ribbons: the weapon trails between two edges of kept points, and the
// afterimage, a tube through the body's past places that narrows to a point. Both are written
// into the shot system's shared buffers and drawn from there.
#include "battle/shot_list.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/chara_draw_vertices.h"
#include "platform/gfx/gfx.h"

#include <algorithm>
#include <cmath>

namespace {
const uint16_t kSpecialTrailTexture = 154; // skill 80's trail
const uint16_t kAfterimageTextureFirst = 155;
const uint8_t kTrailSkill = 80;
const float kRadToDeg = 180.0f / 3.1415927f;

// The trace colour of each roster entry: yellow, pink, red, blue, violet, white.
const uint8_t AfterimageColours[18] = {1, 2, 1, 0, 1, 1, 3, 4, 1, 4, 1, 5, 2, 1, 1, 0, 0, 5};
const uint8_t kWhiteTrace = 5;

GfxTexture* TextureOf(uint16_t slot) {
    const CTextureRecord* t = GetTexture(slot);
    return t ? t->texture : nullptr;
}

void DrawFromBuffers(CShotBuffer* vertices, CShotBuffer* indices, uint32_t vertexCount, uint32_t triangles) {
    CkldMatrix identity;
    identity.SetIdentity();
    SetWorldMatrix(&identity);
    GfxSetVertexFormat(vertices->format);
    GfxDrawIndexedPrimitiveUP(GFXPT_TRIANGLELIST, vertexCount, triangles,
                              reinterpret_cast<const uint16_t*>(indices->data), vertices->data,
                              GfxVertexSize(vertices->format));
}

uint16_t AfterimageTexture(uint8_t rosterIndex) {
    // A roster entry past the table draws in white.
    const uint8_t colour =
        rosterIndex < sizeof AfterimageColours ? AfterimageColours[rosterIndex] : kWhiteTrace;
    return uint16_t(kAfterimageTextureFirst + colour);
}
} // namespace

void CChara::DrawTrail(const CkldVector3* first, const CkldVector3* second, uint8_t count) {
    CShotBuffer* vb = GetShotRibbonVertexBuffer();
    CShotBuffer* ib = GetShotRibbonIndexBuffer();
    if (!first || !second || !vb || !ib || count < 2) return;
    // A definition with more points than the buffer holds shows its newest 20.
    const uint32_t n = std::min<uint32_t>(count, CHARA_TRAIL_MAX_POINTS);
    CTrailVertex* v = reinterpret_cast<CTrailVertex*>(vb->data);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t colour = uint32_t(255 - 12 * i) << 24 | 0xFFFFFF;
        const float u = float(i) / float(n);
        v[2 * i] = CTrailVertex{first[i].x, first[i].y, first[i].z, colour, u, 1.0f};
        v[2 * i + 1] = CTrailVertex{second[i].x, second[i].y, second[i].z, colour, u, 0.0f};
    }
    const bool special = state == CHARA_SKILL && skillId == kTrailSkill;
    GfxSetTexture(0, TextureOf(special ? kSpecialTrailTexture : trailTexture));
    // The ribbon's vertices carry their colour and no normal: lit, they would show black.
    SetDeviceRenderState(GFXRS_LIGHTING, 0);
    DrawFromBuffers(vb, ib, 2 * n, 4 * (n - 1));
    SetDeviceRenderState(GFXRS_LIGHTING, 1);
}

void CChara::DrawAfterimage() {
    CShotBuffer* vb = GetShotTubeVertexBuffer();
    CShotBuffer* ib = GetShotTubeIndexBuffer();
    const CkldVector3* corners = GetShotTubeCorners();
    const uint32_t n = std::min<uint32_t>(afterimageCount, CHARA_AFTERIMAGE_POINTS);
    if (!afterimagePoints || !vb || !ib || !corners || n < 2) return;
    const float step = 1.0f / float(n - 1);
    float r = radius;
    CTubeVertex* v = reinterpret_cast<CTubeVertex*>(vb->data);
    for (uint32_t i = 0; i < n; ++i) {
        const CkldVector3& p = afterimagePoints[i];
        CkldMatrix turn;
        if (i == 0) {
            turn.SetRotationXYAngles(facing.x, facing.y);
        } else {
            const CkldVector3 d = afterimagePoints[i - 1] - p;
            const float yaw = std::atan2(d.x, d.z), pitch = std::atan2(d.y, std::fabs(d.x) + std::fabs(d.z));
            turn.SetRotationXYAngles(pitch * kRadToDeg, yaw * kRadToDeg + 180.0f);
        }
        for (uint32_t k = 0; k < 4; ++k) {
            const CkldVector3 at = (corners[k] * r).Transformed(turn) + p;
            v[4 * i + k] = CTubeVertex{at.x, at.y, at.z, corners[k].x >= 0 ? 1.0f : 0.0f,
                                       std::min(float(i) * step + 0.03f, 0.97f)};
        }
        r -= radius * step;
    }
    GfxSetTexture(0, TextureOf(AfterimageTexture(rosterIndex)));
    SetDeviceRenderState(GFXRS_LIGHTING, 0);
    DrawFromBuffers(vb, ib, 4 * n, 8 * (n - 1));
    SetDeviceRenderState(GFXRS_LIGHTING, 1);
}
