// The gauge and timer steps of the status update that the gauge update shares.
#include "fighter/chara_gauge_steps.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

#include <cmath>
#include <cstring>

namespace {
// Gauge values that count as full. The burst and MP steps below write them directly, so a held
// gauge sits exactly at 100.
const float kFullMp = 100, kFullBurst = 100;
const uint16_t kForm18Aura = 281, kBurstAura = 0;
const uint16_t kPowerAuras[3] = {389, 390, 391};
const float kForm18Period = 0.25f, kBurstAuraPeriod = 0.12f, kPowerAuraPeriod = 0.25f;
const float kAuraMinAlpha = 0.2f;
// At this many HP or fewer, PayHp asks for no damage, so the auras stop costing a weakened fighter
// anything.
const float kLowestHpCost = 3;

// States from 20 up count as free as well as CHARA_FREE. RunPowerLevel lets an expired level end
// only in these.
bool Free(const CChara* f) {
    return f->state == CHARA_FREE || f->state >= 20;
}

// A period timer: true (and back to 0) once it has run its period while the fighter shows.
bool AuraDue(CChara* f, float* timer, float period) {
    *timer += GetFrameSeconds();
    // While the fighter is too faint the timer keeps growing, so the aura comes on the first frame
    // it shows again.
    if (*timer < period || !(f->alpha > kAuraMinAlpha)) return false;
    *timer = 0;
    // The overshoot is dropped, which rounds a period up to whole frames: 0.12 s at 30 frames per
    // second comes every 4 frames, about 0.133 s.
    return true;
}

void PayHp(CChara* f, int16_t amount) {
    if (f->hp > kLowestHpCost) f->ApplyDamage(amount, 0, nullptr, 0);
}
} // namespace

float HpShare(const CChara* f) {
    return f->maxHp > 0 ? f->hp / float(f->maxHp) : 0.0f;
}

bool RunVoiceTimers(CChara* f) {
    const float dt = GetFrameSeconds();
    // The cast wraps the counter past 65535. It advances before the hit stop is tested, so HUD
    // blinking timed by it goes on during a hit stop.
    f->msCounter = uint16_t(f->msCounter + GetFrameMs());
    if (f->hitStopTime > 0) {
        // The frame that uses up the hit stop still answers false; the other timers resume on the
        // next one.
        f->hitStopTime -= dt;
        return false;
    }
    if (f->chatTime > 0) f->chatTime -= dt;
    f->expressionTime += dt;
    if (f->voicePriority > 0) f->voicePriority -= dt;
    // Tested after the countdown, so the face clears in the very frame the voice runs out. A
    // knocked-out fighter keeps its last face and voice.
    if (f->voicePriority <= 0 && f->state != CHARA_KNOCKED_OUT) {
        f->expressionTime = 0;
        f->voiceSoundId = CHARA_NO_SOUND;
        f->voiceCopy = CHARA_NO_COPY;
        memset(f->expression, 0, sizeof f->expression);
    }
    return true;
}

void FillSkillGauges(CChara* f) {
    if (f->state == CHARA_SKILL) return;
    // With a burst factor of 1, a rate of 0.1 fills a gauge in 10 s.
    const float step = BurstFactor(f) * GetFrameSeconds();
    for (int s = 0; s < 3; ++s) {
        if (s == 0 && !f->AreBitsIdle(0)) continue;
        f->skillGauges[s] += f->skillGaugeRates[s] * step;
        if (f->skillGauges[s] > 1.0f) f->skillGauges[s] = 1.0f;
    }
}

void RegenerateMp(CChara* f, float powerShare) {
    // With powerShare 0.5, power level 2 and 20 MP, m is 4 * (1 + 0.5 * 2) = 8, times
    // mpRegenFactor per second.
    float m = f->mp <= 30 ? 4.0f : 1.0f;
    if (f->powerLevel > 0) m *= 1 + powerShare * f->powerLevel;
    f->mp += f->mpRegenFactor * m * GetFrameSeconds();
    if (f->mp > kFullMp) f->mp = kFullMp;
}

