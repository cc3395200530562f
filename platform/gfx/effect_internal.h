// Between the effect source files: how an effect is described (its GLSL, parameters with
// defaults, techniques of passes with their render states, its sampler).
#pragma once

#include <cstddef>
#include <cstdint>

enum FxParamType : uint8_t { FXPT_FLOAT, FXPT_INT, FXPT_TEXTURE };

struct FxParamDesc {
    const char* name;
    FxParamType type;
    uint8_t rows, columns; // 1 x n vectors, 4 x 4 and 4 x 3 matrices
    uint16_t count;        // array elements
    float init[4];         // the value of a single vector or number
};

struct FxStateDesc {
    uint32_t state, value;
};

constexpr size_t FX_MAX_PASS_STATES = 4;
constexpr size_t FX_MAX_PASSES = 2;

struct FxPassDesc {
    const char* vertexEntry;
    const char* fragmentEntry;
    size_t stateCount;
    FxStateDesc states[FX_MAX_PASS_STATES];
};

struct FxTechniqueDesc {
    const char* name;
    size_t passCount;
    FxPassDesc passes[FX_MAX_PASSES];
};

struct FxSamplerDesc {
    uint32_t minFilter, magFilter, mipFilter, addressU, addressV;
};

constexpr size_t FX_MAX_SOURCES = 2;

struct FxEffectDesc {
    const char* name;
    const char* sources[FX_MAX_SOURCES]; // joined in order after the shared part; null ends
    const FxParamDesc* params;
    size_t paramCount;
    const FxTechniqueDesc* techniques;
    size_t techniqueCount;
    FxSamplerDesc sampler;
};

// The five built-in effects by number, and the game's own effect.
const FxEffectDesc* FxBuiltinDesc(uint32_t n);
const FxEffectDesc* FxGameEffectDesc();
// The part every program starts with.
const char* FxCommonSource();
