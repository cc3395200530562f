/*
 * Walks the catalogue once, loading each sound that is not streamed and each effect definition as
 * it is met, and gathering the skins for a single call at the end. The packs must already be open.
 */
#include "tests/support/catalogue_loads.h"
#include "battle/effect_table.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "shell/resource_catalogue.h"
#include "shell/resource_catalogue_table.h"

#include <vector>

void LoadCatalogueSoundsAndEffects() {
    const CatalogueEntry* entries = GetCatalogueEntries();
    CPackFile* packs = GetPackFiles();
    // The table is sized before the loop puts definitions into its slots.
    ResizeEffectTable(FIRST_FREE_EFFECT);
    std::vector<CatalogueEntry> skins;
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
        const CatalogueEntry& e = entries[i];
        if (e.kind == CAT_SOUND && !e.stream)
            LoadSoundPack(&packs[e.pack], e.name, 0, e.slot, e.copies);
        else if (e.kind == CAT_EFFECT)
            LoadEffectDefinition(e.name, e.slot, 0, "Effect\\", &packs[e.pack]);
        else if (e.kind == CAT_SKIN)
            skins.push_back(e);
    }
    LoadCatalogueRows(skins.data(), skins.size(), ~0u, packs);
}
