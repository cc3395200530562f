// The big beam's charge and end, shared by orvela and orvelakesh (the second version of
// orvela): the weapon loads its cartridges, the charge hums, and the charge effect in slot 6
// pulses ahead of the fighter until it has played, when its loop takes over and the beam is
// ready; when the beam's time is over everything of it goes at once.
#pragma once

#include <cstdint>

struct CChara;

struct BigBeamCharge {
    uint8_t cartridgeAnimation; // the weapon animation of a cartridge load
    uint8_t cartridgePoint;     // where the cartridge flashes
    uint8_t firstVoice;         // with the first cartridge
    uint8_t chargedVoice;       // when the charge has played
    uint8_t nextPhase;
};

// The charge's frame after its timer has moved (loopSoundDue: the timer has reached 4.2 s):
// a cartridge whenever the motion has played and the weapon is back at rest (six at most), the
// hum once due, the pulse ahead while the charge effect plays; once it has played, its loop,
// the beam's glow in slot 7, the charged voice and the next phase (timer 0).
void RunBigBeamCharge(CChara* f, const BigBeamCharge& c, bool loopSoundDue);
// The afterglow pulse ahead of the fighter, where the big beam starts.
void BigBeamAfterPulse(CChara* f);
// The beam's time is over: the magic circle vanishes, the hum stops, the charge loop (slot 6)
// and the glow (slot 7) go, the beam shot is let go and the skill armour drops; the closing
// phase starts with its 0.6 s.
void EndBigBeam(CChara* f, uint8_t closingPhase);
