// Turning a fighter's yaw and pitch toward a direction at a limited rate, the flight of a
// blown-away fighter, and the test of angles near an axis.
#include "engine/frame_timer.h"
#include "fighter/chara.h"

#include <cmath>

namespace {
// Turns yaw and pitch in degrees, taking the shorter way and limiting the step by rate times frame
// time. Yaw 0 looks along negative z. Both turning methods bring facing into the circle before
// using it, but the step added afterwards can leave it outside until the next call.
// UpdateBlownAway turns yaw itself and leaves pitch to TurnPitchToward.
const float kRadToDeg = 180.0f / 3.1415927f;

// Into [0, 360) by one turn either way.
float OneTurnIntoCircle(float a) {
    // One turn is enough only for -360 up to but not including 720: -10 becomes 350, but -400
    // becomes -40.
    if (a < 0) return a + 360.0f;
    if (a >= 360.0f) return a - 360.0f;
    return a;
}
} // namespace

// True within 30 degrees of a multiple of 90, edges excluded: 29 passes, 30 and 45 do not. Angles
// outside the circle give 0.
uint32_t IsNearAxisAngle(float a) {
    return (a >= 0 && a < 30) || (a > 60 && a < 120) || (a > 150 && a < 210) || (a > 240 && a < 300) ||
                   (a > 330 && a < 360)
               ? 1
               : 0;
}

// Returns 1 only if the yaw was already within 0.1 degrees on entry, so the call that closes the
// last gap still returns 0. A rate of zero or less turns the whole way at once.
uint32_t CChara::TurnYawToward(const CkldVector3* direction, float rate) {
    if (!direction) return 1;
    CkldMatrix yaw;
    yaw.SetRotationY(facing.y);
    const CkldVector3 forward = CkldVector3::Make(0, 0, -1).Transformed(yaw);
    const CkldVector3 flat = CkldVector3::Make(direction->x, 0, direction->z).Normalized();
    facing.y = OneTurnIntoCircle(facing.y);
    const float a = forward.AngleTo(&flat);
    if (a <= 0.1f) return 1;
    // AngleTo gives no side, so the cross product's y supplies it. That component ignores the
    // direction's height, so the unflattened vector will do.
    const float s = direction->CrossProduct(&forward).y >= 0 ? -1.0f : 1.0f;
    const float step = rate * GetFrameSeconds();
    facing.y += s * (a > step && rate > 0 ? step : a);
    return 0;
}

uint32_t CChara::TurnPitchToward(const CkldVector3* direction, float rate) {
    if (!direction) return 1;
    const float goal = OneTurnIntoCircle(
        std::atan2(direction->y, std::sqrt(direction->x * direction->x + direction->z * direction->z)) *
        kRadToDeg);
    facing.x = OneTurnIntoCircle(facing.x);
    const float diff = goal - facing.x;
    // From 350 to a goal of 10 the difference is -340, which becomes a turn of +20 through zero.
    const float turn =
        std::fabs(diff) <= 180.0f ? diff : (360.0f - std::fabs(diff)) * (diff > 0 ? -1.0f : 1.0f);
    const float step = rate * GetFrameSeconds();
    if (std::fabs(turn) > step && rate > 0) {
        facing.x += turn > 0 ? step : -step;
        return 0;
    }
    facing.x += turn;
    return 1;
}

void CChara::UpdateBlownAway() {
    const float seconds = GetFrameSeconds();
    // Type 8 turns the fighter's back to the flight, type 9 its front. Other reactions keep their
    // yaw and only pitch below.
    if (reactionType == 8 || reactionType == 9) {
        CkldMatrix turn;
        turn.SetRotationXY(&facing);
        const CkldVector3 reference =
            CkldVector3::Make(0, 0, reactionType == 8 ? 1.0f : -1.0f).Transformed(turn);
        const CkldVector3 flat = CkldVector3::Make(velocity.x, 0, velocity.z).Normalized();
        const float a = flat.AngleTo(&reference);
        if (a > 0.1f) {
            const float s = velocity.CrossProduct(&reference).y < 0 ? 1.0f : -1.0f;
            const float limit = 500.0f * seconds;
            facing.y += s * (a < limit ? a : limit);
        }
    }
    const CkldVector3 back = velocity.Negated();
    TurnPitchToward(&back, 500.0f);
    // Assigned, not added: this replaces any displacement gathered earlier.
    displacement = velocity * (blowSpeed * seconds);
}
