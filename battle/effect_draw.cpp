// Effect drawing. The device draw calls for sprites, meshes and ribbons come with the engine's
// draw front; until then an instance only takes its followed position and direction.
#include "battle/effect_instance.h"
#include "battle/effect_table.h"

void CEffectInstance::Draw() {
    if (followPosition) position = *followPosition;
    if (followDirection) direction = *followDirection;
}

void CEffectInstance::DrawQueuedEmitter(const CkldMatrix*, uint8_t, uint16_t) {}

int InitEffectSystem() {
    InitEffectList();
    return 1;
}

void ReleaseEffectSystem() {
    ReleaseEffectList();
    FreeAllEffectDefinitions();
}
