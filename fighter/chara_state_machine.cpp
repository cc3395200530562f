// The action-state machine: the handler of the current state each frame, and the hand-over
// to the waiting request once a handler reports its state finished.
#include "engine/frame_timer.h"
#include "fighter/chara.h"

namespace {
// A handler returns 0 while its state goes on and nonzero once it has finished; only then does
// RunState look at the waiting request.
typedef int32_t (*StateHandler)(CChara* f, CBattleCamera* camera, CChara** fighters, uint32_t count);

int32_t Shot(CChara* f, CBattleCamera*, CChara**, uint32_t) {
    return int32_t(f->UpdateShot());
}
int32_t Step(CChara* f, CBattleCamera*, CChara**, uint32_t) {
    return int32_t(UpdateStepState(f));
}
int32_t BoostDash(CChara* f, CBattleCamera* camera, CChara**, uint32_t) {
    return int32_t(f->UpdateBoostDash(camera));
}
int32_t BanishMove(CChara* f, CBattleCamera* camera, CChara**, uint32_t) {
    return int32_t(UpdateFadeTimer(f, camera, 2.0f));
}
int32_t Burst(CChara* f, CBattleCamera*, CChara**, uint32_t) {
    return int32_t(f->MagicBurst());
}
int32_t Melee(CChara* f, CBattleCamera* camera, CChara**, uint32_t) {
    return int32_t(f->UpdateMelee(camera));
}
int32_t GuardCounter(CChara* f, CBattleCamera* camera, CChara**, uint32_t) {
    return int32_t(UpdateGuardState(f, camera));
}
int32_t Escape(CChara* f, CBattleCamera*, CChara**, uint32_t) {
    return int32_t(f->UpdateEscape());
}
int32_t Down(CChara* f, CBattleCamera* camera, CChara**, uint32_t) {
    return int32_t(UpdateDownState(f, camera));
}
// The dispatcher has already released the skill's effects and its bind partner when it returns
// nonzero, so nothing of the skill is left to clean up here.
int32_t Skill(CChara* f, CBattleCamera* camera, CChara** fighters, uint32_t count) {
    return int32_t(SkillDispatcher(f, camera, fighters, count));
}
int32_t RespawnDrop(CChara* f, CBattleCamera*, CChara**, uint32_t) {
    return int32_t(f->UpdateRespawnDrop());
}
// Never reports an end, so RunState takes no request out of this state; it has to be left by a
// change of state from elsewhere.
int32_t KnockedOut(CChara* f, CBattleCamera*, CChara**, uint32_t) {
    f->UpdateKnockoutCamera();
    return 0;
}

// Per state 0..19; states without a handler (0, 7 to 9, 16, 20 and up) do nothing.
const StateHandler kHandlers[CHARA_KNOCKED_OUT + 1] = {
    nullptr,      Shot,   Step, BoostDash, BanishMove, Burst, Melee,   nullptr, nullptr,     nullptr,
    GuardCounter, Escape, Down, Down,      Skill,      Skill, nullptr, Down,    RespawnDrop, KnockedOut,
};

// States whose end drops any waiting request.
bool DropsRequests(uint8_t s) {
    return s == CHARA_HIT_STUN || s == CHARA_BLOWN_AWAY || s == CHARA_SKILL || s == CHARA_PROTECTED_SKILL ||
           s == CHARA_DOWN || s == CHARA_RESPAWN_DROP;
}

// Effects of form 13 as it takes a finisher hold.
const uint16_t kFinisherHoldEffects[3] = {378, 376, 377};
const uint16_t kShotChainEffect = 356;

// Goes on with a chain without StartShot, which would reset shotCount and restart the first
// motion. FireShot has already counted the shot just fired, so with a limit of 3 the third shot
// ends the chain here. Too little MP ends it the same way.
void ChainShot(CChara* f) {
    const int16_t limit = f->burst ? f->shotLimitBurst : f->shotLimit;
    if (f->mp < f->shotMpCost || f->shotCount >= limit) {
        f->request = REQUEST_NONE;
        f->state = CHARA_FREE;
        return;
    }
    f->state = CHARA_SHOT;
    f->request = REQUEST_NONE;
    f->mp -= f->shotMpCost;
    if (f->formId == 12)
        f->SpawnEffect(&f->position, &f->facing, 0, kShotChainEffect, 0, 0.0f, 0, 0, EFFECT_SLOT_SKILL_FIRST,
                       1);
    // In mode 0 FireShot itself sets the follow motion after each shot, so none is chosen here.
    if (f->shotMotionMode == 0) return;
    const uint8_t* table = f->motionTable;
    uint8_t role;
    // The motions alternate: first, follow, third, follow, third and so on. A table whose third
    // entry is 0 has no such motion and goes back to the first instead.
    if (f->motion == table[MOTION_SHOT_FIRST] || f->motion == table[MOTION_SHOT_THIRD])
        role = MOTION_SHOT_FOLLOW;
    else
        role = table[MOTION_SHOT_THIRD] != 0 ? MOTION_SHOT_THIRD : MOTION_SHOT_FIRST;
    f->SetMotion(table[role], 0, 0);
}

// The request must be one of the three finisher requests, as n indexes both the motion roles and
// the effect table. It is read before being cleared at the end.
void StartFinisherHold(CChara* f, uint8_t finished) {
    const uint8_t n = uint8_t(f->request - REQUEST_FINISHER_61);
    const bool fromCounter = f->request == REQUEST_FINISHER_61 && finished == CHARA_GUARD_COUNTER;
    if (finished == CHARA_STEP || fromCounter) {
        // After a step or a guard counter the running motion is kept, so the hold is counted from
        // its present time: 0.5 s in gives 0.9. RunState zeroes the field before this call, not
        // after it.
        f->finisherHoldTime = f->motionTime + 0.4f;
    } else {
        f->finisherHoldTime = 0.4f;
        f->SetMotion(f->motionTable[MOTION_FINISHER_61 + n], 0, 0);
    }
    if (f->formId == 13)
        f->SpawnEffect(&f->position, &f->facing, 1, kFinisherHoldEffects[n], 0, 0.0f, 0, 0, EFFECT_SLOT_NONE,
                       1);
    // A finisher out of a guard counter goes straight on as melee. The hold state has no handler
    // in the table, so RunState leaves it alone.
    f->state = fromCounter ? CHARA_MELEE : CHARA_FINISHER_HOLD;
    f->request = REQUEST_NONE;
}

// Turns the waiting request into the next state. A repeated shot or melee continues its chain, a
// finisher goes into its hold, and the rest go through the normal start functions.
void TakeRequest(CChara* f, CBattleCamera* camera, uint8_t finished) {
    const bool nearTarget = f->target.Get() && f->target.Get() == f->nearTarget.Get();
    switch (f->request) {
    case REQUEST_NONE:
        f->state = CHARA_FREE;
        return;
    case REQUEST_SHOT:
        if (finished == CHARA_SHOT) return ChainShot(f);
        break;
    case REQUEST_MELEE:
        // Slots above 10 don't chain; their melee request falls through to a fresh attack below.
        if (finished == CHARA_MELEE && f->meleeSlot <= 10) {
            const uint8_t length = f->burst ? f->comboLengthBurst : f->comboLength;
            if (f->comboIndex < length) return f->ChainComboHit();
            f->request = REQUEST_NONE;
            f->state = CHARA_FREE;
            return;
        }
        break;
    case REQUEST_FINISHER_61:
    case REQUEST_FINISHER_62:
    case REQUEST_FINISHER_63:
        return StartFinisherHold(f, finished);
    case REQUEST_STEP:
    case REQUEST_BOOST_DASH:
    case REQUEST_BANISH_MOVE:
        break;
    default:
        return; // an unknown request leaves the finished state to run again
    }
    // The start functions: a refusal leaves the fighter free, a start sets its own state.
    const uint8_t request = f->request;
    // Cleared before the start call, because a successful start writes its own state and clearing
    // afterwards would wipe it. The request is copied first for the same reason.
    f->state = CHARA_FREE;
    f->request = REQUEST_NONE;
    switch (request) {
    case REQUEST_SHOT:
        f->StartShot(0);
        break;
    case REQUEST_STEP:
        if (nearTarget) f->StartStep(f->requestAngle);
        break;
    case REQUEST_BOOST_DASH:
        f->StartBoostDash(camera, f->stepAngle);
        break;
    case REQUEST_BANISH_MOVE:
        // A banish move cannot follow itself directly; the request is dropped and the fighter is
        // left free.
        if (nearTarget && finished != CHARA_BANISH_MOVE) f->StartBanishMove(f->stepAngle);
        break;
    case REQUEST_MELEE:
        f->StartMeleeAttack(0, 0);
        break;
    default:
        break;
    }
}
} // namespace

