// The effect slots of a fighter: which handle a slot number names.
#include "fighter/chara.h"

// Slot numbers resolve in order: the five single handles, the skill range, then one handle per
// bit. GetEffectSlot turns the handle found into the live effect, and a number outside these
// ranges gives null.
CEffectHandle* CChara::GetEffectSlotHandle(uint8_t slot) {
    switch (slot) {
    case 0:
        return &effectSlot0;
    case 1:
        return &effectSlot1;
    case 2:
        return &effectSlot2;
    case 3:
        return &effectSlot3;
    case 4:
        return &effectSlot4;
    default:
        break;
    }
    if (slot >= EFFECT_SLOT_SKILL_FIRST && slot < EFFECT_SLOT_SKILL_FIRST + EFFECT_SLOT_SKILL_COUNT)
        return &effectSlots[slot - EFFECT_SLOT_SKILL_FIRST];
    // Without a bits array, or past bitCount, the slot falls through to null.
    if (slot >= EFFECT_SLOT_BIT_FIRST && slot - EFFECT_SLOT_BIT_FIRST < bitCount && bits)
        return &bits[slot - EFFECT_SLOT_BIT_FIRST].effect;
    return nullptr;
}

CEffectInstance* CChara::GetEffectSlot(uint8_t slot) {
    CEffectHandle* h = GetEffectSlotHandle(slot);
    return h ? ResolveEffectHandle(*h) : nullptr;
}
