// The translucent draw queue: entries gathered during the frame, sorted far to near by
// camera depth and drawn with depth writes off, each with its own blend preset.
#pragma once

#include "engine/graphics/quad_geometry.h"
#include "engine/math/matrix.h"

#include <cstdint>

struct CTextureRecord;

constexpr uint32_t kRenderQueueCapacity = 1024;
constexpr uint32_t kRenderQueueMaxChoices = 12;

enum RenderQueueKind : uint8_t {
    QUEUE_SPRITE_RECT = 0,
    QUEUE_SPRITE = 1,
    QUEUE_MESH_ALPHA = 3,
    QUEUE_MESH_FX = 9,
    QUEUE_EFFECT_ELEMENT = 10,
    QUEUE_CALLBACK = 11,
};

typedef void (*RenderQueueCallback)(uintptr_t userWord);

struct CRenderQueueEntry {
    CkldVector3 position;
    CkldVector3 viewPosition;
    CkldMatrix worldMatrix;
    TexelRect sourceRect;
    float size;
    uint32_t colour;
    uint32_t blendPreset;
    uint8_t textureChoices[kRenderQueueMaxChoices];
    uint8_t choiceCount;
    uint16_t resourceId;
    uint8_t emitterIndex;
    uint8_t kind;
    RenderQueueCallback callback;
    // The callback's argument (kind 11) or the effect instance (kind 10).
    uintptr_t userWord;
    // The caller's UV offset, copied at queue time (kind 9).
    float uvOffset[2];
};

struct CRenderQueue {
    CRenderQueueEntry entries[kRenderQueueCapacity];
    uint32_t count;
    CRenderQueueEntry* sorted[kRenderQueueCapacity];
};
extern CRenderQueue RenderQueue;

// What the queue draws with; the resource modules fill the entries they own.
struct CRenderQueueSources {
    uint32_t (*textureCount)();
    CTextureRecord* (*getTexture)(uint16_t id);
    uint32_t (*meshCount)();
    bool (*meshExists)(uint16_t id);
    void (*drawMeshAlpha)(uint16_t id, const CkldMatrix* world, uint8_t alpha);
    void (*drawMeshFx)(const CkldMatrix* world, uint32_t colour, const uint8_t* choices, uint8_t choiceCount,
                       const float* uvOffset, uint16_t id);
    void (*drawEffectElement)(const CkldMatrix* world, void* instance, uint8_t emitter, uint16_t particle);
};
void SetRenderQueueSources(const CRenderQueueSources* sources);
// The sources in use, for a module that fills its own entry.
CRenderQueueSources* GetRenderQueueSources();

void ClearRenderQueue();
void QueueSprite3D(const CkldMatrix* world, float size, const TexelRect* rect, uint32_t colour,
                   uint32_t blendPreset, uint16_t textureId);
void QueueMeshAlpha(const CkldVector3* position, const CkldMatrix* world, float size, uint8_t alpha,
                    uint32_t blendPreset, uint16_t meshId);
void QueueMeshFx(const CkldVector3* position, const CkldMatrix* world, float size, uint32_t colour,
                 const uint8_t* choices, uint32_t choiceCount, const float* uvOffset, uint32_t blendPreset,
                 uint16_t meshId);
void QueueEffectElement(const CkldMatrix* world, void* instance, uint32_t blendPreset, uint8_t emitter,
                        uint16_t particle);
void QueueCallback(const CkldVector3* position, float size, RenderQueueCallback callback, uintptr_t userWord);
void FlushRenderQueue();
