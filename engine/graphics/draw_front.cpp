// Sprite and mesh draws by id, and the queue's view of the tables.
#include "engine/graphics/draw_front.h"

#include "engine/graphics/device.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/resource_tables.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"

#include <cstring>

// Draws sprites and meshes named by resource id, and lends the same tables to the render queue.
// The plain draws look the id up and pass their arguments to the record, or do nothing when the
// lookup gives null. The two effect draws go further: they set parameters on a shared effect, and
// the built-in one also swaps the mesh's textures for the length of the call.
// InstallResourceTableQueueSources wraps these lookups and draws as callbacks, so queued draws
// follow the same paths as direct ones.
void DrawSprite(float x, float y, const TexelRect* rect, uint32_t colour, int mirror, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) DrawTextureQuad(t, x, y, rect, colour, mirror);
}
void DrawSprite3D(const CkldMatrix* world, const TexelRect* rect, uint32_t colour, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) t->DrawQuad3D(world, rect, colour);
}
void DrawSpriteStretched(const TexelRect* dest, const TexelRect* rect, uint32_t colour, int mirror,
                         uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) t->DrawQuadStretched(dest, rect, colour, mirror);
}
void DrawSpriteScaled(float x, float y, const TexelRect* rect, float scale, uint32_t colour, int mirror,
                      int centred, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) t->DrawQuadScaled(x, y, rect, scale, colour, mirror, centred);
}
void DrawSpriteScaledXY(float x, float y, const TexelRect* rect, float scaleX, float scaleY, uint32_t colour,
                        int mirror, int centreX, int centreY, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id))
        t->DrawQuadScaledXY(x, y, rect, scaleX, scaleY, colour, mirror, centreX, centreY);
}
void DrawSpriteRotated(float x, float y, const TexelRect* rect, float degrees, uint32_t colour, int mirror,
                       uint16_t id) {
    if (CTextureRecord* t = GetTexture(id)) t->DrawQuadRotated(x, y, rect, degrees, colour, mirror);
}
void DrawSpriteRotatedScaled(float x, float y, const TexelRect* rect, float scale, float degrees,
                             uint32_t colour, int mirror, int verticalMirror, uint16_t id) {
    if (CTextureRecord* t = GetTexture(id))
        t->DrawQuadRotatedScaled(x, y, rect, scale, degrees, colour, mirror, verticalMirror);
}
void DrawMesh(const CkldMatrix* world, uint16_t id) {
    if (CMeshRecord* m = GetMesh(id)) m->Draw(world);
}
void DrawMeshAlpha(const CkldMatrix* world, uint8_t alpha, uint16_t id) {
    if (CMeshRecord* m = GetMesh(id)) m->DrawAlpha(world, alpha);
}
void DrawMeshTinted(const CkldMatrix* world, uint32_t colour, uint16_t id) {
    if (CMeshRecord* m = GetMesh(id)) m->DrawTinted(world, colour);
}

