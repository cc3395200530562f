// Effect definition files from damaged or modded packs: parse, spawn and step an instance.
#include "battle/effect_file.h"
#include "battle/particles.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CEffectData d{};
    if (!ParseEffectData(data, size, &d)) return 0;
    for (uint32_t i = 0; i < d.emitterCount; ++i) {
        const tag_KLDEFCEMITTER* e = &d.emitters[i];
        // Keep each run small: very large particle counts only cost time here.
        if (uint32_t(e->particleCount) * (e->segments + 1u) > 20000) continue;
        CEffectEmitterRuntime rt{};
        CkldVector3 dir;
        if (InitEmitterRuntime(&rt, e, &dir)) {
            for (float t : {-1.0f, 0.0f, 0.3f, e->start, e->end, 5.0f})
                StepEmitter(&rt, e, t);
            ReseedEmitterRuntime(&rt, e, &dir);
        }
        FreeEmitterRuntime(&rt, e);
    }
    FreeEffectData(&d);
    return 0;
}
