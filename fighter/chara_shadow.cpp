// The fighter's ground shadow: one quad on every upward-facing collision triangle below the
// body, fading with the height of the body above it.
#include "engine/graphics/draw_front.h"
#include "engine/graphics/render_state.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"
#include "platform/gfx/gfx.h"

#include <algorithm>
#include <cmath>

namespace {
const uint16_t kShadowTexture = 24;
const float kShadowReach = 127.0f; // how far below the body a shadow falls
const float kShadowLift = 0.1f;    // above the ground, against depth fighting
const float kRadToDeg = 180.0f / 3.1415927f;
} // namespace

void CChara::DrawShadow(CStage* stage) {
    // The ray below starts at sphere centre 1, so a fighter with fewer than two hit spheres casts
    // no shadow.
    if (!stage || !stage->HasCollisionModel() || !hitSphereCentres || hitSphereCount < 2) return;
    SetDeviceRenderState(GFXRS_ZWRITEENABLE, 0);
    const CkldVector3 c = hitSphereCentres[1];
    const float box[6] = {position.x - shadowSize.x,
                          position.y - kShadowReach,
                          position.z - shadowSize.z,
                          position.x + shadowSize.x,
                          position.y,
                          position.z + shadowSize.z};
    const CkldVector3 below = CkldVector3::Make(c.x, c.y - kShadowReach, c.z);
    // The callback returns false even after drawing, so one hit does not end the walk and floors
    // stacked within reach each get a quad.
    WalkStageTriangles(stage, box, [&](const CStageTriangle& t) {
        const CkldVector3 n = TriangleNormal(t);
        if (!(n.y > 0.1f)) return false;
        CkldVector3 h;
        if (!IntersectSegmentTriangleSlide(&c, &below, &t.a, &t.b, &t.c, &h, nullptr, nullptr)) return false;
        h.y += kShadowLift;
        const float yaw = std::atan2(n.x, n.z) * kRadToDeg;
        // Flat ground, with its normal straight up, gives a tilt of 90 and so a pitch of 90; a 45
        // degree slope gives a pitch of 135.
        const float tilt = std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z)) * kRadToDeg;
        CkldMatrix scale, turn, move;
        scale.SetScalingUniform(4.0f);
        turn.SetRotationAngles(180.0f - tilt, yaw, 0);
        move.SetTranslation(&h);
        const CkldMatrix w = scale * turn * move;
        // Opacity drops by 2 per unit of height: 50 units up at alpha 1 gives 155, and at the full
        // reach about 1 is left, so the shadow doesn't pop out at the limit.
        const float fade = std::trunc((255.0f - 2.0f * (c.y - h.y)) * alpha);
        // Clamped before the cast, since converting a negative or non-finite float to unsigned is
        // undefined and a value over 255 would not fit the alpha byte.
        const uint32_t a = uint32_t(std::clamp(std::isfinite(fade) ? fade : 0.0f, 0.0f, 255.0f));
        DrawSprite3D(&w, nullptr, a << 24 | 0xFFFFFF, kShadowTexture);
        return false;
    });
    SetDeviceRenderState(GFXRS_ZWRITEENABLE, 1);
}
