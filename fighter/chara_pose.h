// The angles of a direction as the pose and the bits take them (degrees).
#pragma once

#include "engine/math/vector.h"

// atan2 (x, z).
float YawOf(const CkldVector3& d);
// atan2 (y, the horizontal length).
float PitchOf(const CkldVector3& d);
