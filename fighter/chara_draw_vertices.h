// The vertices the fighter's ribbons and tubes write into the shot system's shared buffers.
#pragma once

#include <cstdint>

// A weapon-trail vertex: position, colour (ARGB), u, v (24 bytes).
struct CTrailVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(CTrailVertex) == 24);

// An afterimage or beam tube vertex: position, u, v (20 bytes).
struct CTubeVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(CTubeVertex) == 20);

enum : uint32_t {
    CHARA_TRAIL_MAX_POINTS = 20, // the shared ribbon buffer holds 20 vertex pairs
    CHARA_BEAM_RINGS = 19,
};
