// The two decoration planes behind the options pages and the mode select screens: one pose
// record each, kept for the whole run so that every screen continues the same turn.
#pragma once

#include "engine/math/matrix.h"
#include "engine/math/vector.h"

struct CMenuDecorTransform {
    CkldVector3 translation;
    CkldVector3 rotation; // degrees
};

enum { MENU_DECOR_COUNT = 2 };
extern CMenuDecorTransform MenuDecorTransforms[MENU_DECOR_COUNT];

// Turns the first plane's z angle by +20 and the second's by -20 degrees per second.
void TurnMenuDecor(float seconds);
// Plane i scaled uniformly, turned by its angles, then moved by its translation.
CkldMatrix MenuDecorMatrix(uint32_t i, float scale);
