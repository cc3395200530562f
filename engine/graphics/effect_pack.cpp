// Custom effects from pack entries.
#include "engine/graphics/effect_pack.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/pack_file.h"

#include <cstdlib>

// Compiles a named pack entry into custom effect n and selects one for skinning; any failed step
// gives 0 or null.
int LoadEffectPack(const CPackFile* pack, const char* entryName, uint8_t n) {
    if (!pack) return 0;
    const tag_KLDPACKENTRY* entry = pack->FindEntry(entryName);
    if (!entry) return 0;
    uint8_t* bytes = pack->ReadEntry(entry);
    if (!bytes) return 0;
    int ok = LoadPackEffect(reinterpret_cast<const char*>(bytes), entryName, entry->size, n);
    // The buffer is freed whether or not the effect compiled.
    free(bytes);
    return ok;
}

ShaderFx* SetSkinningEffect(uint8_t n) {
    ShaderFx* fx = n < GetPackEffectCount() ? GetPackEffect(n) : nullptr;
    // An unusable number clears the former skinning effect.
    SetSkinningEffectPointer(fx);
    return fx;
}
