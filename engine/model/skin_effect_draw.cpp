// Skinned containers drawn by the skinning effects: the vertices carry their bone indices
// and weights, the effect blends them with the bone palette.
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/model/skin_mesh_record.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kPaletteSize = 40;
constexpr uint32_t kBlendBytes = 20; // four float weights, four index bytes

// The container's vertices with the blend data after the position. The weights the blend
// form leaves implicit (the last influence) stay 0: the effect gives the last one the rest.
void BuildBlendVertices(const CHierarchyMeshContainer& c, std::vector<uint8_t>& out) {
    static thread_local std::vector<uint8_t> plain;
    BuildInterleavedVertices(*c.mesh, plain);
    const XBlendVertices& b = *c.blend;
    const uint32_t n = c.mesh->VertexCount();
    const size_t stride = XFvfStride(c.mesh->fvf);
    const uint32_t explicitWeights = b.influences ? b.influences - 1 : 0;
    out.assign((stride + kBlendBytes) * n, 0);
    for (uint32_t v = 0; v < n; ++v) {
        const uint8_t* src = &plain[v * stride];
        uint8_t* dst = &out[v * (stride + kBlendBytes)];
        memcpy(dst, src, 12);
        float w[4] = {0, 0, 0, 0};
        for (uint32_t k = 0; k < explicitWeights && k < 3; ++k)
            if (size_t(v) * explicitWeights + k < b.weights.size())
                w[k] = b.weights[size_t(v) * explicitWeights + k];
        memcpy(dst + 12, w, 16);
        if (size_t(v) * 4 + 4 <= b.bones.size()) memcpy(dst + 28, &b.bones[size_t(v) * 4], 4);
        memcpy(dst + 12 + kBlendBytes, src + 12, stride - 12);
    }
}

// The skin effect's technique for the device, its camera and its light: the first
// directional light of the device.
void SetSkinMeshEffectScene(ShaderFx* fx) {
    const CGfxDeviceInfo* info = GetDeviceInfo();
    const bool vs20 = info && (info->vertexShaderVersion & 0xFFFF) >= 0x0200;
    FxSetTechnique(fx, vs20 ? "Version_20" : "Version_11");
    CkldMatrix projection;
    GetProjectionMatrix(&projection);
    const CkldMatrix viewProj = *GetCurrentViewMatrix() * projection;
    FxSetMatrix(fx, "g_ViewProj", viewProj.m);
    for (uint8_t i = 0; i < GraphicsDevice.lightCount; ++i) {
        const CLightRecord& l = GraphicsDevice.lights[i];
        if (l.type != GFXLIGHT_DIRECTIONAL) continue;
        const float dir[4] = {l.direction.x, -l.direction.y, -l.direction.z, 1.0f};
        const float colour[4] = {float((l.diffuse >> 16) & 0xFF) / 255.0f,
                                 float((l.diffuse >> 8) & 0xFF) / 255.0f, float(l.diffuse & 0xFF) / 255.0f,
                                 float(l.diffuse >> 24) / 255.0f};
        FxSetFloatArray(fx, "g_LightDir", dir, 4);
        FxSetVector(fx, "g_LightDiffuse", colour);
        break;
    }
}

} // namespace

bool DrawSkinContainerFx(CHierarchyMeshContainer* c) {
    if (!c || !c->skinInfo || !c->blend || c->skinInfo->bones.size() > kPaletteSize) return false;
    const bool builtin = GetSkinningMethod() == SKINNING_SKINMESH_EFFECT;
    ShaderFx* fx = builtin ? GetBuiltinEffect(FX_SKINMESH) : static_cast<ShaderFx*>(GetSkinningEffect());
    const size_t bones = c->skinInfo->bones.size();
    if (!fx) return true; // nothing is drawn without the effect
    if (builtin) SetSkinMeshEffectScene(fx);
    static thread_local std::vector<float> palette;
    palette.assign(bones * 16, 0.0f);
    for (size_t b = 0; b < bones; ++b) {
        const CkldMatrix m = c->boneOffsets[b] * *c->boneMatrices[b];
        memcpy(&palette[b * 16], m.m, sizeof m.m);
    }
    static thread_local std::vector<uint8_t> vertices;
    BuildBlendVertices(*c, vertices);
    FxSetMatrixArray(fx, "g_WorldMatrixArray", palette.data(), bones);
    FxSetInt(fx, "g_CurBones", int(std::max(c->blend->influences, 1u)) - 1);
    for (uint32_t i = 0; i < c->materialCount; ++i) {
        FxSetVector(fx, "g_MaterialDiffuse", c->materials[i].diffuse);
        FxSetVector(fx, "g_MaterialEmissive", c->materials[i].emissive);
        FxSetTexture(fx, "g_Texture", c->textures[i]);
        uint32_t passes = 0;
        FxBegin(fx, &passes);
        for (uint32_t p = 0; p < passes; ++p) {
            FxBeginPass(fx, p);
            DrawMeshSubsetAs(*c->mesh, vertices.data(), i, c->mesh->fvf | GFXFVF_BLEND4);
            FxEndPass(fx);
        }
        FxEnd(fx);
    }
    FxSetTexture(fx, "g_Texture", nullptr); // the model may release its textures
    return true;
}