void CountDownCombo(CChara* f, bool statistics) {
    if (f->hitCount == 0) return;
    f->hitCountTime -= GetFrameSeconds();
    // During a protected skill the time runs on below zero but the combo stays open; it closes on
    // the first frame after that state.
    if (f->hitCountTime > 0 || f->state == CHARA_PROTECTED_SKILL) return;
    f->hitCount = 0;
    if (!statistics) return;
    uint32_t* c = f->stats.counters;
    // The best value must be taken before the running damage is cleared for the next combo.
    if (c[STAT_COMBO_DAMAGE] > c[STAT_BEST_COMBO_DAMAGE]) c[STAT_BEST_COMBO_DAMAGE] = c[STAT_COMBO_DAMAGE];
    c[STAT_COMBO_DAMAGE] = 0;
}

void RunForm18(CChara* f, bool hpCost) {
    f->burst = 1;
    f->burstGauge = kFullBurst;
    f->mp = kFullMp;
    // The refills above happen each frame; this return holds back just the aura and its HP cost.
    if (!AuraDue(f, &f->auraTimer, kForm18Period)) return;
    f->SpawnEffect(&f->position, nullptr, 1, kForm18Aura, 0, 0.0f, 0, ATTACH_NONE, EFFECT_SLOT_NONE, 0);
    if (hpCost) PayHp(f, 1);
}

void DrainBurst(CChara* f, bool aura) {
    // Without aura the timer is not advanced either, since the test stops at the flag.
    if (aura && AuraDue(f, &f->auraTimer, kBurstAuraPeriod))
        f->SpawnEffect(&f->position, &f->facing, 1, kBurstAura, 0, 0.0f, 0, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
    // A full gauge lasts 10 s at full HP (10 per second), 12.5 s at half and nearly 16.7 s close
    // to zero.
    f->burstGauge -= GetFrameSeconds() * (6 + 4 * HpShare(f));
    if (f->burstGauge <= 0) {
        f->burstGauge = 0;
        f->burst = 0;
    }
    f->mp = kFullMp;
}

void ApplyGaugeRules(CChara* f) {
    // A factor below -0.1 holds the burst itself on; from -0.1 to 0 only the gauge is kept full
    // and the fighter still has to start the burst.
    if (f->burstGainFactor < -0.1f) {
        f->burstGauge = kFullBurst;
        f->burst = 1;
    }
    if (f->burstGainFactor <= 0) f->burstGauge = kFullBurst;
    if (f->mpRegenFactor == 0) f->mp = kFullMp;
}

void RunPowerLevel(CChara* f, bool hpCost) {
    if (f->powerLevel == 0) return;
    f->powerTime -= GetFrameSeconds();
    // Being down ends the level at once. Expired time waits for a free state, so an action under
    // way finishes with its level.
    if (f->state == CHARA_DOWN || (f->powerTime <= 0 && Free(f))) {
        f->powerLevel = 0;
        return;
    }
    if (!AuraDue(f, &f->powerAuraTimer, kPowerAuraPeriod)) return;
    // Levels above 3 use the third aura. Zero has returned already, so the index level - 1 stays
    // within 0 to 2.
    const uint8_t level = f->powerLevel < 3 ? f->powerLevel : 3;
    f->SpawnEffect(&f->position, &f->facing, 1, kPowerAuras[level - 1], 0, 0.0f, 0, ATTACH_NONE,
                   EFFECT_SLOT_NONE, 0);
    if (hpCost) PayHp(f, level == 3 ? 2 : 1);
}

void LowerShownHp(CChara* f, bool trainingRegen) {
    // A sixth of the HP bar each 2.5 s (never still, however small the HP).
    const float sixth = std::trunc(f->maxHp / 6.0f);
    // For 1000 maxHp the sixth is 166, giving 66.4 HP per second; below 6 maxHp the floor of 1
    // gives 0.4.
    const float rate = (sixth >= 1 ? sixth : 1.0f) * 0.4f * GetFrameSeconds();
    if (f->shownHp > f->hp && f->shownHp > 0) {
        f->shownHp -= rate;
        if (f->shownHp < f->hp) f->shownHp = f->hp;
    } else if (trainingRegen && f->training && f->hp < f->maxHp) {
        // Healing waits until the shown HP has caught up, then drags it along so that no trail
        // appears behind the rising bar.
        f->hp += rate;
        if (f->hp > f->maxHp) f->hp = f->maxHp;
        f->shownHp = f->hp;
    }
}

void CountDownProtection(CChara* f) {
    const float dt = GetFrameSeconds();
    // The last step may leave a value slightly below zero, so users should test for > 0, not for
    // equality with 0.
    if (f->invincibleTime > 0) f->invincibleTime -= dt;
    if (f->displayTime > 0) f->displayTime -= dt;
}
