// What the fighters ask of the shot types: their reach and reflectability, the pushes and
// pulls of live shots on a fighter, and the viewer's marks of incoming shots.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CBattleCamera;
struct CChara;

// Reach distance of a shot type (0 for types without one).
float GetShotReach(uint8_t type);
// 1 for the 39 shot types a reflecting barrier sends back, else 0.
uint32_t IsShotReflectable(uint8_t type);
// Every live shot that pulls or pushes adds its force to the fighter's displacement.
void ApplyShotForces(CChara* fighter);
// The viewer's threat marks at the edges of its view (others' shots about to reach it, enemy
// bits attacking it within 200 units), turned by the view camera's heading; rect: left, top,
// right, bottom; the marks flash with the viewer's millisecond counter.
void DrawThreatMarks(const CBattleCamera* view, const int32_t* rect, CChara* viewer, CChara** fighters,
                     uint8_t count, uint16_t msCounter);
// Radar marks of live category-12 shots within 800 units; centre: x, y in pixels.
void DrawMarkerShotIndicators(CChara* viewer, const float* centre, float scale);
