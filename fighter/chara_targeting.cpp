// The fighter's small targeting services: the nearest opponent within 40 units, turning toward
// the target, the head and upper body turned toward it, and the lock-on marker over a fighter.
#include "battle/shot_effects.h"
#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"

#include <cmath>

namespace {
// Picks the near opponent, turns the fighter, and eases the head and upper body toward the target
// by an angle and a cross product. FindNearTarget sets nearTarget, which DrawLockOnMarker reads to
// leave that fighter unmarked. UpdateAimBoneAngle sets aimBoneAngle, and UpdateAimVector adds it
// to the yaw, so the head covers only what the upper body has not yet turned. Both aim methods
// ease back to zero when their conditions fail.
const float kNearRange = 40;
const float kAimRate = 5; // per second, toward the goal or back to zero
const float kHeadOffAxis = 85, kHeadPitchLimit = 25, kHeadYawLimit = 80;
const float kBodyOffAxis = 100, kBodyStill = 0.1f;
const uint8_t kAimShotRole = 50;
const float kMarkerReach = 200, kMarkerScale = 4;
const uint16_t kConsoleTexture = 22;
const uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The marker's pictures in the console atlas.
const TexelRect kMarkerUnhittable = {408, 432, 488, 512};
const TexelRect kMarkerInRange = {248, 432, 328, 512};
const TexelRect kMarkerOutOfRange = {328, 432, 408, 512};

// States in which the head looks straight ahead.
bool HeadRests(const CChara* f) {
    switch (f->state) {
    case CHARA_MAGIC_BURST:
    case CHARA_HIT_STUN:
    case CHARA_BLOWN_AWAY:
    case CHARA_SKILL:
    case CHARA_PROTECTED_SKILL:
    case CHARA_HELD:
    case CHARA_DOWN:
    case CHARA_KNOCKED_OUT:
        return true;
    default:
        return f->skillStateFlag != 0;
    }
}

CkldVector3 ToTarget(const CChara* f, const CChara* t) {
    CkldVector3 own, other;
    f->GetBodyCentre(&own);
    t->GetBodyCentre(&other);
    return (other - own).Normalized();
}
} // namespace

// The current target wins at once when it is nearer than 40, even if a candidate is closer.
// Otherwise the closest candidate that is not down is taken, and nearTarget stays null if there is
// none or the array is null.
void CChara::FindNearTarget(CChara** candidates, uint8_t count) {
    nearTarget = nullptr;
    CChara* t = target;
    if (t && (t->position - position).Length() < kNearRange) {
        nearTarget = t;
        return;
    }
    // Starting at the range makes one comparison serve as both limit and minimum. It is strict, so
    // exactly 40 is too far and the earlier of two equal candidates is kept.
    float best = kNearRange;
    for (uint8_t i = 0; candidates && i < count; ++i) {
        CChara* c = candidates[i];
        if (!c || c->state == CHARA_DOWN) continue;
        const float d = (c->position - position).Length();
        if (d < best) {
            best = d;
            nearTarget = c;
        }
    }
}

void CChara::TurnTowardTarget(float rate) {
    CChara* t = target;
    if (!t) return;
    const CkldVector3 d = t->position - position;
    TurnYawToward(&d, rate);
    TurnPitchToward(&d, rate);
}

void CChara::DrawLockOnMarker(const CkldVector3* eyeOfCamera, CChara* m, uint32_t colour) {
    if (!m || m == nearTarget.Get() || hp <= 0 || state == CHARA_DOWN || displayTime > 0) return;
    if (m->state == CHARA_HELD || state == CHARA_HELD) return;
    CkldVector3 e = eyeOfCamera ? *eyeOfCamera : CkldVector3();
    // An active camera override replaces the eye the caller passed.
    if (const CCameraOverride* o = GetActiveCamera())
        if (o->active) e = o->eye;
    CkldVector3 p;
    m->GetBodySphereCentre(&p);
    const CkldVector3 v = p - e;
    // A fighter 500 units away gets its marker 200 units from the eye on the same line, so the
    // marker keeps its direction but stops shrinking with distance.
    if (v.Length() >= kMarkerReach) p = e + v.Normalized() * kMarkerReach;
    CkldMatrix world;
    world.SetScalingUniform(kMarkerScale);
    // Scale, then billboard, then translation: with the translation first, the billboard's
    // rotation would swing the marker's position about the origin.
    if (const CCameraRecord* camera = GetCurrentCamera()) world = world * *camera->GetBillboardMatrix();
    CkldMatrix move;
    move.SetTranslation(&p);
    world = world * move;
    const TexelRect* rect = &kMarkerOutOfRange;
    // The order matters: a fighter that cannot be hit is shown so whatever the MP or distance. Too
    // little MP for a shot keeps the out-of-range picture even at close range, and turns it white.
    if (!m->IsHittable()) {
        rect = &kMarkerUnhittable;
    } else if (mp < shotMpCost) {
        colour = kOpaqueWhite;
    } else if ((m->position - position).Length() <= GetShotReach(shotType)) {
        rect = &kMarkerInRange;
    }
    DrawSprite3D(&world, rect, colour, kConsoleTexture);
}

void CChara::UpdateAimVector() {
    const float rate = kAimRate * GetFrameSeconds();
    CChara* t = target;
    if (t && !HeadRests(this)) {
        const CkldVector3 f = YawForward(facing.y + aimBoneAngle);
        const CkldVector3 u = ToTarget(this, t);
        const float a = u.AngleTo(&f);
        if (a <= kHeadOffAxis) {
            const CkldVector3 w = u.CrossProduct(&f);
            // The sign comes from the target's height rather than from the cross product, so a
            // target above never gives a negative pitch.
            const float h = u.y > 0 ? std::fabs(w.x) : -std::fabs(w.x);
            // The cross product's length is the sine of the angle, so a level target 30 degrees to
            // the side gives a yaw of 0.5 * 30 = 15. At 85 degrees it would be about 84.7, past
            // the yaw limit, and the head returns to rest.
            const CkldVector3 goal = CkldVector3::Make(h * a, -w.y * a, 0);
            if (std::fabs(goal.x) <= kHeadPitchLimit && std::fabs(goal.y) <= kHeadYawLimit) {
                // Closes a share of the gap, not a fixed step: at 1/60 s the rate is about 0.083,
                // so a gap of 24 shrinks by 2 this frame and by less in the next.
                aimVector += (goal - aimVector) * rate;
                return;
            }
        }
    }
    aimVector -= aimVector * rate;
}

// Returns 0 only while easing toward a target within 100 degrees. It returns 1 when lined up, and
// also when there is nothing to aim at and the angle is easing back to zero.
uint32_t CChara::UpdateAimBoneAngle() {
    const float rate = kAimRate * GetFrameSeconds();
    CChara* t = target;
    if (t && moveShotEnabled && motion == motionTable[kAimShotRole]) {
        // Measured from the facing alone, without aimBoneAngle, so the goal below is a whole angle
        // and not an increment.
        const CkldVector3 f = YawForward(facing.y);
        const CkldVector3 u = ToTarget(this, t);
        const float a = u.AngleTo(&f);
        if (a <= kBodyStill) return 1;
        if (a <= kBodyOffAxis) {
            const float goal = -u.CrossProduct(&f).y * a;
            aimBoneAngle += (goal - aimBoneAngle) * rate;
            return 0;
        }
    }
    aimBoneAngle -= aimBoneAngle * rate;
    return 1;
}
