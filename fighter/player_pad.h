// A player's input record read as the battle reads it: the logical buttons, their edges and
// timers, the direction, and the measures built on them (double taps, fresh presses, the
// burst's time factor, the teleport side).
#pragma once

#include "engine/input/input.h"

#include <cstdint>

struct CChara;

// Bits of the battle's buttons in the button word (button n is bit 4 + n).
enum PadBit : uint8_t {
    PAD_UP = 0,
    PAD_DOWN = 1,
    PAD_LEFT = 2,
    PAD_RIGHT = 3,
    PAD_SHOT = 4,     // button 0
    PAD_GUARD = 5,    // button 1
    PAD_DASH = 6,     // button 2
    PAD_MELEE = 7,    // button 3
    PAD_SKILL = 8,    // button 4, the skill modifier
    PAD_LOCK = 9,     // button 5, lock-on
    PAD_DESCEND = 10, // button 6
    PAD_RISE = 11,    // button 7
};

struct CPad {
    const CPlayerInput* in;

    bool Pressed(uint8_t bit) const { return in->pressed >> bit & 1; }
    bool Held(uint8_t bit) const { return in->held >> bit & 1; }
    bool Released(uint8_t bit) const { return in->released >> bit & 1; }
    bool AnyPressed() const { return in->pressed != 0; }
    float HoldTime(uint8_t bit) const { return in->holdTimers[bit]; }
    float PressTime(uint8_t bit) const { return in->pressTimers[bit]; }
    float Direction() const { return in->direction; }
    bool HasDirection() const { return in->direction >= 0; }
    // Its pressed edge while the last press came at most 0.24 s before.
    bool DoubleTap(uint8_t bit) const { return Pressed(bit) && PressTime(bit) <= 0.24f; }
    // Held, and for at most 0.17 s.
    bool JustPressed(uint8_t bit) const { return Held(bit) && HoldTime(bit) <= 0.17f; }
};

// The side a teleport goes to (0 or 180 degrees from the target) by the battle's teleport
// rule; false when the pad gives none.
bool TeleportSide(const CChara* f, const CPad& pad, float* angle);
// 1.8 while the burst is on: every hold fills that much sooner.
float HoldRate(const CChara* f);
// motionTime as a part of the motion's length (1 for a motion without length).
float MotionRatio(CChara* f);
// Turns toward the target's body centre on the level at 500 degrees per second.
void TurnToTargetLevel(CChara* f);
