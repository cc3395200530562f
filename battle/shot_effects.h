// What the fighters ask of the shot types: their reach and reflectability, the pushes and
// pulls of live shots on a fighter, and the viewer's marks of incoming shots.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CChara;

// Reach distance of a shot type (0 for types without one).
float GetShotReach(uint8_t type);
// 1 for the 39 shot types a reflecting barrier sends back, else 0.
uint32_t IsShotReflectable(uint8_t type);
// Every live shot that pulls or pushes adds its force to the fighter's displacement.
void ApplyShotForces(CChara* fighter);
// The viewer's threat marks (others' shots heading at it, enemy attack spheres within 200) in
// screen space; rect: left, top, right, bottom.
void DrawThreatMarks(const CkldVector3* eye, const int32_t* rect, CChara* viewer, CChara** others,
                     uint8_t count, uint16_t msCounter);
// Radar marks of live category-12 shots within 800 units; centre: x, y in pixels.
void DrawMarkerShotIndicators(CChara* viewer, const float* centre, float scale);
