// The device side of effect drawing: the shared ribbon vertex and index buffers, the effect
// shader's constants and the immediate draws of meshes, world quads and ribbons.
#include "battle/effect_draw.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"

namespace {
// Caller memory the device draws from: written whole per ribbon draw, the indices once.
CEffectRibbonVertex RibbonVertices[EFFECT_RIBBON_VERTICES];
// Holds one run of 588 indices per ribbon, 6 * 588 = 3528 in all. Vertex numbers stay below 600,
// so 16 bits are enough.
uint16_t RibbonIndices[EFFECT_RIBBON_INDICES];
// The arrays are static storage, so this flag alone decides whether the getters hand them out and
// whether ribbons are drawn.
bool BuffersCreated = false;

// Has to describe CEffectRibbonVertex exactly: 12 bytes of position, 4 of colour and 8 of one UV
// pair make its 24-byte stride.
constexpr uint32_t kRibbonFormat = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;
} // namespace

// Calling it again only rewrites the same indices, and the result is always 1.
int CreateEffectBuffers() {
    BuildEffectRibbonIndices(RibbonIndices);
    BuffersCreated = true;
    return 1;
}

// Frees nothing. Pointers taken earlier from the getters still point at static memory, but new
// requests get null until CreateEffectBuffers runs again.
void ReleaseEffectBuffers() {
    BuffersCreated = false;
}

CEffectRibbonVertex* GetEffectVertexBuffer() {
    return BuffersCreated ? RibbonVertices : nullptr;
}

const uint16_t* GetEffectIndexBuffer() {
    return BuffersCreated ? RibbonIndices : nullptr;
}

void DrawEffectMeshNow(const CkldMatrix* world, uint32_t colour, const CEffectEmitterState* s,
                       uint32_t materialCount, uint16_t meshId) {
    // The UV scroll comes from the emitter's current state, so s must not be null here.
    const float uv[2] = {s->offsetU, s->offsetV};
    DrawMeshFx(world, colour, s->textureMap, uint8_t(materialCount), uv, meshId);
}

void DrawEffectSpriteNow(const CkldMatrix* world, const TexelRect* rect, uint32_t colour,
                         uint16_t textureId) {
    DrawSprite3D(world, rect, colour, textureId);
}

void DrawEffectRibbonsNow(const CkldMatrix* world, const CEffectRibbonVertex* vertices, uint32_t ribbons,
                          uint32_t trianglesPerRibbon, uint16_t textureId) {
    const CTextureRecord* tex = GetTexture(textureId);
    if (!tex || !world || !vertices || !BuffersCreated || !trianglesPerRibbon) return;
    // A seventh ribbon would start at index 3528, just past the end of the index array.
    if (ribbons > EFC_MAX_RIBBONS) ribbons = EFC_MAX_RIBBONS;
    SetWorldMatrix(world);
    GfxSetVertexFormat(kRibbonFormat);
    GfxSetTexture(0, tex->texture);
    SetDeviceRenderState(GFXRS_LIGHTING, 0);
    // Ribbons are drawn one by one because each may use only the front of its index run: a full
    // run is 196 triangles, and ribbon 2 starts at index 1176. The indices already count from the
    // start of the whole vertex array, so the vertex pointer is not advanced per ribbon.
    for (uint32_t r = 0; r < ribbons; ++r)
        GfxDrawIndexedPrimitiveUP(GFXPT_TRIANGLELIST, EFFECT_RIBBON_VERTICES, trianglesPerRibbon,
                                  RibbonIndices + EFFECT_RIBBON_INDICES_PER_RIBBON * r, vertices,
                                  sizeof(CEffectRibbonVertex));
    // Lighting is set back to on, not to whatever it was before the call.
    SetDeviceRenderState(GFXRS_LIGHTING, 1);
}

int SetEffectShaderConstants() {
    ShaderFx* fx = GetBuiltinEffect(FX_EFFECTS);
    if (!fx) return 0;
    // Without a camera the view is the identity.
    CkldMatrix view;
    view.SetIdentity();
    if (const CkldMatrix* current = GetCurrentViewMatrix()) view = *current;
    CkldMatrix projection;
    CkldMatrix viewProj = view * *GetProjectionMatrix(&projection);
    FxSetMatrix(fx, "g_ViewProj", viewProj.m);
    // Without light 0 neither the direction nor the ambient constant is written by this call.
    if (const CLightRecord* light = GetLight(0)) {
        const float direction[3] = {light->direction.x, light->direction.y, light->direction.z};
        FxSetFloatArray(fx, "g_LightDir", direction, 3);
        const uint32_t a = light->ambient;
        // Unpacks A8R8G8B8 into red, green, blue, alpha order: 0xFF804020 gives about 0.50, 0.25,
        // 0.13, 1.0.
        const float ambient[4] = {float(a >> 16 & 0xFF) / 255.0f, float(a >> 8 & 0xFF) / 255.0f,
                                  float(a & 0xFF) / 255.0f, float(a >> 24 & 0xFF) / 255.0f};
        FxSetVector(fx, "g_MaterialAmbient", ambient);
    }
    const CFogRecord* fog = GetFogRecord();
    FxSetFloat(fx, "g_FogStart", fog->start);
    // g_FogEnd receives the length of the fog range, not its far distance: start 100 and end 500
    // pass 400.
    FxSetFloat(fx, "g_FogEnd", fog->end - fog->start);
    return 1;
}

void DrawQueuedEffectElement(const CkldMatrix* world, void* instance, uint8_t emitter, uint16_t particle) {
    // The queue carries the instance as an untyped pointer, so it must be a CEffectInstance that
    // is still alive when the queue is drawn.
    if (instance) static_cast<CEffectInstance*>(instance)->DrawQueuedEmitter(world, emitter, particle);
}
