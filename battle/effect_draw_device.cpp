// The device side of effect drawing: the shared ribbon indices and the immediate draws of
// meshes, world quads and ribbons through the engine's draw front. The draw front has no mesh
// effect draw (texture overrides, UV offsets), no indexed ribbon draw and no built-in effect
// shader yet: meshes are drawn tinted, ribbons and shader constants wait for it.
#include "battle/effect_draw.h"
#include "engine/graphics/draw_front.h"

namespace {
uint16_t RibbonIndices[EFFECT_RIBBON_INDICES];
} // namespace

int CreateEffectBuffers() {
    BuildEffectRibbonIndices(RibbonIndices);
    return 1;
}

void ReleaseEffectBuffers() {}

void DrawEffectMeshNow(const CkldMatrix* world, uint32_t colour, const CEffectEmitterState*, uint32_t,
                       uint16_t meshId) {
    DrawMeshTinted(world, colour, meshId);
}

void DrawEffectSpriteNow(const CkldMatrix* world, const TexelRect* rect, uint32_t colour,
                         uint16_t textureId) {
    DrawSprite3D(world, rect, colour, textureId);
}

void DrawEffectRibbonsNow(const CkldMatrix*, const CEffectRibbonVertex*, uint32_t, uint32_t, uint16_t) {}

int SetEffectShaderConstants() {
    return 0;
}

void DrawQueuedEffectElement(const CkldMatrix* world, void* instance, uint8_t emitter, uint16_t particle) {
    if (instance) static_cast<CEffectInstance*>(instance)->DrawQueuedEmitter(world, emitter, particle);
}
