// Per-type behaviour of the shots that their tests read directly.
#pragma once

#include <cstdint>

// The radius of an area burst of the type at its effect's time t (seconds), and the seconds of
// stage quake it starts this frame (0 none; quake may be null).
float GetAreaShotRadius(uint8_t type, float t, float* quake);

// What a blast hands on to a fighter whose body centre lies `distance` from the blast's centre:
// the damage and knock fall off to nothing at 40 units; the attack level and the reaction
// follow the knock.
struct CBlastHit {
    int16_t damage;
    float knock;
    uint8_t level;
    uint8_t reaction;
};
CBlastHit GetBlastHit(int16_t power, float knock, float distance);
