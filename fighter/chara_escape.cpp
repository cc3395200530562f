// The escape from hit stun: it spends the escape gauge, MP and part of the burst gauge, ends
// whatever held the fighter and bursts free with a shot of its own.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/chara_gauge_steps.h"

namespace {
const float kEscapeMp = 15;
const uint8_t kHeavyEscapeShot = 143, kLightEscapeShot = 142;
const uint8_t MOTION_ESCAPE = 19;
} // namespace

uint32_t CChara::StartEscape() {
    if (mp < kEscapeMp || escapeGauge < 1.0f || (actionLocks & LOCK_ESCAPE) || ruleBytes[1] == 0 ||
        (ruleBytes[1] == 2 && state == CHARA_HIT_STUN) || !CanStartEscape())
        return 0;
    // 55 burst points at full HP, down to 25 at none.
    const float cost = 55 - 30 * (1 - HpShare(this));
    if (burstGauge < cost) return 0;
    const bool heavy = state == CHARA_HIT_STUN || reactionCountTime > 0;
    burstGauge -= cost;
    escapeFillTime = heavy ? 25.0f : 12.5f;
    mp -= kEscapeMp;
    EndSkill(this);
    ReleaseBind();
    stateTimer = 0;
    escapeGauge = 0;
    state = CHARA_ESCAPE;
    request = REQUEST_NONE;
    SetMotion(motionTable[MOTION_ESCAPE], 0, 0);
    CreateShot(&position, nullptr, 0, heavy ? kHeavyEscapeShot : kLightEscapeShot, this, target, 0xFFFF);
    return 1;
}
