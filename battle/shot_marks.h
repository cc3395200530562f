// The HUD's marks of shots: which view edges a threat lies beyond, where each edge's mark sits,
// and the radar dots of marker shots.
#pragma once

#include "engine/graphics/quad_geometry.h"
#include "engine/math/vector.h"

#include <cstdint>

// The four edges, in the order of the mark pictures.
enum : uint32_t { THREAT_LEFT = 0, THREAT_RIGHT = 1, THREAT_TOP = 2, THREAT_BOTTOM = 3 };

// The pictures in the HUD's sprite sheet (texture 22): each edge's mark in its two flash frames,
// and the radar dot of a marker shot.
extern const TexelRect ThreatMarkFrames[4][2];
extern const TexelRect MarkerRadarDot;

// Sets sides[k] for the edges an offset in view space points past (z by 0.1, x by 0.65, y by 0.6).
void MarkThreatSides(const CkldVector3& v, uint32_t* sides);
// Top-left corner of an edge's mark in a HUD rectangle (left, top, right, bottom).
void GetThreatMarkPosition(uint32_t side, const int32_t* rect, float* x, float* y);
// The mark picture of an edge: its first frame while (clock mod 200) is 100 or less.
TexelRect GetThreatMarkRect(uint32_t side, uint16_t clock);
// The offset of a radar dot from the radar centre (x, y), 0 when the marker is 800 or more away.
uint32_t GetMarkerDotOffset(const CkldVector3& marker, const CkldVector3& viewer, float scale, float* x,
                            float* y);
