// Shared helpers of the shot modules.
#include "battle/shot_common.h"
#include "battle/effect_instance.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"

#include <cmath>

// Turns flight directions into degree angles for effects and trails, steers a direction toward a
// goal, and wraps the effect, frame time and fighter calls the shot modules share. The functions
// keep no state of their own, and the angle builders rest on the yaw and the two pitch forms.
float ShotYaw(const CkldVector3& v) {
    return std::atan2(v.x, v.z) * kShotRadToDeg;
}

// For (1, 1, 1) this gives about 26.6 degrees, where the true pitch is about 35.3.
float ShotPitch(const CkldVector3& v) {
    return std::atan2(v.y, std::fabs(v.x) + std::fabs(v.z)) * kShotRadToDeg;
}

float ShotTruePitch(const CkldVector3& v) {
    return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * kShotRadToDeg;
}

CkldVector3 FollowAngles(const CkldVector3& v) {
    return CkldVector3::Make(ShotPitch(v), ShotYaw(v) + 180.0f, 0.0f);
}

CkldVector3 TrailAngles(const CkldVector3& v) {
    return CkldVector3::Make(-ShotPitch(v), ShotYaw(v), 0.0f);
}

CkldVector3 PathAngles(const CkldVector3& v) {
    return CkldVector3::Make(-ShotTruePitch(v), ShotYaw(v), 0.0f);
}

CkldVector3 TurnedByFacing(const CkldVector3& v, const CkldVector3& facing) {
    CkldMatrix m;
    m.SetRotationXY(&facing);
    return v.Transformed(m);
}

CkldVector3 UnitToBody(const CkldVector3& from, CChara* fighter) {
    CkldVector3 centre;
    fighter->GetBodySphereCentre(&centre);
    return (centre - from).Normalized();
}

void SteerToward(CkldVector3* direction, const CkldVector3& desired, float degrees) {
    const float remaining = direction->AngleTo(&desired);
    // Snapping avoids overshoot, as when 10 degrees are allowed and 4 remain. The direction also
    // takes on the desired vector's length, so callers wanting a unit direction pass a unit
    // vector.
    if (degrees > remaining) {
        *direction = desired;
        return;
    }
    // Written as a negation so that NaN also leaves the direction unchanged.
    if (!(degrees > 0.0f)) return;
    CkldVector3 axis = desired.CrossProduct(direction);
    if (axis.LengthSq() < 1e-12f) {
        // Opposite vectors: any axis across the direction turns it toward the other side.
        const CkldVector3 up = CkldVector3::Make(0.0f, 1.0f, 0.0f);
        axis = up.CrossProduct(direction);
        // A vertical direction has no cross product with up, so the x axis stands in.
        if (axis.LengthSq() < 1e-12f) axis = CkldVector3::Make(1.0f, 0.0f, 0.0f).CrossProduct(direction);
        if (axis.LengthSq() < 1e-12f) return;
    }
    // The quaternion takes the axis as it is; a unit axis turns by exactly the degrees.
    axis = axis.Normalized();
    CkldMatrix m;
    m.SetRotationAxis(degrees, &axis);
    direction->Transform(m);
}

void SpawnOnceEffect(uint16_t effect, const CkldVector3* at, const CkldVector3* angles) {
    SpawnEffect(at, angles, 1, effect);
}

int32_t TruncToI16(float v) {
    // NaN fails the first comparison and then the second, giving 0.
    if (!(v > -32768.0f)) return v <= -32768.0f ? -32768 : 0;
    if (v >= 32767.0f) return 32767;
    return int32_t(v);
}

float ShotFrameSeconds() {
    return GetFrameSeconds();
}

uint32_t ShotFighterIndex(CChara* fighter) {
    // A null fighter gives 0, the same as the fighter with index 0.
    return fighter ? fighter->GetFighterIndex() : 0;
}
