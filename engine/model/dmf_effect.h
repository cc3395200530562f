// What a dmf model needs of the battle world's effect system for its effect objects. The
// battle world fills the record at start-up; while it is empty, effect objects stay unbound.
#pragma once

#include <cstdint>

struct CDmfEffectHooks {
    uint16_t (*findDefinition)(const char* name); // lowest slot of that name, 0xFFFF when none
    void* (*makeInstance)(uint16_t slot);         // an unlisted instance; null without a definition
    void (*freeDefinition)(uint16_t slot);
    void (*destroyInstance)(void* instance);
    // Places the instance, sets its time (wrapped by its own length), steps its emitters and
    // draws it.
    void (*drawInstance)(void* instance, const float position[3], const float direction[3], float time);
};
void SetDmfEffectHooks(const CDmfEffectHooks* hooks);
const CDmfEffectHooks* GetDmfEffectHooks();
