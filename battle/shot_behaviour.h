// Per-type behaviour of the shots that their tests read directly.
#pragma once

#include <cstdint>

// The radius of an area burst of the type at its effect's time t (seconds), and the seconds of
// stage quake it starts this frame (0 none; quake may be null).
float GetAreaShotRadius(uint8_t type, float t, float* quake);
