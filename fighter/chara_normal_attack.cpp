// The normal attack: one shot fired from a walking motion at a distant target, the fighter
// free again once it has left; the status update fires it and runs its cooldown.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

namespace {
const uint8_t MOTION_NORMAL_ATTACK = 50;
const uint16_t kShotSound = 24;
const uint8_t kShotVoice = 22;

int16_t ShotLimit(const CChara* f) {
    return f->burst ? f->shotLimitBurst : f->shotLimit;
}
} // namespace

uint32_t CChara::StartNormalAttack() {
    if (mp < shotMpCost || (actionLocks & LOCK_SHOT) || IsTargetNear()) return 0;
    if (motion == motionTable[MOTION_NORMAL_ATTACK]) {
        // An attack under way takes the next shot while the chain allows one.
        if (shotCount >= ShotLimit(this)) return 0;
        state = CHARA_NORMAL_ATTACK;
        return 1;
    }
    shotCooldown = 0;
    stateTimer = 0;
    request = REQUEST_NONE;
    shotCount = 0;
    SetMotion(motionTable[MOTION_NORMAL_ATTACK], 0, 0);
    state = CHARA_NORMAL_ATTACK;
    return 1;
}

void CChara::UpdateNormalAttack() {
    if (motion != motionTable[MOTION_NORMAL_ATTACK] || !moveShotEnabled || IsTargetNear()) return;
    if (IsMotionFinished() && shotCooldown <= 0) {
        PayMp(this, shotMpCost);
        if (shotCount == 0) PlayVoice(kShotVoice);
        ++shotCount;
        shotCooldown = shotInterval * (shotCount >= ShotLimit(this) ? 4.0f : 1.0f);
        const CkldVector3 d = ScatterDirection(YawForward(facing.y + aimBoneAngle));
        PlaySound(kShotSound, MuzzlePoint(this, 0), 0, 0);
        CreateShot(MuzzlePoint(this, 0), &d, 0, shotType, this, target, 0xFFFF);
        if (state == CHARA_NORMAL_ATTACK) state = CHARA_FREE;
        return;
    }
    if (shotCooldown > 0) {
        shotCooldown -= GetFrameSeconds() * (burst ? 1.8f : 1.0f);
        if (shotCooldown <= 0 && state != CHARA_NORMAL_ATTACK) {
            // Back to walking, without replaying the walk's start.
            SetMotion(motionTable[MOTION_WALK_FRONT], 0, 0);
            motionTime = GetMotionLength();
        }
    }
}