int32_t CChara::RunState(CBattleCamera* camera, CChara** fighters, uint32_t count) {
    // Kept from before the handler runs, since the handler may change the state while the
    // hand-over depends on which one has finished.
    const uint8_t finished = state;
    const StateHandler handler = finished <= CHARA_KNOCKED_OUT ? kHandlers[finished] : nullptr;
    if (!handler) return 0;
    const int32_t result = handler(this, camera, fighters, count);
    if (result == 0) return 0;
    // A charged shot reads these locks when it fires, so they are dropped only once a state has
    // finished.
    for (CCharaLink& t : extraTargets)
        t = nullptr;
    finisherHoldTime = 0;
    if (DropsRequests(finished)) {
        expression[0] = expression[2] = 0;
        request = REQUEST_NONE;
        state = CHARA_FREE;
        return result;
    }
    // With a skill charge still held, the request is discarded so that no other action starts from
    // it.
    if (skillStateFlag) {
        request = REQUEST_NONE;
        state = CHARA_FREE;
        return result;
    }
    TakeRequest(this, camera, finished);
    return result;
}

uint32_t CChara::UpdateEscape() {
    if (!IsMotionFinished()) return 0;
    // The timer runs only once the motion is over, adding a pause of 0.05 s before the escape ends
    // and grants 0.7 s of invincibility.
    stateTimer += GetFrameSeconds();
    if (stateTimer < 0.05f) return 0;
    invincibleTime = 0.7f;
    return 1;
}

