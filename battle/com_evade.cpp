// The computer opponent's answer to a shot coming at it: a defence skill when the shot comes
// from ahead, a guard for a weak shot, a sideways move where the stage leaves room, or a dash
// straight away from the shot.
#include "battle/com_chara.h"
#include "battle/shot_list.h"
#include "fighter/chara_action_steps.h"

namespace {
const float kDefenceArc = 60;
const int32_t kEscapeChance = 20; // a roll at or below it escapes at once
const int32_t kSide270First = 60; // a roll at or below it tries the 270-degree side first
const float kSideDashShare = 0.45f;

// The stretch a dash to the side would cover: toward the target turned by the angle about the
// world up made perpendicular to that direction (the way the fighter's moves turn).
CkldVector3 SideStretch(const CComChara* f, float angle) {
    const CChara* t = f->target;
    if (!t) return CkldVector3();
    const CkldVector3 v = DirectionToward(f, t, false);
    const CkldVector3 up = CkldVector3::Make(0, 1, 0);
    CkldVector3 axis = (up - v * v.Dot(&up)).Normalized();
    if (axis.LengthSq() < 0.5f) axis = up;
    CkldMatrix turn;
    turn.SetRotationAxis(-angle, &axis);
    return v.Transformed(turn) * (f->dashSpeed * kSideDashShare);
}

bool SideClear(CComChara* f, float angle, CStage* stage) {
    const CkldVector3 stretch = SideStretch(f, angle);
    return !f->IsPathBlockedByStage(&stretch, stage);
}

// A dash to the side when MP allows, else a strafe.
void MoveAside(CComChara* f, bool side270) {
    const bool dash = f->mp >= f->mpHigh;
    if (side270)
        f->action = dash ? COM_DASH_270 : COM_STRAFE_270;
    else
        f->action = dash ? COM_DASH_90 : COM_STRAFE_90;
}

void Escape(CComChara* f, const CShot* shot) {
    f->escapeDirection = (f->position - shot->position).Normalized();
    f->action = COM_DASH_ESCAPE;
}
} // namespace

void CComChara::ComEvadeShot(CStage* stage, CShot* shot) {
    if (!shot) return;
    if (shot->param.category == SHOT_CAT_AREA) return Escape(this, shot);
    const float a = ComSignedAngleTo(&shot->position);
    if (a <= kDefenceArc && ComTryShotDefenceSkill()) return;
    const int32_t r = ComRand() % 100;
    if (shot->param.attackLevel == 0 && r <= LevelRow().guardChance) {
        action = COM_GUARD;
        StartGuard(nullptr, ComFrontFlag(), a);
        return;
    }
    if (r <= kEscapeChance) return Escape(this, shot);
    const bool right = a >= 0, left = a <= 0;
    if (r <= kSide270First) {
        if (right && SideClear(this, 270, stage))
            MoveAside(this, true);
        else if (left && SideClear(this, 90, stage))
            MoveAside(this, false);
    } else {
        if (left && SideClear(this, 90, stage))
            MoveAside(this, false);
        else if (right && SideClear(this, 270, stage))
            MoveAside(this, true);
    }
}
