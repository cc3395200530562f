// How a fighter's model looks: the texture each material shows from the character's variant
// lists, the tint and fade of its materials, and the face expression read from the
// expression tables.
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara.h"

#include <cmath>

namespace {
CHierarchyMeshContainer* FirstContainer(CSkinMeshRecord* skin) {
    return skin && skin->meshContainers && skin->meshContainerCount ? skin->meshContainers[0] : nullptr;
}

// The model of an animated weapon row, or null.
CSkinMeshRecord* WeaponSkin(const CChara* f, uint8_t row) {
    if (!f->weapons || row >= f->weaponCount || !f->weapons[row].animated) return nullptr;
    return GetSkin(f->weapons[row].modelId);
}

// Material `material` of the container shows entry `entry` of the list: untextured past the
// list's end, entry 0's texture where the entry's file was missing.
void ShowEntry(CHierarchyMeshContainer* c, uint32_t material, const tag_KLDTEXTUREVARIANT* list,
               uint8_t count, uint8_t entry) {
    if (entry >= count) {
        c->textures[material] = nullptr;
        return;
    }
    c->textures[material] = list[entry].texture ? list[entry].texture : list[0].texture;
}

void Tint(CHierarchyMeshContainer* c, float alpha, float red, float green, float blue) {
    for (uint32_t i = 0; i < c->materialCount; ++i) {
        CMeshMaterial& m = c->materials[i];
        const float rgba[4] = {red, green, blue, alpha};
        for (int k = 0; k < 4; ++k)
            m.diffuse[k] = m.ambient[k] = rgba[k];
    }
}
} // namespace

uint32_t CChara::SetTextureVariant(uint8_t entry, uint32_t list) {
    CHierarchyMeshContainer* c = FirstContainer(GetSkin(skinId));
    if (!c || !c->textures || list >= CHARA_VARIANT_LISTS || list >= c->materialCount ||
        !textureVariants[list])
        return 0;
    ShowEntry(c, list, textureVariants[list], textureVariantCounts[list], entry);
    return 1;
}

uint32_t CChara::SetWeaponTextureVariant(uint8_t row, uint8_t entry, uint32_t list) {
    CHierarchyMeshContainer* c = FirstContainer(WeaponSkin(this, row));
    // The weapon's first material; a model without one has nothing to show it on.
    if (!c || !c->textures || !c->materialCount || list >= CHARA_VARIANT_LISTS || !textureVariants[list])
        return 0;
    ShowEntry(c, 0, textureVariants[list], textureVariantCounts[list], entry);
    return 1;
}

uint32_t CChara::SetModelColour(float a, float red, float green, float blue) {
    CHierarchyMeshContainer* c = FirstContainer(GetSkin(skinId));
    if (!c) return 0;
    Tint(c, a, red, green, blue);
    return 1;
}

uint32_t CChara::SetWeaponColour(uint8_t row, float a, float red, float green, float blue) {
    CHierarchyMeshContainer* c = FirstContainer(WeaponSkin(this, row));
    if (!c) return 0;
    Tint(c, a, red, green, blue);
    return 1;
}

uint32_t CChara::SetMaterialAlpha(float a, uint8_t material) {
    CHierarchyMeshContainer* c = FirstContainer(GetSkin(skinId));
    if (!c || material >= c->materialCount) return 0;
    CMeshMaterial& m = c->materials[material];
    m.diffuse[3] = m.ambient[3] = m.specular[3] = a;
    return 1;
}

uint32_t SampleExpressionTrack(const tag_KLDEXPRESSIONITEM* item, float time, uint8_t* out, uint32_t loop) {
    if (!item || !out) return 0;
    const tag_KLDEXPRESSIONKEY* keys = item->keys;
    const uint16_t n = keys ? item->keyCount : 0;
    if (n == 0) {
        *out = 0;
        return 1;
    }
    if (n == 1) {
        *out = keys[0].entry;
        return 1;
    }
    const float last = keys[n - 1].time;
    if (time > last) {
        // A track that ends at time 0 has no period to loop over: it holds its last key.
        if (!loop || !(last > 0)) {
            *out = keys[n - 1].entry;
            return 1;
        }
        time -= std::trunc(time / last) * last;
    }
    if (keys[0].time > time) {
        *out = keys[0].entry;
        return 1;
    }
    for (uint16_t i = 0; i < n; ++i) {
        if (keys[i].time == time) {
            *out = keys[i].entry;
            return 1;
        }
        if (keys[i].time > time) {
            *out = keys[i - 1].entry;
            return 1;
        }
    }
    *out = keys[n - 1].entry;
    return 1;
}

uint32_t CChara::UpdateExpression(uint8_t item0, uint8_t item1, uint8_t item2, float time, uint8_t* out0,
                                  uint8_t* out1, uint8_t* out2, uint32_t loop) {
    if (item0 >= expressionTrackCounts[0] || item1 >= expressionTrackCounts[1]) return 0;
    if (!expressionTracks[0] || !expressionTracks[1]) return 0;
    if (!SampleExpressionTrack(&expressionTracks[0][item0], time, out0, loop)) return 0;
    if (!SampleExpressionTrack(&expressionTracks[1][item1], time, out1, loop)) return 0;
    if (item2 < expressionTrackCounts[2] && expressionTracks[2])
        if (!SampleExpressionTrack(&expressionTracks[2][item2], time, out2, loop)) return 0;
    return 1;
}
