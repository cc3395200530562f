// Effects: GLSL programs grouped into named techniques of one or more passes, each pass with
// the render states it sets; parameters set by name that keep their values (starting from the
// effect's defaults) and are sent at every pass; the sampler states of the effect's texture.
// Begin saves every render state the technique's passes change and End restores them.
// Draws between BeginPass and EndPass go through the device as usual (GfxDrawPrimitiveUP and
// the mesh draws) and are shaded by the pass. Matrices are the device's: row vectors,
// 16 floats row by row; a 4x3 parameter keeps the first three columns of each row.
#pragma once

#include <cstddef>
#include <cstdint>

struct GfxTexture;
struct ShaderFx;

// The built-in effects, by number.
enum FxBuiltin : uint32_t {
    FX_EFFECTS = 0,     // static meshes and the effect system
    FX_SKINMESH = 1,    // skinned meshes
    FX_DIRECTX9DMF = 2, // dmf models
    FX_BASICFILTER = 3, // screen filters
    FX_GAUSSFILTER = 4, // two-pass blur
    FX_BUILTIN_COUNT = 5,
};

// Vertex attribute slots beyond the device's vertex formats, for skinned vertices.
constexpr uint32_t FX_ATTRIB_BLENDWEIGHT = 5;  // four floats
constexpr uint32_t FX_ATTRIB_BLENDINDICES = 6; // four bytes

// Compiles built-in effect n (needs the device); null when n is out of range or it fails.
ShaderFx* FxCreateBuiltin(uint32_t n);
// Compiles an effect from effect-file text. The game's shader file is written for another
// shader language, which this device cannot compile: any non-empty text gives the program's
// own game effect, which offers the techniques and parameters the game's file is known to
// have. Null for empty text or when compiling fails.
ShaderFx* FxCreateFromText(const void* text, size_t size);
void FxRelease(ShaderFx* fx);
// The effect's name ("Effects", ... "QZVEffects").
const char* FxGetName(const ShaderFx* fx);

// 0 when the effect has no such technique; the previous one stays.
int FxSetTechnique(ShaderFx* fx, const char* name);
const char* FxGetTechnique(const ShaderFx* fx);
bool FxHasTechnique(const ShaderFx* fx, const char* name);
bool FxHasParameter(const ShaderFx* fx, const char* name);

// Setters by name; 0 for an unknown name or a parameter of another kind. Values beyond the
// parameter's size are ignored, missing ones keep their value.
int FxSetValue(ShaderFx* fx, const char* name, const void* data, size_t bytes); // raw floats or ints
int FxSetFloat(ShaderFx* fx, const char* name, float value);
int FxSetFloatArray(ShaderFx* fx, const char* name, const float* values, size_t count);
int FxSetVector(ShaderFx* fx, const char* name, const float* xyzw); // four floats
int FxSetInt(ShaderFx* fx, const char* name, int value);
int FxSetMatrix(ShaderFx* fx, const char* name, const float* m16);
int FxSetMatrixArray(ShaderFx* fx, const char* name, const float* m16s, size_t count);
// The effect keeps the texture pointer like any other value: set it again (or to null)
// before the texture is released.
int FxSetTexture(ShaderFx* fx, const char* name, GfxTexture* texture);
// Reads back float values (for tests and callers that keep constants); 0 for an unknown name.
int FxGetFloatArray(const ShaderFx* fx, const char* name, float* out, size_t count);
int FxGetInt(const ShaderFx* fx, const char* name, int* out);

// Begin: *passes gets the technique's pass count; the render states its passes set are saved.
int FxBegin(ShaderFx* fx, uint32_t* passes);
// Applies pass i: its render states, its program with every parameter, the effect's sampler.
int FxBeginPass(ShaderFx* fx, uint32_t pass);
int FxEndPass(ShaderFx* fx);
// Restores the render states saved at Begin.
int FxEnd(ShaderFx* fx);
