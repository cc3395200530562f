// The computer opponent's small moves: closing in for a melee attack, side steps, shooting or
// getting into a place to shoot, strafing, holding its preferred distance and moving while a
// held skill charges. Each starts a fighter action at once or sets the computer's action.
#include "battle/com_chara.h"
#include "battle/shot_effects.h"

namespace {
const float kAwayDashShare = 0.45f; // of the dash speed: the stretch tested before dashing away
} // namespace

void CComChara::ComPickMeleeApproach() {
    // A character without special attacks goes straight into its combo.
    if (charaType == 4) {
        StartMeleeAttack(0, 0);
        return;
    }
    const int32_t r = ComRand() % 100;
    if (r < 41)
        action = COM_MELEE_CHARGE_A;
    else if (r > 70)
        action = COM_MELEE_CHARGE_B;
    else
        action = COM_MELEE_CHARGE_C;
    finisherHoldTime = 0;
}

void CComChara::ComStepSideways() {
    StartStep(ComRand() % 100 > 50 ? 270.0f : 90.0f);
}

void CComChara::ComShootOrAdvance(const CkldVector3* displacement, float distance, uint8_t useHigh,
                                  CStage* stage) {
    if (mp < (useHigh ? mpHigh : mpLow))
        action = COM_CHARGE_MP;
    else if (IsPathBlockedByStage(displacement, stage))
        action = COM_RISE;
    else if (distance > GetShotReach(shotType))
        action = COM_KEEP_DISTANCE;
    else
        StartShot(ComFrontFlag());
}

void CComChara::ComPickStrafe(const CkldVector3* displacement, float distance, CStage* stage) {
    if (action == COM_STRAFE_270 || action == COM_STRAFE_90 || action == COM_STRAFE_FIRE_270 ||
        action == COM_STRAFE_FIRE_90)
        return;
    const bool clear = !IsPathBlockedByStage(displacement, stage) && distance <= GetShotReach(shotType);
    const int32_t r = ComRand() % 100;
    if (((r <= 25 && level >= 1) || (r <= 35 && level >= 3)) && clear)
        action = COM_STRAFE_FIRE_270;
    else if (r <= 50)
        action = COM_STRAFE_270;
    else if (((r <= 75 && level >= 1) || (r <= 85 && level >= 3)) && clear)
        action = COM_STRAFE_FIRE_90;
    else
        action = COM_STRAFE_90;
}

uint32_t CComChara::ComKeepDistance(CStage* stage) {
    const CkldVector3 v = ComTargetDisplacement();
    const float d = v.Length();
    const float D = preferredDistance;
    if (d >= D - 1 && d <= D + 1) return 1;
    if (d > D + 1) {
        if (!IsPathBlockedByStage(&v, stage)) MoveInDirection(nullptr, 0, !keepDistance || mp >= mpHigh, 0);
        return 0;
    }
    if (mp < mpHigh) {
        MoveInDirection(nullptr, 180, 0, 0);
        return 0;
    }
    const CkldVector3 away = v.Normalized() * (-dashSpeed * kAwayDashShare);
    if (!IsPathBlockedByStage(&away, stage)) MoveInDirection(nullptr, 180, 1, 0);
    return 0;
}

void CComChara::ComShootOrSkill(const CkldVector3* displacement, float distance, uint8_t hold, CStage* stage) {
    if (IsPathBlockedByStage(displacement, stage)) {
        action = COM_RISE;
        return;
    }
    if (ComTryUseSkill(1, distance, hold, stage)) return;
    if (distance <= GetShotReach(shotType))
        StartShot(ComFrontFlag());
    else
        action = COM_KEEP_DISTANCE;
}

void CComChara::ComMoveWhileHolding() {
    const tag_KLDSKILLSLOT& m = skillTableA[skillSlot < 3 ? skillSlot : 0];
    const bool near = IsTargetNear() != 0;
    if (m.skillKind == 0) {
        MoveInDirection(nullptr, 0, !near && mp > mpLow, 0);
    } else if (!near) {
        const float d = ComTargetDisplacement().Length();
        MoveInDirection(nullptr, d <= m.comRange ? 90.0f : 0.0f, mp >= mpHigh, 0);
    } else {
        MoveInDirection(nullptr, 180, mp >= mpLow, 0);
    }
}
