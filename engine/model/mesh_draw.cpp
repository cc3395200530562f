// Drawing static meshes: one subset per material with its material and current texture.
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/model/mesh_record.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"

#include <cstring>

// Turns a mesh's interleaved vertices and materials into device draw calls, one per subset. The
// plain, faded and tinted draws set the world matrix, then DrawMeshMaterials converts each
// material to the device form, lets an optional callback change that copy, and draws the faces
// whose attribute equals the material's index. The stored materials are not changed, so a fade or
// tint lasts for one draw.
GfxMaterial ToGfxMaterial(const CMeshMaterial& m) {
    GfxMaterial g;
    memcpy(&g.diffuse, m.diffuse, sizeof g.diffuse);
    memcpy(&g.ambient, m.ambient, sizeof g.ambient);
    memcpy(&g.specular, m.specular, sizeof g.specular);
    memcpy(&g.emissive, m.emissive, sizeof g.emissive);
    g.power = m.power;
    return g;
}

// Needs the faces sorted, so that one attribute is one unbroken range. The 64-bit sum cannot wrap,
// so a range running past the vertex array draws nothing, as does a missing or empty subset.
void DrawMeshSubsetAs(const XMesh& mesh, const uint8_t* vertices, uint32_t attrib, uint32_t fvf) {
    const XAttributeRange* r = XMeshSubsetRange(mesh, attrib);
    if (!r || r->faceCount == 0 || uint64_t(r->vertexStart) + r->vertexCount > mesh.VertexCount()) return;
    // Only the vertices the subset uses are sent: its indices renumbered from its lowest.
    static thread_local std::vector<uint16_t> indices;
    const auto first = mesh.indices.begin() + long(r->faceStart) * 3;
    indices.resize(size_t(r->faceCount) * 3);
    // With vertexStart 100, a stored index 103 becomes 3; the vertex pointer below moves on by 100
    // strides, so both still meet at the same vertex.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(first[long(i)] - r->vertexStart);
    GfxSetVertexFormat(fvf);
    const uint32_t stride = GfxVertexSize(fvf);
    GfxDrawIndexedPrimitiveUP(GFXPT_TRIANGLELIST, r->vertexCount, r->faceCount, indices.data(),
                              vertices + size_t(r->vertexStart) * stride, stride);
}

namespace {

void DrawXSubset(const XMesh& mesh, const uint8_t* vertices, uint32_t attrib) {
    DrawMeshSubsetAs(mesh, vertices, attrib, mesh.fvf);
}

struct Tint {
    float r, g, b, a;
};

} // namespace

void DrawMeshMaterials(const XMesh& mesh, const uint8_t* vertices, const CMeshMaterial* materials,
                       GfxTexture* const* textures, uint32_t count, void (*adjust)(GfxMaterial&, const void*),
                       const void* context) {
    for (uint32_t i = 0; i < count; ++i) {
        GfxMaterial g = ToGfxMaterial(materials[i]);
        if (adjust) adjust(g, context);
        GfxSetMaterial(&g);
        GfxSetTexture(0, textures[i]);
        DrawXSubset(mesh, vertices, i);
    }
}

void CMeshRecord::DrawSubset(uint32_t i) const {
    if (mesh && i < materialCount) DrawXSubset(*mesh, vertexData->data(), i);
}

void CMeshRecord::Draw(const CkldMatrix* world) const {
    if (!mesh || !world) return;
    SetWorldMatrix(world);
    DrawMeshMaterials(*mesh, vertexData->data(), materials, currentTextures, materialCount, nullptr, nullptr);
}

void CMeshRecord::DrawAlpha(const CkldMatrix* world, uint8_t alpha) const {
    if (!mesh || !world) return;
    // The callback is a plain function pointer and cannot capture, so the factor travels by
    // address and needs to live only for this call. Alpha 128 gives about 0.502.
    const float f = alpha / 255.0f;
    SetWorldMatrix(world);
    DrawMeshMaterials(
        *mesh, vertexData->data(), materials, currentTextures, materialCount,
        [](GfxMaterial& g, const void* c) {
            const float k = *static_cast<const float*>(c);
            g.diffuse.a *= k;
            g.specular.a *= k;
            g.ambient.a = g.diffuse.a;
        },
        &f);
}

void CMeshRecord::DrawTinted(const CkldMatrix* world, uint32_t argb) const {
    if (!mesh || !world) return;
    // The colour 0x80FF0000 gives red 1, green 0, blue 0 and alpha about 0.502. Specular is left
    // alone here, unlike in DrawAlpha.
    const Tint t{float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                 float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
    SetWorldMatrix(world);
    DrawMeshMaterials(
        *mesh, vertexData->data(), materials, currentTextures, materialCount,
        [](GfxMaterial& g, const void* c) {
            const Tint& k = *static_cast<const Tint*>(c);
            g.diffuse.r *= k.r, g.diffuse.g *= k.g, g.diffuse.b *= k.b, g.diffuse.a *= k.a;
            g.ambient = g.diffuse;
        },
        &t);
}

void CMeshRecord::DrawCustomFx(uint8_t n) const {
    ShaderFx* fx = GetPackEffect(n);
    if (!mesh || !fx) return;
    for (uint32_t i = 0; i < materialCount; ++i) {
        const GfxMaterial g = ToGfxMaterial(materials[i]);
        GfxSetMaterial(&g);
        FxSetVector(fx, "g_MaterialDiffuse", materials[i].diffuse);
        GfxSetTexture(0, currentTextures[i]);
        FxSetTexture(fx, "g_Texture", currentTextures[i]);
        // The effect reports its pass count in FxBegin; starting from 0, a count that is not
        // filled in draws nothing.
        uint32_t passes = 0;
        FxBegin(fx, &passes);
        for (uint32_t p = 0; p < passes; ++p) {
            FxBeginPass(fx, p);
            DrawSubset(i);
            FxEndPass(fx);
        }
        FxEnd(fx);
    }
    FxSetTexture(fx, "g_Texture", nullptr); // the mesh may release its textures
}
