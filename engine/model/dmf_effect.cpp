// The effect hooks of dmf models.
#include "engine/model/dmf_effect.h"

namespace {
CDmfEffectHooks effectHooks;
}

void SetDmfEffectHooks(const CDmfEffectHooks* hooks) {
    effectHooks = hooks ? *hooks : CDmfEffectHooks{};
}

const CDmfEffectHooks* GetDmfEffectHooks() {
    return &effectHooks;
}
