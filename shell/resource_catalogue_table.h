// The fixed resource catalogue: every numbered slot that start-up fills, with its pack
// and entry name, in load order.
#pragma once

#include "engine/data_packs.h"
#include "engine/game_profile.h"

#include <cstddef>
#include <cstdint>

enum CatalogueKind : uint8_t { CAT_TEXTURE, CAT_MESH, CAT_SKIN, CAT_SOUND, CAT_EFFECT };

// Start-up phases, in the order they run: texture 0 before the settings file; the catalogue's
// base, ExData02, ExData01 and last groups; the initialisation's own three lists.
enum CataloguePhase : uint8_t {
    PHASE_S1,
    PHASE_C1,
    PHASE_C2,
    PHASE_C3,
    PHASE_C4,
    PHASE_I1,
    PHASE_I2,
    PHASE_I3
};

struct CatalogueEntry {
    uint8_t kind;
    uint8_t phase;
    uint8_t pack;
    uint8_t copies; // sounds: simultaneous copies
    uint8_t stream; // sounds: streamed rather than decoded whole
    uint16_t slot;
    const char* name;
};

struct CatalogueHitSphere {
    const char* bone;
    float radius;
};

const CatalogueEntry* GetCatalogueEntries();
size_t GetCatalogueEntryCount();
// The nine hit spheres of skinned model 1, by sphere index.
extern const CatalogueHitSphere Skin1HitSpheres[9];
