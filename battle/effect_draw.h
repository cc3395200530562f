// Effect drawing: element and particle matrices, frame choice, and ribbons built into the
// shared vertex buffer; the device draws go through effect_draw_device.cpp.
#pragma once

#include "battle/effect_instance.h"
#include "engine/graphics/quad_geometry.h"
#include "engine/math/matrix.h"

#include <cstdint>

enum : uint32_t {
    EFFECT_RIBBON_VERTICES = 600, // 6 ribbons of 50 vertex pairs
    EFFECT_RIBBON_INDICES = 3528, // 6 ribbons of 49 quads drawn from both sides
    EFFECT_RIBBON_INDICES_PER_RIBBON = 588,
};

struct CEffectRibbonVertex {
    float x, y, z;
    uint32_t colour; // A8R8G8B8
    float u, v;
};
static_assert(sizeof(CEffectRibbonVertex) == 24);

// The shared index list: per ribbon r and segment q (b = 100r + 2q + 2) the quad between pairs
// q and q + 1 in both windings.
void BuildEffectRibbonIndices(uint16_t* out);
// The frame of a frame list shown at instance time t.
uint32_t EffectFrameIndex(const tag_KLDEFCEMITTER* e, float t);
// Fills the ribbons of one path into the vertex array (600 entries); the triangles per ribbon, 0
// when nothing is to be drawn (no window, no progress yet, no ribbons).
uint32_t FillEffectRibbons(CEffectRibbonVertex* out, const tag_KLDEFCEMITTER* e, const CEffectEmitterState* s,
                           const CkldVector3* points, float t, float alphaFactor, float textureWidth,
                           float textureHeight);
// The matrix of the element for state s (without particles) and of one particle at offset p.
CkldMatrix EffectElementMatrix(const CEffectInstance* inst, const tag_KLDEFCEMITTER* e,
                               const CEffectEmitterState* s, const CkldMatrix* billboard);
CkldMatrix EffectParticleMatrix(const CEffectInstance* inst, const tag_KLDEFCEMITTER* e,
                                const CEffectEmitterState* s, const CkldMatrix* billboard,
                                const CkldVector3& p);
void DrawEffectRibbons(const CkldMatrix* world, const CEffectInstance* inst, const tag_KLDEFCEMITTER* e,
                       const CEffectEmitterRuntime* rt, const CkldVector3* points);

// Device draws (effect_draw_device.cpp).
int CreateEffectBuffers();
void ReleaseEffectBuffers();
// The shared ribbon vertices (600) and indices (3528); null before the buffers exist.
CEffectRibbonVertex* GetEffectVertexBuffer();
const uint16_t* GetEffectIndexBuffer();
void DrawEffectMeshNow(const CkldMatrix* world, uint32_t colour, const CEffectEmitterState* s,
                       uint32_t materialCount, uint16_t meshId);
void DrawEffectSpriteNow(const CkldMatrix* world, const TexelRect* rect, uint32_t colour, uint16_t textureId);
void DrawEffectRibbonsNow(const CkldMatrix* world, const CEffectRibbonVertex* vertices, uint32_t ribbons,
                          uint32_t trianglesPerRibbon, uint16_t textureId);
int SetEffectShaderConstants();
// The translucent queue's draw of an effect entry (its drawEffectElement source).
void DrawQueuedEffectElement(const CkldMatrix* world, void* instance, uint8_t emitter, uint16_t particle);
