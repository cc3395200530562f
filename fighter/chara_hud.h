// The parts of the viewer's display drawn by their own files.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

struct CChara;
struct CStage;

// The burst ring holds a pair of vertices per filled segment (54) and one where the gauge ends.
enum : uint32_t { HUD_RING_PAIRS = 55 };
// The ring's triangle-strip pairs (outer, then inner vertex) for the gauge, in a view whose
// left is L and bottom B; the number of pairs written.
uint32_t BuildBurstRing(float gauge, bool flash, float L, float B, CScreenColourVertex* out);

// The radar: the viewer's arrow, the others within range, the shots it marks and the stage
// walls, clipped to its circle. rect: left, top, right, bottom; s its scale.
void DrawRadar(CChara* viewer, CStage* stage, const int32_t* rect, CChara** others, uint8_t count, float s);
