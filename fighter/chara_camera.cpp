// The chase camera of a human player's fighter: behind and beside it looking at its target
// (closer and turned toward its own side as the two close in), circling it without one; the
// eye follows its goal smoothly but never lags more than 4 units. Also the placements of skill
// and intro cameras relative to a fighter.
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"

#include <cmath>

namespace {
const float kSideOffset = 2.6f, kCloseSideOffset = 2.5f;
const float kEyeDistance = 10;
const float kCloseRange = 40;   // the close camera has reached its normal form at this distance
const float kEyeAboveFeet = 3;  // the goal eye never goes lower than this above the feet
const float kFollowRate = 5;    // per second
const float kLagBound = 4;      // the eye and look-at stay within this of their goals
const float kFreeDistance = 12; // the eye's distance without a target
const float kRadToDeg = 180.0f / 3.1415927f;

float HeadingOf(const CkldVector3& d) {
    return std::atan2(-d.x, -d.z) * kRadToDeg;
}

// The world up made square to the direction; (0, 0, 1) and false when the direction is
// vertical or zero.
bool SquareUp(const CkldVector3& direction, CkldVector3* up) {
    const CkldVector3 worldUp = CkldVector3::Make(0, 1, 0);
    const CkldVector3 across = worldUp.CrossProduct(&direction);
    *up = direction.CrossProduct(&across).Normalized();
    if (up->Length() > 0.01f) return true;
    *up = CkldVector3::Make(0, 0, 1);
    return false;
}

// Moves v toward goal by the gap beyond the bound (at most onto the goal).
void PullWithin(CkldVector3* v, const CkldVector3& goal, float gap) {
    const CkldVector3 toGoal = goal - *v;
    if (toGoal.Length() <= gap)
        *v = goal;
    else
        *v += toGoal.Normalized() * gap;
}

// The placement shared by the skill and intro cameras: its rotation, look-at and eye.
struct Placement {
    CkldMatrix turn;
    CkldVector3 lookAt, eye;
};

Placement Place(CChara* w, float distance, float pitchOffset, float turnAngle,
                const CkldVector3* lookAtOffset) {
    Placement p;
    p.turn.SetRotationXYAngles(w->facing.x + pitchOffset, w->facing.y);
    const CkldVector3 axis = CkldVector3::Make(0, 1, 0).Transformed(p.turn);
    CkldMatrix about;
    about.SetRotationAxis(turnAngle, &axis);
    p.turn = p.turn * about;
    p.lookAt = w->position + (lookAtOffset ? lookAtOffset->Transformed(p.turn) : CkldVector3());
    p.eye = CkldVector3::Make(0, 0, distance).Transformed(p.turn) + p.lookAt;
    return p;
}

CkldVector3 FacingUp(const CChara* w) {
    CkldMatrix m;
    m.SetRotationXYAngles(w->facing.x, w->facing.y);
    return CkldVector3::Make(0, 1, 0).Transformed(m);
}
} // namespace

