// Drawing static meshes: one subset per material with its material and current texture.
#include "engine/graphics/render_state.h"
#include "engine/model/mesh_record.h"
#include "platform/gfx.h"

#include <cstring>

namespace {

GfxMaterial ToGfx(const CMeshMaterial& m) {
    GfxMaterial g;
    memcpy(&g.diffuse, m.diffuse, sizeof g.diffuse);
    memcpy(&g.ambient, m.ambient, sizeof g.ambient);
    memcpy(&g.specular, m.specular, sizeof g.specular);
    memcpy(&g.emissive, m.emissive, sizeof g.emissive);
    g.power = m.power;
    return g;
}

// Each material with the material the adjust function makes of it.
template <class Adjust> void DrawMaterials(const CMeshRecord& r, const CkldMatrix* world, Adjust adjust) {
    if (!r.mesh || !world) return;
    SetWorldMatrix(world);
    for (uint32_t i = 0; i < r.materialCount; ++i) {
        GfxMaterial g = ToGfx(r.materials[i]);
        adjust(g);
        GfxSetMaterial(&g);
        GfxSetTexture(0, r.currentTextures[i]);
        r.DrawSubset(i);
    }
}

} // namespace

void CMeshRecord::DrawSubset(uint32_t i) const {
    uint32_t start, count;
    if (!mesh || i >= materialCount || !XMeshSubset(*mesh, i, &start, &count)) return;
    static thread_local std::vector<uint16_t> indices;
    indices.assign(mesh->indices.begin() + long(start) * 3, mesh->indices.begin() + long(start + count) * 3);
    GfxSetVertexFormat(mesh->fvf);
    GfxDrawIndexedPrimitiveUP(GFXPT_TRIANGLELIST, mesh->VertexCount(), count, indices.data(),
                              vertexData->data(), XFvfStride(mesh->fvf));
}

void CMeshRecord::Draw(const CkldMatrix* world) const {
    DrawMaterials(*this, world, [](GfxMaterial&) {});
}

void CMeshRecord::DrawAlpha(const CkldMatrix* world, uint8_t alpha) const {
    const float f = alpha / 255.0f;
    DrawMaterials(*this, world, [f](GfxMaterial& g) {
        g.diffuse.a *= f;
        g.specular.a *= f;
        g.ambient.a = g.diffuse.a;
    });
}

void CMeshRecord::DrawTinted(const CkldMatrix* world, uint32_t argb) const {
    const float a = float(argb >> 24) / 255.0f, r = float((argb >> 16) & 0xFF) / 255.0f;
    const float gr = float((argb >> 8) & 0xFF) / 255.0f, b = float(argb & 0xFF) / 255.0f;
    DrawMaterials(*this, world, [=](GfxMaterial& g) {
        g.diffuse.r *= r, g.diffuse.g *= gr, g.diffuse.b *= b, g.diffuse.a *= a;
        g.ambient = g.diffuse;
    });
}
