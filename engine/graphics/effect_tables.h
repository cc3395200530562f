// The engine's two effect tables: the five built-in effects by number, and the custom effects
// numbered by the caller and compiled from effect-file text read out of a pack.
#pragma once

#include <cstddef>
#include <cstdint>

struct ShaderFx;

constexpr uint32_t kBuiltinEffectCount = 5;

int LoadBuiltinEffect(uint32_t n);
ShaderFx* GetBuiltinEffect(uint32_t n);
// Compiles `size` bytes of effect-file text as custom effect n (`name` is the entry's name).
int LoadPackEffect(const char* text, const char* name, uint32_t size, uint8_t n);
ShaderFx* GetPackEffect(uint8_t n);
uint8_t GetPackEffectCount();
void FreeEffects();