uint32_t CChara::UpdateRespawnDrop() {
    SetMotion(motionTable[MOTION_RESPAWN_DROP], 0, 0);
    const float length = GetMotionLength();
    // Without a model nothing falls; a motion of no length falls at full speed.
    const float ramp = !GetModel() ? 0.0f : length > 0 ? motionTime / length : 1.0f;
    // The fall speeds up with the motion: 0.5 s into a 2 s motion it has a quarter of its full
    // speed. This only gathers displacement, so the height tested next does not yet include this
    // frame's fall.
    displacement.y -= moveSpeed * (burst ? 1.8f : 1.0f) * ramp * GetFrameSeconds();
    return position.y <= 0 ? 1 : 0;
}

void CChara::UpdateKnockoutCamera() {
    if (phaseTimer >= 1.0f) return;
    // Moves in from 12 to 9 over the first 0.3 s (11 at 0.1 s), then holds until phaseTimer
    // reaches 1 and the camera is no longer set.
    const float distance = phaseTimer < 0.3f ? 12.0f - 10.0f * phaseTimer : 9.0f;
    const CkldVector3 lookAt = CkldVector3::Make(0, 5, 0);
    SetSkillCamera(distance, 0, 180, &lookAt, 0, nullptr);
    phaseTimer += GetFrameSeconds();
}
