// Loading the fixed resource slots of the catalogue at start-up.
#pragma once

#include "shell/resource_catalogue_table.h"

#include <cstddef>
#include <cstdint>

struct CPackFile;

enum : uint16_t { FIXED_EFFECT_COUNT = 459 };

// The battle world's effect-definition table: sizing it and loading one definition (entry
// name, number, check flag, texture folder, pack). Empty until the battle world is linked
// in; while empty every effect-definition load fails.
struct CatalogueEffectLoader {
    void (*resize)(uint16_t n);
    bool (*load)(const char* entryName, uint16_t number, uint32_t check, const char* folder,
                 const CPackFile* pack);
};
extern CatalogueEffectLoader CatalogueEffects;

// One catalogue row into its slot, from the pack array; 1 or 0.
int LoadCatalogueEntry(const CatalogueEntry& entry, CPackFile* packs);

// Loads, in table order, every row whose phase is in the mask (bit per phase), each load as
// one locked step. The effect table is sized to 459 before the first definition, and
// skinned model 1 gets its nine hit spheres after the run of skinned models. A failed load
// ends the list at once through the end of the loading screen: 0.
int LoadCatalogueRows(const CatalogueEntry* entries, size_t count, uint32_t phaseMask, CPackFile* packs);

// Texture 0 before the settings file is read; no drawing thread runs yet, so no lock.
int LoadStartupTexture();
// The catalogue's share: the base packs, ExData02, ExData01, then the last definitions.
int LoadResourceCatalogue();
// The game initialisation's own three lists.
int LoadInitGameResources();
