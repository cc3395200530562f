// The model tracks of a fighter's motion, shared by the motion start and the network copy.
#pragma once

#include <cstdint>

struct CChara;

// The tracks for the fighter's current motion: the part tracks from the part motion tables (or
// off for a motion without parts) and the body at once or by cross-fade. Nothing without a
// model instance.
void PlayMotionTracks(CChara* f, uint32_t immediate);
