// The damage formula: the fighter's damage factor, less while bound or juggled and from a
// team-mate, more by the attacker's power level, at least 1; the burst gauges it fills, the
// hit that may not kill, and the knock-out at 0 HP.
#include "fighter/chara.h"

#include <cmath>

namespace {
// The damage multiplier of power levels 0 to 3 and above.
const float kPowerFactors[4] = {1.0f, 1.1f, 1.25f, 1.5f};
const float kKnockedOutTime = 2.0f;
const uint8_t kKnockoutVoice = 2;

int32_t Trunc(float v) {
    return int32_t(std::trunc(v));
}

void KnockOut(CChara* t, CChara* a) {
    t->ReleaseBind();
    EndSkill(t);
    t->mp = 0;
    t->state = CHARA_DOWN;
    t->stateTimer = kKnockedOutTime;
    t->burst = 0;
    t->burstGauge = t->escapeGauge = 0;
    for (float& g : t->skillGauges)
        g = 0;
    if (t->reactionType < 10) {
        const uint8_t r = t->reactionType;
        const bool backward = r == 4 || r == 6 || r == 9;
        t->SetMotion(t->motionTable[backward ? 35 : 34], 0, 1);
        t->reactionType = backward ? 11 : 10;
    }
    if (!a || a->state == CHARA_DOWN || a->state == CHARA_HIT_STUN) return;
    if (t->voiceCount > kKnockoutVoice) {
        if (a->voiceSoundId == t->voices[kKnockoutVoice].soundId) a->StopVoice();
        a->PlayVoice(kKnockoutVoice);
    }
    a->stats.counters[STAT_KNOCKOUTS] += 1;
}
} // namespace

void CChara::ApplyDamage(int16_t damage, uint8_t type, CChara* a, uint32_t lethal) {
    int32_t d = Trunc(float(damage) * damageFactor);
    if (state == CHARA_HIT_STUN || state == CHARA_BLOWN_AWAY) {
        if (reactionType == 12 || reactionType == 15)
            d = Trunc(float(damage) * damageFactor * 0.5f);
        else if ((reactionType == 10 || reactionType == 11) && type < 10)
            d = Trunc(float(damage) * damageFactor * 0.33f);
    }
    if (a) {
        if (a->team == team) d = Trunc(float(d) * 0.5f);
        const uint8_t level = a->powerLevel < 3 ? a->powerLevel : 3;
        if (level) d = Trunc(float(d) * kPowerFactors[level]);
    }
    if (damage > 0 && d <= 0) d = 1;
    if (hp > 0) {
        if (!burst)
            burstGauge = std::fmin(burstGauge + float(d) * damageFactor * 0.2f * burstGainFactor, 100.0f);
        if (a) a->AddBurstGauge(float(d) * damageFactor * 0.1f);
    }
    // A hit that may not kill stops at 1 HP; it never heals a fighter that is at 1 or below.
    if (!lethal && hp <= float(d)) d = hp > 1 ? Trunc(hp - 1) : 0;
    stats.counters[STAT_DAMAGE_TAKEN] += uint32_t(d);
    hp -= float(d);
    if (a) {
        a->stats.counters[STAT_DAMAGE_DEALT] += uint32_t(d);
        a->stats.counters[STAT_COMBO_DAMAGE] += uint32_t(d);
    }
    if (!(hp <= 0)) return;
    hp = 0;
    forcedDown = 0;
    const bool lyingStill = state == CHARA_DOWN && motion != motionTable[MOTION_NEUTRAL];
    if (lyingStill || training || state == CHARA_HELD) return;
    KnockOut(this, a);
}
