// Drawing the shots: each by its category, at once or through the translucent queue, and the
// trail tube built into the shared tube buffer.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CShot;

// One vertex of the trail tube: position and one texture coordinate pair (20 bytes).
struct CShotTubeVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(CShotTubeVertex) == 20);

// The texture-coordinate rules of the tube: v alternates per point when drawn at once, and
// runs along the trail when drawn from the queue.
enum : uint32_t { SHOT_TUBE_ALTERNATE = 0, SHOT_TUBE_ALONG = 1 };

// Every live shot in list order (shader level 0 shader model 2.0, 1 shader model 1.1, 2 none).
void DrawShots(uint8_t shaderLevel);
// The translucent queue's callback for a queued shot.
void DrawQueuedShot(uintptr_t entry);
// Four tube vertices per trail point into out (room for 80); the number of vertices and, into
// triangles, the number of triangles to draw (two crossed strips per segment).
uint32_t BuildShotTubeVertices(const CShot* shot, uint32_t rule, CShotTubeVertex* out, uint32_t* triangles);
// Forgets a shot that the queue still holds (it is being destroyed).
void ForgetQueuedShot(CShot* shot);