namespace {

// Shader versions keep major.minor in their low 16 bits.
bool ShadersBelow11() {
    const CGfxDeviceInfo* info = GetDeviceInfo();
    // The mask drops the high half, so 0xFFFE0101 compares as 0x0101 and is not below, while
    // 0x0100 is. Either version being low is enough, and so is a block still zeroed before device
    // creation.
    return info &&
           ((info->vertexShaderVersion & 0xFFFF) < 0x0101 || (info->pixelShaderVersion & 0xFFFF) < 0x0101);
}

void DrawMeshFxMaterial(ShaderFx* fx, const CMeshRecord& mesh, uint32_t i, const float factors[4],
                        const float* uvOffset, bool fixedFunction) {
    const CMeshMaterial& m = *mesh.GetMaterial(i);
    float diffuse[4];
    for (int k = 0; k < 4; ++k)
        diffuse[k] = m.diffuse[k] * factors[k];
    GfxTexture* texture = mesh.GetCurrentTexture(i);
    // Below version 1.1 the material and texture are also given to the fixed pipeline. Ambient
    // takes the tinted diffuse too, so the tint reaches both lighting terms; the mesh's own
    // material stays unchanged because a copy is edited.
    if (fixedFunction) {
        CMeshMaterial copy = m;
        memcpy(copy.diffuse, diffuse, sizeof diffuse);
        memcpy(copy.ambient, diffuse, sizeof diffuse);
        const GfxMaterial g = ToGfxMaterial(copy);
        GfxSetMaterial(&g);
        GfxSetTexture(0, texture);
    }
    FxSetVector(fx, "g_MaterialDiffuse", diffuse);
    FxSetVector(fx, "g_MaterialEmissive", m.emissive);
    if (!texture) {
        FxSetTechnique(fx, "NonTexture_Version_11");
    } else {
        FxSetTexture(fx, "g_Texture", texture);
        const float uv[2] = {uvOffset ? uvOffset[0] : 0.0f, uvOffset ? uvOffset[1] : 0.0f};
        FxSetFloatArray(fx, "g_AddUV", uv, 2);
        // All three emissive channels must reach 0.95 for the unlit technique: 1, 1, 0.9 is still
        // lit.
        const bool glowing = m.emissive[0] >= 0.95f && m.emissive[1] >= 0.95f && m.emissive[2] >= 0.95f;
        FxSetTechnique(fx, glowing ? "NonLighting_Version_11" : "Version_11");
    }
    uint32_t passes = 0;
    FxBegin(fx, &passes);
    // Parameters and technique are in place before the effect begins, and only pass 0 is drawn,
    // whatever count FxBegin reports.
    FxBeginPass(fx, 0);
    mesh.DrawSubset(i);
    FxEndPass(fx);
    FxEnd(fx);
}

} // namespace

void DrawMeshFx(const CkldMatrix* world, uint32_t colour, const uint8_t* choices, uint8_t choiceCount,
                const float* uvOffset, uint16_t id) {
    CMeshRecord* mesh = GetMesh(id);
    ShaderFx* fx = GetBuiltinEffect(FX_EFFECTS);
    if (!mesh || !fx || !world) return;
    FxSetMatrix(fx, "g_WorldMatrix", world->m);
    // The colour is packed alpha first, but the factors run red, green, blue, alpha to match the
    // material. 0x80FF4000 gives about 1.0, 0.25, 0.0, 0.50.
    const float factors[4] = {float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                              float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f};
    // The loop index is the material and choices[i] the texture it shows. A null list leaves the
    // mesh's current textures in place.
    for (uint32_t i = 0; choices && i < choiceCount; ++i)
        mesh->SetMaterialTexture(choices[i], i);
    const bool fixedFunction = ShadersBelow11();
    for (uint32_t i = 0; i < mesh->GetMaterialCount(); ++i)
        DrawMeshFxMaterial(fx, *mesh, i, factors, uvOffset, fixedFunction);
    // The effect must not keep a texture pointer the mesh may release.
    FxSetTexture(fx, "g_Texture", nullptr);
    // The choices belong to this draw alone; without the restore, the next draw of the same mesh
    // would still show them.
    mesh->RestoreMaterialTextures();
}

void DrawMeshCustomFx(const CkldMatrix* world, uint16_t id, uint8_t n) {
    ShaderFx* fx = GetPackEffect(n);
    if (id >= GetMeshTableCount() || !fx) return;
    // A null world leaves the matrix already in the effect. An id past the table returns before
    // this line, but an empty slot within it still changes the matrix.
    if (world) FxSetMatrix(fx, "g_WorldMatrix", world->m);
    if (CMeshRecord* mesh = GetMesh(id)) mesh->DrawCustomFx(n);
}

void InstallResourceTableQueueSources() {
    CRenderQueueSources s{};
    s.textureCount = [] { return uint32_t(GetTextureTableCount()); };
    s.getTexture = GetTexture;
    s.meshCount = [] { return uint32_t(GetMeshTableCount()); };
    s.meshExists = [](uint16_t id) { return GetMesh(id) != nullptr; };
    // The queue passes the id first and DrawMeshAlpha takes it last, so this wrapper reorders the
    // arguments. The lambdas capture nothing, which lets them become plain function pointers.
    s.drawMeshAlpha = [](uint16_t id, const CkldMatrix* world, uint8_t alpha) {
        DrawMeshAlpha(world, alpha, id);
    };
    s.drawMeshFx = DrawMeshFx;
    SetRenderQueueSources(&s);
}
