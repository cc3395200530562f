// One frame of a player's fighter: the pad read while the fighter is busy (requests for the
// state machine, breaking a blow, the boost dash's end and attack, the steered skills, the
// melee teleport), then the direct starts while it is free, the remote weapons, the gauges,
// the lock-on target and the aim.
#include "engine/frame_timer.h"
#include "fighter/player_chara.h"
#include "fighter/player_pad.h"

#include <cmath>

namespace {
// Whether F1 was down at the last update of a training fighter (one for every player).
uint8_t F1WasDown = 0;

const uint8_t kFixedMeleeSlot = 15;
const uint8_t kTeleportEffect = 6;

bool MotionIs(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}

// In hit stun: a double tap of the dash button asks for a boost dash; another press near the
// end of the stun brakes a blow.
void ReadHitStun(CChara* f, const CPad& pad) {
    if (f->reactionType >= 10) return;
    if (pad.DoubleTap(PAD_DASH) && f->mp >= f->GetBoostDashCost()) {
        f->request = REQUEST_BOOST_DASH;
        f->stepAngle = pad.Direction();
    } else if (pad.Pressed(PAD_DASH) && f->stateTimer <= 0.1f) {
        if ((f->reactionType == 8 || f->reactionType == 9) && f->blowSpeed >= 150) f->blowSpeed = 150;
        if (f->reactionType == 7 && f->blowSpeed >= 8) f->blowSpeed = 8;
    }
}

void ReadBoostDash(CChara* f, const CPad& pad, CBattleCamera* camera) {
    const bool dashHeld = pad.Held(PAD_DASH), attack = MotionIs(f, 64);
    if (!dashHeld && f->stateTimer >= 0.5f && !attack) {
        f->SetMotion(f->motionTable[MOTION_BOOST_DASH_END], 1, 0);
    } else if (!dashHeld && f->stateTimer < 0.1f && !attack) {
        f->dashPhase = 1;
    } else if (pad.Pressed(PAD_MELEE) && f->dashAngle < 0 && f->target && MotionIs(f, 9)) {
        if (!(f->actionLocks & LOCK_SPECIAL_MELEE)) f->SetMotion(f->motionTable[64], 1, 0);
    } else if (pad.DoubleTap(PAD_UP) || pad.DoubleTap(PAD_DOWN) || pad.DoubleTap(PAD_LEFT) ||
               pad.DoubleTap(PAD_RIGHT)) {
        f->StartBoostDash(camera, pad.Direction());
    }
}

// The fixed melee attack teleports behind or before a near target on the guard button.
void ReadFixedMelee(CChara* f, const CPad& pad) {
    float angle;
    if (f->meleeSlot != kFixedMeleeSlot || !pad.Pressed(PAD_GUARD) || !f->IsTargetNear() ||
        !(f->motionTime < 0.4f) || !(f->mp > 10) || !TeleportSide(f, pad, &angle))
        return;
    f->dashAngle = angle;
    f->SpawnEffect(&f->position, &f->facing, 1, kTeleportEffect, 0, 0.0f, 0, 0, EFFECT_SLOT_NONE, 1);
}

// The first button that asks for something decides, even when what it asks for cannot be.
void ReadRequests(CChara* f, const CPad& pad) {
    float angle;
    if (pad.Pressed(PAD_DASH)) {
        if (f->IsTargetNear() && IsNearAxisAngle(pad.Direction())) {
            f->request = REQUEST_STEP;
            f->requestAngle = pad.Direction();
        }
    } else if (pad.Released(PAD_SHOT) && f->state != CHARA_MELEE && f->state != CHARA_GUARD_COUNTER) {
        f->request = REQUEST_SHOT;
        f->shotHoldTime = 0;
    } else if (pad.Pressed(PAD_GUARD)) {
        if (f->IsTargetNear() && TeleportSide(f, pad, &angle)) {
            f->request = REQUEST_BANISH_MOVE;
            f->stepAngle = angle;
        }
    } else if (pad.Pressed(PAD_MELEE)) {
        f->request = REQUEST_MELEE;
    }
}

// A melee request kept from an earlier frame becomes a finisher while the melee button stays
// held at the end of a combo or in a step.
void ReadFinisher(CChara* f, const CPad& pad) {
    const uint8_t length = f->burst ? f->comboLengthBurst : f->comboLength;
    const bool comboDone = f->state == CHARA_MELEE && f->comboIndex >= length;
    if (!(comboDone || f->state == CHARA_STEP) || f->charaType > 1) return;
    if (!pad.Held(PAD_MELEE) || pad.HoldTime(PAD_MELEE) < 0.17f) return;
    uint8_t role = MOTION_FINISHER_61;
    f->request = REQUEST_FINISHER_61;
    if (pad.Held(PAD_UP)) {
        f->request = REQUEST_FINISHER_62;
        role = MOTION_FINISHER_62;
    } else if (pad.Held(PAD_DOWN)) {
        f->request = REQUEST_FINISHER_63;
        role = MOTION_FINISHER_63;
    }
    if (f->state == CHARA_STEP) f->SetMotion(f->motionTable[role], 0, 0);
}
} // namespace

