// The banish move: the fighter fades out, reappears beside its target at the angle it was
// given and fades back in.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

namespace {
// Runs the move as two phases told apart by the sign of dashAngle. StartBanishMove takes the MP
// and stores the angle; UpdateFadeTimer then lowers alpha, calls BanishMoveTo when it reaches zero
// and sets the angle to -1, after which it raises alpha and returns 1 once that is full.
const float kBanishCost = 10;
const uint16_t kBanishEffect = 6;
const uint8_t kArrivalVoice = 12;
const float kFadeOut = 8, kFadeIn = 10;

// Fades back in; 1 once fully shown.
uint32_t FadeIn(CChara* f, float rate) {
    f->alpha += rate * GetFrameSeconds();
    if (f->alpha < 1) return 0;
    f->alpha = 1;
    return 1;
}
} // namespace

uint32_t CChara::StartBanishMove(float angle) {
    if ((actionLocks & LOCK_BANISH_MOVE) || mp < kBanishCost || !target) return 0;
    mp -= kBanishCost;
    dashAngle = angle;
    SetMotion(motionTable[MOTION_BANISH], 0, 0);
    state = CHARA_BANISH_MOVE;
    request = REQUEST_NONE;
    SpawnEffect(&position, &facing, 1, kBanishEffect, 0, 0.0f, 0, 0, EFFECT_SLOT_NONE, 1);
    return 1;
}

uint32_t UpdateFadeTimer(CChara* f, CBattleCamera* camera, float gap) {
    CChara* t = f->target;
    // With the target gone, the fighter fades back in where it stands.
    if (!t) return FadeIn(f, kFadeOut);
    // The starting angle must therefore be 0 or more, or the move itself is skipped.
    if (f->dashAngle < 0) return FadeIn(f, kFadeIn);
    f->alpha -= kFadeOut * GetFrameSeconds();
    if (f->alpha <= 0) {
        f->alpha = 0;
        f->BanishMoveTo(t, gap);
        if (camera) f->SnapBattleCamera(camera, GetBattleStage());
        // Only after BanishMoveTo, which still reads the angle.
        f->dashAngle = -1;
        f->PlayVoice(kArrivalVoice);
    }
    return 0;
}

void CChara::BanishMoveTo(CChara* other, float gap) {
    if (!other) return;
    // Radii of 1 and 1 with a gap of 2 put the centres 4 apart.
    position = other->position + TurnedByYaw(CkldVector3::Make(0, 0, other->radius + radius + gap),
                                             dashAngle + other->facing.y);
    const CkldVector3 toOther = other->position - position;
    TurnYawToward(&toOther, 0);
    SpawnEffect(&position, &facing, 1, kBanishEffect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
}
