// The chase camera of one human player and the camera override a fighter's skills set: the
// records the stage's quake camera and collision ray read.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CBattleCamera {
    CkldVector3 eye;        // drawn from here
    CkldVector3 goalEye;    // where the eye is heading this frame
    CkldVector3 lookAt;     // drawn looking at this
    CkldVector3 goalLookAt; // where the look-at point is heading
    CkldVector3 direction;  // from the goal look-at toward the goal eye while the stage tests it
    CkldVector3 up;
    CkldVector3 angles; // x pitch, y heading (degrees)
};

// A fighter's skill camera block: while active it replaces the chase camera.
struct CCameraOverride {
    uint32_t active;
    CkldVector3 eye;
    CkldVector3 lookAt;
    CkldVector3 up;
    float shake;       // shake amplitude in world units
    uint8_t darkening; // stage darkening 0..192
};
