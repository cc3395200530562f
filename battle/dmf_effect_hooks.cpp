// The dmf effect hooks over the effect definition table and effect instances.
#include "battle/dmf_effect_hooks.h"
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "engine/model/dmf_effect.h"

namespace {

void* MakeInstance(uint16_t slot) {
    CEffectDefinition* def = GetEffectDefinition(slot);
    // Not in the live list: the model owns it and sets its time itself.
    return def ? def->MakeInstance(nullptr, nullptr, 0) : nullptr;
}

void DestroyInstance(void* instance) {
    static_cast<CEffectInstance*>(instance)->Destroy();
}

void DrawInstance(void* instance, const float position[3], const float direction[3], float time) {
    CEffectInstance* inst = static_cast<CEffectInstance*>(instance);
    const CkldVector3 p = CkldVector3::Make(position[0], position[1], position[2]);
    const CkldVector3 d = CkldVector3::Make(direction[0], direction[1], direction[2]);
    inst->SetPosition(&p);
    inst->SetDirection(&d);
    inst->SetTimeWrapped(time);
    inst->StepEmitters();
    inst->Draw();
}

} // namespace

void InstallDmfEffectHooks() {
    const CDmfEffectHooks hooks{FindEffectDefinition, MakeInstance, FreeEffectDefinition, DestroyInstance,
                                DrawInstance};
    SetDmfEffectHooks(&hooks);
}
