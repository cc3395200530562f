// Free movement from the pad (walking and dash runs relative to the camera, rising and
// descending) and the pad's part in the skills it steers.
#include "engine/frame_timer.h"
#include "fighter/player_chara.h"
#include "fighter/player_pad.h"

namespace {
// Turns held buttons and the stick direction into displacement, facing and motion changes for one
// frame. ReadMoveCommand tries the dash run first, then the run's stop, climbing, level movement
// and the neutral pose, with one blocked flag carrying earlier decisions to later steps. The skill
// functions act only in certain skills and phases, and one of them reuses ReadMoveCommand.
enum : uint8_t {
    ROLE_RISE = 5,
    ROLE_DESCEND = 6,
    ROLE_RUN = 7,
    ROLE_RUN_STOP = 8,
    ROLE_NORMAL_ATTACK = 50,
};
const float kSteerRate = 30.0f; // degrees per second

bool MotionIs(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}

// Scales with how far the current motion has played, so a climb starts slowly: at moveSpeed 10, a
// 1/60 s frame and a half-played motion it gives 0.15, or 0.27 during a burst.
float ClimbStep(CChara* f) {
    return GetFrameSeconds() * f->moveSpeed * 1.8f * HoldRate(f) * MotionRatio(f);
}
} // namespace

void CPlayerChara::ReadMoveCommand(CPlayerInput* input, CBattleCamera* camera) {
    if (!input) return;
    const CPad pad{input};
    const bool near = IsTargetNear();
    const bool attacking = MotionIs(this, ROLE_NORMAL_ATTACK) && moveShotEnabled;
    bool blocked = attacking && !near;
    // The 0.15 s hold keeps a short tap from starting a run. Near a target there is no run, as the
    // dash button starts steps there.
    if (pad.Held(PAD_DASH) && pad.HoldTime(PAD_DASH) >= 0.15f && mp > 1 && pad.HasDirection() && !blocked &&
        !near) {
        if (pad.Held(PAD_RISE))
            displacement.y += ClimbStep(this);
        else if (pad.Held(PAD_DESCEND))
            displacement.y -= ClimbStep(this);
        MoveInDirection(camera, pad.Direction(), 1, 0);
        return;
    }
    // Getting here means the run's conditions failed this frame, so its stop motion starts and
    // holds off climbing and the neutral pose until it finishes.
    if (MotionIs(this, ROLE_RUN)) {
        SetMotion(motionTable[ROLE_RUN_STOP], 0, 0);
        blocked = true;
    }
    if (MotionIs(this, ROLE_RUN_STOP) && !IsMotionFinished()) blocked = true;
    // Rising wins when both buttons are held. Setting blocked afterwards keeps the neutral pose
    // from replacing the climb motion.
    if (pad.Held(PAD_RISE) && !blocked) {
        SetMotion(motionTable[ROLE_RISE], 0, 0);
        displacement.y += ClimbStep(this);
        blocked = true;
    } else if (pad.Held(PAD_DESCEND) && !blocked) {
        SetMotion(motionTable[ROLE_DESCEND], 0, 0);
        displacement.y -= ClimbStep(this);
        blocked = true;
    }
    if (pad.HasDirection()) {
        MoveInDirection(camera, pad.Direction(), 0, blocked ? 1 : 0);
        return;
    }
    // Without a direction the moving attack ends even when blocked is set, and the state is freed
    // along with the motion.
    if (MotionIs(this, ROLE_NORMAL_ATTACK) && moveShotEnabled) {
        if (state == CHARA_NORMAL_ATTACK) state = CHARA_FREE;
        SetMotion(motionTable[MOTION_NEUTRAL], 0, 0);
    } else if (!blocked) {
        SetMotion(motionTable[MOTION_NEUTRAL], 0, 0);
    }
}

void CPlayerChara::ReadSkillStateCommands(CPlayerInput* input, CBattleCamera* camera, CChara** fighters,
                                          uint8_t count) {
    if (!input) return;
    const CPad pad{input};
    switch (skillId) {
    case 1:
    case 16:
    case 36:
    case 52:
    case 64:
        // Steering needs a shot in the first slot; at 30 degrees per second a 1/60 s frame turns
        // the fighter by 0.5 degrees, and left wins over right.
        if (!shots[0]) break;
        if (pad.Held(PAD_LEFT))
            facing.y -= kSteerRate * GetFrameSeconds();
        else if (pad.Held(PAD_RIGHT))
            facing.y += kSteerRate * GetFrameSeconds();
        break;
    case 40:
        if (skillPhase != 2 || !shots[0]) break;
        ReadMoveCommand(input, camera);
        // The final 1 forces the call, since SelectTarget otherwise returns early for a fighter
        // busy with a skill.
        SelectTarget(input, camera, fighters, count, 1);
        break;
    case 54:
        if (skillPhase != 1) break;
        SelectTarget(input, camera, fighters, count, 1);
        // From phase 1, shot with the modifier held leads to phase 2 with 0.6 s on the timer;
        // letting go of the modifier skips to phase 3.
        if (pad.Held(PAD_SKILL) && pad.Pressed(PAD_SHOT)) {
            skillPhase += 1;
            phaseTimer = 0.6f;
        } else if (!pad.Held(PAD_SKILL)) {
            skillPhase += 2;
        }
        break;
    default:
        break;
    }
}

void CPlayerChara::SteerPadSkill(CPlayerInput* input) {
    if (!input) return;
    const CPad pad{input};
    // Only these two skill and phase pairs react. The guard press clears the timer but leaves
    // skillPhase alone.
    if (!((skillId == 2 && skillPhase == 2) || (skillId == 37 && skillPhase == 3))) return;
    if (pad.Held(PAD_SKILL) && pad.Pressed(PAD_GUARD)) phaseTimer = 0;
}
