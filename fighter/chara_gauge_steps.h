// The steps of the per-frame status update that the lighter gauge update of fighters not run
// here (children, remote copies, fighters in the modes' intro states) shares with it.
#pragma once

struct CChara;

// hp over maxHp; 0 for a character without HP.
float HpShare(const CChara* f);
// The millisecond counter, the hit stop, the chat and voice timers and the face they hold;
// false while the hit stop holds everything else this frame.
bool RunVoiceTimers(CChara* f);
// The skill gauges by their rates (slot 0 only while the bits are at rest), not in a skill.
void FillSkillGauges(CChara* f);
// MP regeneration: four times as fast at 30 or less, faster by powerShare per power level.
void RegenerateMp(CChara* f, float powerShare);
// The combo counter's timer; with statistics the finished combo's damage is kept when best.
void CountDownCombo(CChara* f, bool statistics);
// Form 18 holds the burst and the gauges full; its aura every 0.25 s costs 1 HP with hpCost.
void RunForm18(CChara* f, bool hpCost);
// The burst gauge drains faster at higher HP and ends the burst when empty; MP stays full.
// With aura the burst aura shows every 0.12 s.
void DrainBurst(CChara* f, bool aura);
// The battle rules that keep the burst or MP full.
void ApplyGaugeRules(CChara* f);
// The power level's time, its end and its aura (costing HP with hpCost).
void RunPowerLevel(CChara* f, bool hpCost);
// The HP the HUD shows falls toward hp; with training regeneration a trainee heals instead.
void LowerShownHp(CChara* f, bool trainingRegen);
// The invincibility and white-out countdowns.
void CountDownProtection(CChara* f);
