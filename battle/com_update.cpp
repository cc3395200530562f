// The computer opponent's frame, in place of a player's pad control: target upkeep, a decision
// when the think timer has run out, otherwise the current action (or the fighter's running
// state), then the held shots and the fighter's status, animation and aim.
#include "battle/com_chara.h"
#include "engine/frame_timer.h"

namespace {
const float kRetargetInterval = 2.0f;
// Written into the think timer before a decision: a decision that sets a time of its own (the
// next decision at once, or soon after a state has ended) keeps it, any other gets the level's
// interval.
const float kNoThinkTime = -1.0f;
} // namespace

void CComChara::Update(CChara** fighters, uint8_t count, CStage* stage) {
    if (count == 0 || !fighters) return;
    const float s = GetFrameSeconds();
    if (hitStopTime > 0) {
        hitStopTime -= s;
        return;
    }
    if (retargetTimer <= 0 || !target) {
        if (!IsBusy()) {
            ComChooseTarget(fighters, count, stage);
            retargetTimer = kRetargetInterval;
        } else {
            FindNearTarget(fighters, count);
        }
    } else {
        retargetTimer -= s;
        FindNearTarget(fighters, count);
    }
    if (!target) {
        target = fighters[ComRand() % count];
        return;
    }
    if (thinkTimer <= 0) {
        thinkTimer = kNoThinkTime;
        if (IsBusy())
            ComReactInState(stage, fighters, count);
        else
            ComRunBehaviour(stage);
        if (thinkTimer < 0) thinkTimer = IsBusy() ? LevelRow().busyInterval : LevelRow().freeInterval;
    } else {
        if (IsBusy()) {
            if (state == CHARA_BLOWN_AWAY) stateTimer -= s * LevelRow().recoveryFactor;
            ComSteerSkill(fighters, count, stage);
            if (RunState(nullptr, fighters, count) && state == CHARA_FREE) {
                thinkTimer = 0;
                SetMotion(motionTable[MOTION_NEUTRAL], 0, 0);
            }
        } else {
            ComRunAction(stage);
        }
        thinkTimer -= s;
    }
    ComReleaseHeldShots(fighters, count);
    UpdateStatus();
    UpdateAnimRate();
    UpdateAimVector();
    UpdateAimBoneAngle();
}
