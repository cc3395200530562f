// Effect tables: effects are made on demand and live until FreeEffects.
#include "engine/graphics/effect_tables.h"

#include "platform/gfx/effect.h"

#include <vector>

namespace {
std::vector<ShaderFx*> builtinEffects; // empty until the first load, then 5 entries
std::vector<ShaderFx*> packEffects;    // the count is a byte: at most 255 entries
constexpr size_t kMaxPackEffects = 255;
} // namespace

int LoadBuiltinEffect(uint32_t n) {
    if (builtinEffects.empty()) builtinEffects.assign(kBuiltinEffectCount, nullptr);
    if (n >= kBuiltinEffectCount) return 0;
    FxRelease(builtinEffects[n]);
    builtinEffects[n] = FxCreateBuiltin(n);
    return builtinEffects[n] ? 1 : 0;
}

ShaderFx* GetBuiltinEffect(uint32_t n) {
    return n < builtinEffects.size() ? builtinEffects[n] : nullptr;
}

int LoadPackEffect(const char* text, const char* name, uint32_t size, uint8_t n) {
    (void)name;
    // Number 255 would need a count of 256, which a byte cannot hold.
    if (n >= kMaxPackEffects) return 0;
    if (n >= packEffects.size()) packEffects.resize(size_t(n) + 1, nullptr);
    FxRelease(packEffects[n]);
    packEffects[n] = FxCreateFromText(text, size);
    return packEffects[n] ? 1 : 0;
}

ShaderFx* GetPackEffect(uint8_t n) {
    return n < packEffects.size() ? packEffects[n] : nullptr;
}

uint8_t GetPackEffectCount() {
    return uint8_t(packEffects.size());
}

void FreeEffects() {
    for (ShaderFx* fx : packEffects)
        FxRelease(fx);
    packEffects.clear();
    for (ShaderFx* fx : builtinEffects)
        FxRelease(fx);
    builtinEffects.clear();
}
