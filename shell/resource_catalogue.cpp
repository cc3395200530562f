// The catalogue rows into their fixed slots, one locked step per load.
#include "shell/resource_catalogue.h"
#include "engine/data_packs.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"
#include "engine/sound/sound.h"
#include "shell/loading_lock.h"
#include "shell/loading_screens.h"

#include <cstdio>

// Loads catalogue rows from the packs into their numbered slots. The public loaders choose the
// phases, LoadCatalogueRows walks the table in order and holds the loading lock around each load,
// and LoadCatalogueEntry picks the engine loader by kind. LoadStartupTexture calls
// LoadCatalogueEntry directly, without the lock. Effect rows go through the two pointers here,
// which must be set before such a row can load.
CatalogueEffectLoader CatalogueEffects = {nullptr, nullptr};

namespace {
const char EffectFolder[] = "Effect\\";

// One bit per phase: PHASE_C1 (1) and PHASE_C3 (3) together give the mask 2 | 8 = 10.
uint32_t PhaseBit(uint8_t phase) {
    return 1u << phase;
}

// Skinned model 1's hit spheres; a missing bone is noted and start-up goes on.
void SetSkin1HitSpheres() {
    CSkinMeshRecord* skin = GetSkin(1);
    // An empty slot 1 is no error; the spheres are just not set.
    if (!skin) return;
    skin->SetHitSphereCount(9);
    for (uint32_t i = 0; i < 9; ++i)
        if (!skin->SetHitSphere(Skin1HitSpheres[i].bone, Skin1HitSpheres[i].radius, 0, i))
            std::fprintf(stderr, "skinned model 1 has no bone %s\n", Skin1HitSpheres[i].bone);
}
} // namespace

int LoadCatalogueEntry(const CatalogueEntry& e, CPackFile* packs) {
    if (e.pack >= DATA_PACK_COUNT) return 0;
    CPackFile* pack = &packs[e.pack];
    switch (e.kind) {
    case CAT_TEXTURE:
        return LoadTexturePack(pack, e.name, e.slot) ? 1 : 0;
    case CAT_MESH:
        return LoadMeshPack(pack, e.name, e.slot) ? 1 : 0;
    case CAT_SKIN:
        return LoadSkinPack(pack, e.name, e.slot) ? 1 : 0;
    case CAT_SOUND:
        if (e.stream) return LoadStreamPack(pack, e.name, e.slot, e.copies) ? 1 : 0;
        return LoadSoundPack(pack, e.name, 0, e.slot, e.copies) ? 1 : 0;
    case CAT_EFFECT:
        if (!CatalogueEffects.load) return 0;
        return CatalogueEffects.load(e.name, e.slot, 1, EffectFolder, pack) ? 1 : 0;
    }
    return 0;
}

int LoadCatalogueRows(const CatalogueEntry* entries, size_t count, uint32_t phaseMask, CPackFile* packs) {
    const PackReadRun run(packs, DATA_PACK_COUNT);
    bool effectsSized = false;
    for (size_t i = 0; i < count; ++i) {
        const CatalogueEntry& e = entries[i];
        if (!(phaseMask & PhaseBit(e.phase))) continue;
        // The flag is local, so each call that meets an effect row sizes the table once more,
        // before its first definition.
        if (e.kind == CAT_EFFECT && !effectsSized) {
            if (CatalogueEffects.resize) CatalogueEffects.resize(FIXED_EFFECT_COUNT);
            effectsSized = true;
        }
        EnterLoadingLock();
        if (!LoadCatalogueEntry(e, packs)) {
            std::fprintf(stderr, "cannot load %s into slot %u\n", e.name, unsigned(e.slot));
            // Leaves the lock as well, so this path must not call LeaveLoadingLock.
            EndLoadingScreen();
            return 0;
        }
        LeaveLoadingLock();
        // The run ends where the next table row, whatever its phase, is not a skinned model. The
        // test for the last row comes first so that entries[count] is never read.
        bool skinRunEnds = e.kind == CAT_SKIN && (i + 1 == count || entries[i + 1].kind != CAT_SKIN);
        if (skinRunEnds) SetSkin1HitSpheres();
    }
    return 1;
}

int LoadStartupTexture() {
    const CatalogueEntry* entries = GetCatalogueEntries();
    CPackFile* packs = GetPackFiles();
    // The first failure stops the search; a table without a PHASE_S1 row counts as success.
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i)
        if (entries[i].phase == PHASE_S1 && !LoadCatalogueEntry(entries[i], packs)) return 0;
    return 1;
}

int LoadResourceCatalogue() {
    uint32_t mask = PhaseBit(PHASE_C1) | PhaseBit(PHASE_C2) | PhaseBit(PHASE_C3) | PhaseBit(PHASE_C4);
    return LoadCatalogueRows(GetCatalogueEntries(), GetCatalogueEntryCount(), mask, GetPackFiles());
}

int LoadInitGameResources() {
    uint32_t mask = PhaseBit(PHASE_I1) | PhaseBit(PHASE_I2) | PhaseBit(PHASE_I3);
    return LoadCatalogueRows(GetCatalogueEntries(), GetCatalogueEntryCount(), mask, GetPackFiles());
}
