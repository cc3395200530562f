// The draw front's sprite and mesh draws by resource id (the id last); a bad id or an
// empty slot draws nothing.
#pragma once

#include "engine/graphics/quad_geometry.h"
#include "engine/math/matrix.h"

#include <cstdint>

void DrawSprite(float x, float y, const TexelRect* rect, uint32_t colour, int mirror, uint16_t id);
void DrawSprite3D(const CkldMatrix* world, const TexelRect* rect, uint32_t colour, uint16_t id);
void DrawSpriteStretched(const TexelRect* dest, const TexelRect* rect, uint32_t colour, int mirror,
                         uint16_t id);
void DrawSpriteScaled(float x, float y, const TexelRect* rect, float scale, uint32_t colour, int mirror,
                      int centred, uint16_t id);
void DrawSpriteScaledXY(float x, float y, const TexelRect* rect, float scaleX, float scaleY, uint32_t colour,
                        int mirror, int centreX, int centreY, uint16_t id);
void DrawSpriteRotated(float x, float y, const TexelRect* rect, float degrees, uint32_t colour, int mirror,
                       uint16_t id);
void DrawSpriteRotatedScaled(float x, float y, const TexelRect* rect, float scale, float degrees,
                             uint32_t colour, int mirror, int verticalMirror, uint16_t id);
void DrawMesh(const CkldMatrix* world, uint16_t id);
void DrawMeshAlpha(const CkldMatrix* world, uint8_t alpha, uint16_t id);
void DrawMeshTinted(const CkldMatrix* world, uint32_t colour, uint16_t id);
// Through built-in effect 0: material i shows loaded texture choices[i], diffuse times the
// colour's channels, the texture coordinates moved by uvOffset (u, v).
void DrawMeshFx(const CkldMatrix* world, uint32_t colour, const uint8_t* choices, uint8_t choiceCount,
                const float* uvOffset, uint16_t id);
// Through custom effect n with the technique the caller chose.
void DrawMeshCustomFx(const CkldMatrix* world, uint16_t id, uint8_t n);

// Gives the translucent queue the tables it draws from.
void InstallResourceTableQueueSources();