bool TeleportSide(const CChara* f, const CPad& pad, float* angle) {
    const bool byButtons = f->ruleBytes[3] == 0;
    if (pad.JustPressed(byButtons ? PAD_RISE : PAD_UP)) {
        *angle = 180.0f;
        return true;
    }
    if (pad.JustPressed(byButtons ? PAD_DESCEND : PAD_DOWN)) {
        *angle = 0.0f;
        return true;
    }
    return false;
}

float HoldRate(const CChara* f) {
    return f->burst ? 1.8f : 1.0f;
}

float MotionRatio(CChara* f) {
    const float length = f->GetMotionLength();
    return length > 0 ? f->motionTime / length : 1.0f;
}

void TurnToTargetLevel(CChara* f) {
    CChara* t = f->target;
    if (!t) return;
    CkldVector3 to, from;
    t->GetBodyCentre(&to);
    f->GetBodyCentre(&from);
    CkldVector3 d = to - from;
    d.y = 0;
    d = d.Normalized();
    f->TurnYawToward(&d, 500.0f);
}

void CPlayerChara::Update(CPlayerInput* input, CBattleCamera* camera, CChara** fighters, uint8_t count) {
    if (!input) input = GetPlayerInput(padIndex);
    // No record for this pad: the fighter stands still.
    if (!input) return;
    if (hitStopTime > 0) {
        hitStopTime -= GetFrameSeconds();
        return;
    }
    if (training) {
        const uint8_t down = IsKeyDown(DIK_F1) ? 1 : 0;
        if (down && !F1WasDown) hudToggle = hudToggle ? 0 : 1;
        F1WasDown = down;
    }
    ReadPlayerCommand(input, camera, fighters, count);
    if (IsIdle() && !HandleSkillButtons(input, camera)) ReadMoveCommand(input, camera);
    ReadTriggerCommands(input);
    UpdateStatus();
    SelectTarget(input, camera, fighters, count, 0);
    FindNearTarget(fighters, count);
    UpdateAnimRate();
    UpdateAimVector();
    UpdateAimBoneAngle();
}

void CPlayerChara::ReadPlayerCommand(CPlayerInput* input, CBattleCamera* camera, CChara** fighters,
                                     uint8_t count) {
    if (!input || !IsBusy()) return;
    const CPad pad{input};
    const uint8_t earlierRequest = request;
    switch (state) {
    case CHARA_BLOWN_AWAY:
        if (pad.AnyPressed()) stateTimer -= 3.0f;
        break;
    case CHARA_HIT_STUN:
        ReadHitStun(this, pad);
        break;
    case CHARA_BOOST_DASH:
        ReadBoostDash(this, pad, camera);
        break;
    case CHARA_SKILL:
        if (IsPadSteeredSkill()) SteerPadSkill(input);
        ReadSkillStateCommands(input, camera, fighters, count);
        break;
    case CHARA_MELEE:
        ReadFixedMelee(this, pad);
        break;
    default:
        break;
    }
    if (request == REQUEST_NONE) ReadRequests(this, pad);
    if (earlierRequest == REQUEST_MELEE && request == REQUEST_MELEE) ReadFinisher(this, pad);
    if (pad.Held(PAD_GUARD) && pad.Pressed(PAD_DASH)) StartEscape();
    RunState(camera, fighters, count);
}
