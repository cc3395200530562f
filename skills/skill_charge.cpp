/*
 * Grows the fighter's skill charge frame by frame, tells whether a letting go came at a full
 * charge, and joins both in ChargeGate, where the charge step runs before the release test.
 */
#include "skills/skill_charge.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "skills/skill_effects.h"
#include "skills/skill_steps.h"

#include <cmath>

float ChargeRate(const CChara* f) {
    if (f->skillSlot >= 3) return 0;
    const float rate = f->skillTableA[f->skillSlot].chargeRate;
    // An infinite, NaN or negative rate counts as 0, so the meter can neither jump nor shrink.
    return std::isfinite(rate) && rate > 0 ? rate : 0;
}

bool ChargeStep(CChara* f) {
    if (!f->skillStateFlag || !(f->skillMeter < 1)) return false;
    f->skillMeter += GetFrameSeconds() * ChargeRate(f);
    if (f->skillMeter < 1) return false;
    // Cuts off the overshoot: 0.99 plus 0.03 is stored as 1.
    f->skillMeter = 1;
    FullChargeFlash(f);
    return true;
}

bool IsFullyCharged(const CChara* f) {
    return f->skillMeter >= 1;
}

SkillRelease ReleaseTest(CChara* f) {
    if (f->state != CHARA_SKILL) return RELEASE_HELD;
    if (IsFullyCharged(f)) return RELEASE_FULL;
    f->StopVoice();
    return RELEASE_SHORT;
}

SkillRelease ChargeGate(CChara* f, uint8_t holdVoice, uint8_t releaseVoice, uint16_t pulseEffect) {
    const bool pulse = Pulse(f->effectTimer, 0.15f);
    ChargeStep(f);
    if (pulse) FreeEffect(f, pulseEffect, FollowBodySphere(f));
    const SkillRelease r = ReleaseTest(f);
    if (r == RELEASE_HELD && f->skillCounter == 0) {
        f->PlayVoice(holdVoice);
        f->skillCounter = 1;
    }
    if (r == RELEASE_FULL) f->PlayVoice(releaseVoice);
    return r;
}
