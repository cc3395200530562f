// The device side of effect drawing: the shared ribbon indices and the immediate draws of
// meshes, world quads and ribbons. The engine's draw front has no immediate world-quad, mesh
// effect or indexed ribbon call yet, so these draw nothing; queued elements are drawn by the
// translucent queue.
#include "battle/effect_draw.h"

namespace {
uint16_t RibbonIndices[EFFECT_RIBBON_INDICES];
} // namespace

int CreateEffectBuffers() {
    BuildEffectRibbonIndices(RibbonIndices);
    return 1;
}

void ReleaseEffectBuffers() {}

void DrawEffectMeshNow(const CkldMatrix*, uint32_t, const CEffectEmitterState*, uint32_t, uint16_t) {}

void DrawEffectSpriteNow(const CkldMatrix*, const TexelRect*, uint32_t, uint16_t) {}

void DrawEffectRibbonsNow(const CkldMatrix*, const CEffectRibbonVertex*, uint32_t, uint32_t, uint16_t) {}

int SetEffectShaderConstants() {
    return 0;
}