void CChara::UpdateBattleCamera(CBattleCamera* cam, CStage* stage) {
    if (!cam) return;
    CkldVector3 c;
    GetBodyCentre(&c);
    CChara* t = target;
    if (t) {
        CkldVector3 tc;
        t->GetBodyCentre(&tc);
        const bool right = ruleBytes[2] & 1;
        CkldVector3 offset = CkldVector3::Make(right ? kSideOffset : -kSideOffset, 1, 0);
        const CkldVector3 d = tc - c;
        const float k = 1 - d.Length() / kCloseRange;
        float dist = kEyeDistance;
        if (nearTarget.Get() == t && (ruleBytes[2] & 4)) {
            const CkldVector3 close =
                CkldVector3::Make(right ? kCloseSideOffset : -kCloseSideOffset, -1.5f, 0);
            offset = offset * (1 - k) + close * k;
            dist = kEyeDistance - 3 * k;
            cam->goalLookAt = tc - d * (0.75f * k);
        } else {
            cam->goalLookAt = tc;
        }
        CkldMatrix heading;
        heading.SetRotationY(cam->angles.y);
        cam->goalEye = c + offset.Transformed(heading);
        cam->direction = (cam->goalEye - cam->goalLookAt).Normalized();
        cam->goalEye += cam->direction * dist;
        if (cam->goalEye.y <= position.y + kEyeAboveFeet) cam->goalEye.y = position.y + kEyeAboveFeet;
        cam->direction = tc - c;
        cam->angles.y = HeadingOf(cam->direction);
    } else {
        CkldMatrix around;
        around.SetRotationXYAngles(cam->angles.x, cam->angles.y);
        cam->goalEye = CkldVector3::Make(0, 0, kFreeDistance).Transformed(around);
        cam->goalLookAt = c;
        cam->goalEye += cam->goalLookAt;
        cam->direction = cam->lookAt - cam->eye;
    }
    if (stage) stage->Intersect(cam);
    const float rate = kFollowRate * GetFrameSeconds();
    if (cam->eye.NotEqual(cam->goalEye)) cam->eye += (cam->goalEye - cam->eye) * rate;
    if (cam->lookAt.NotEqual(cam->goalLookAt)) cam->lookAt += (cam->goalLookAt - cam->lookAt) * rate;
    const float gap = (cam->goalEye - cam->eye).Length() - kLagBound;
    if (gap > 0) {
        cam->eye += (cam->goalEye - cam->eye).Normalized() * gap;
        if (t) PullWithin(&cam->lookAt, cam->goalLookAt, gap);
    }
    if (!t) {
        const float gap2 = (cam->goalLookAt - cam->lookAt).Length() - kLagBound;
        if (gap2 > 0) cam->lookAt += (cam->goalLookAt - cam->lookAt).Normalized() * gap2;
    }
    SquareUp(cam->direction, &cam->up);
}

void CChara::SnapBattleCamera(CBattleCamera* cam, CStage* stage) {
    if (!cam) return;
    UpdateBattleCamera(cam, stage);
    cam->eye = cam->goalEye;
    cam->lookAt = cam->goalLookAt;
    if (CChara* t = target) {
        CkldVector3 own, other;
        GetBodyCentre(&own);
        t->GetBodyCentre(&other);
        cam->direction = other - own;
        cam->angles.y = HeadingOf(cam->direction);
    } else {
        cam->direction = cam->lookAt - cam->eye;
    }
    // A vertical direction takes the chase camera's fallback up, never a zero vector.
    SquareUp(cam->direction, &cam->up);
}

void CChara::SetSkillCamera(float distance, float pitchOffset, float turn, const CkldVector3* lookAtOffset,
                            uint32_t followFacingUp, CChara* around) {
    CChara* w = around ? around : this;
    const Placement p = Place(w, distance, pitchOffset, turn, lookAtOffset);
    skillCamera.lookAt = p.lookAt;
    skillCamera.eye = p.eye;
    skillCamera.up = followFacingUp ? FacingUp(w) : CkldVector3::Make(0, 1, 0);
    skillCamera.active = 1;
}

void CChara::PlaceCamera(CBattleCamera* cam, float distance, float pitchOffset, float turn,
                         const CkldVector3* lookAtOffset, uint32_t followFacingUp, CChara* around) {
    if (!cam) return;
    CChara* w = around ? around : this;
    const Placement p = Place(w, distance, pitchOffset, turn, lookAtOffset);
    cam->lookAt = p.lookAt;
    cam->eye = p.eye;
    if (!followFacingUp) {
        cam->up = CkldVector3::Make(0, 1, 0);
        return;
    }
    cam->up = FacingUp(w);
    float a = w->facing.x + pitchOffset;
    if (a >= 180) a -= 360;
    if (a > 90 || a < -90) cam->up = -cam->up; // upside down
}
