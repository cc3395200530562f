// The charge of a held skill: it grows while the skill button is held after the start, at the
// rate of the running slot, up to exactly 1 (full); letting go puts the fighter in the skill
// state, which is what the release test reads.
#pragma once

#include <cstdint>

struct CChara;

// The running slot's charge rate (charge per second; 0 for a slot of no first-table entry).
float ChargeRate(const CChara* f);
// While the button is held and the charge is below 1: charge += seconds x rate. True on the
// one call that fills it: the charge is then exactly 1 and the full-charge flash (effect 44 at
// the body sphere) has been shown; the character's own full-charge actions follow the call.
bool ChargeStep(CChara* f);
// A full charge (exactly 1 counts).
bool IsFullyCharged(const CChara* f);

enum SkillRelease : uint8_t {
    RELEASE_HELD,  // still held: not yet in the skill state
    RELEASE_SHORT, // let go below a full charge: the voice stopped; the skill ends uncounted
    RELEASE_FULL,  // let go (or started) fully charged
};
// The release test of the skills that need a full charge.
SkillRelease ReleaseTest(CChara* f);

// One frame of the charge of a skill that acts only fully charged: the charge step, and every
// 0.15 s of the pulse timer the pulse effect at the body sphere. While still held, the hold
// voice once (the counter marks it); let go short, the voice stopped (RELEASE_SHORT: the skill
// ends uncounted); let go full, the release voice (RELEASE_FULL: the release actions follow).
SkillRelease ChargeGate(CChara* f, uint8_t holdVoice, uint8_t releaseVoice, uint16_t pulseEffect);
