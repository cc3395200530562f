// The device's fixed-function setup kept in records that survive a reset: the blend preset,
// 2D and 3D modes, world matrix, viewport, projection, directional lights, fog and the
// skinning method.
#pragma once

#include "engine/math/matrix.h"

#include <cstdint>

// Blend presets: 0 opaque, 1 alpha, 2 additive, 3 subtractive, 4 one-one,
// 5 destination-colour add, 6 negative.
enum BlendModeValue : uint32_t {
    BLEND_OPAQUE = 0,
    BLEND_ALPHA = 1,
    BLEND_ADD = 2,
    BLEND_SUBTRACT = 3,
    BLEND_ONE_ONE = 4,
    BLEND_DEST_COLOR_ADD = 5,
    BLEND_NEGATIVE = 6,
};

struct CLightRecord {
    CkldVector3 position;
    float range;
    CkldVector3 direction;
    uint8_t type;
    uint32_t diffuse, ambient, specular;
    uint8_t enabled;
};

struct CProjectionRecord {
    float fieldOfView; // whole degrees
    float aspect;
    float nearZ, farZ;
    CkldMatrix matrix;
    uint32_t viewportX, viewportY, viewportWidth, viewportHeight;
};

struct CFogRecord {
    uint32_t colour;
    float start, end;
    uint32_t enabled;
};

enum SkinningMethodValue : uint32_t {
    SKINNING_NON_INDEXED = 0,
    SKINNING_INDEXED = 1,
    SKINNING_SOFTWARE = 2,
    SKINNING_SKINMESH_EFFECT = 3,
    SKINNING_CUSTOM_EFFECT = 4,
};

void SetBlendMode(uint32_t preset);
uint32_t GetBlendMode();
// Sends a preset's three blend states without looking at the recorded one.
void SendBlendPreset(uint32_t preset);
void Set2DMode();
void Set3DMode();
void SetDeviceRenderState(uint32_t state, uint32_t value);
// The stencil test against 1 with the comparison `func` (on), or off; drawn pixels that pass
// write 1, so a shape drawn with GFXCMP_ALWAYS (or NOTEQUAL) marks where later draws show.
void SetStencilTest(bool on, uint32_t func);
void SetWorldMatrix(const CkldMatrix* matrix);
int SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height);

int SetProjection(int fieldOfView, float aspect, float nearZ, float farZ, int handedness);
int SetProjectionLH(int fieldOfView, float aspect, float nearZ, float farZ);
int SetProjectionRH(int fieldOfView, float aspect, float nearZ, float farZ);
CProjectionRecord* GetProjectionRecord();
CkldMatrix* GetProjectionMatrix(CkldMatrix* out);

void SetDirectionalLight(float range, const CkldVector3* direction, uint32_t diffuse, uint32_t ambient,
                         uint32_t specular, uint32_t slot);
void SetDirectionalLightSlot(float range, const CkldVector3* direction, uint32_t diffuse, uint32_t ambient,
                             uint32_t specular, uint32_t slot);
CLightRecord* GetLight(uint32_t slot);
CLightRecord* GetLightTable();
uint8_t GetLightCount();
void FreeLights();

void SetFog(uint32_t colour, float start, float end);
void ApplyFog(uint32_t colour, float start, float end);
CFogRecord* GetFogRecord();
// Fog record back to zero (start-up).
void ClearFogRecord();

void SetSkinningMethod(uint32_t mode);
uint32_t GetSkinningMethod();
// The custom effect that skins meshes under method 4; set by the effect module.
void SetSkinningEffectPointer(void* effect);
void* GetSkinningEffect();
