// Producers of queue entries and the flush: a stable sort of the entry pointers by
// view depth plus size, largest first, then each entry drawn by its kind.
#include "engine/graphics/render_queue.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture_record.h"
#include "platform/gfx/gfx.h"

#include <algorithm>
#include <cstring>

// Gathers translucent draws into one fixed array and plays them back in depth order. A producer
// checks its arguments, takes the slot at `count` through Begin, fills the fields its kind needs
// and then moves the count on. FlushRenderQueue sorts pointers rather than the large entries,
// hands them one by one to DrawEntry and empties the queue by resetting the count. The view matrix
// must be set before anything is queued, because depth is worked out at queue time, and the source
// table must be filled before textures or meshes are accepted.
CRenderQueue RenderQueue;

namespace {
CRenderQueueSources sources;

// A hook that is not installed counts as zero resources, so every id fails the `id < count` tests
// and is refused instead of calling through null.
uint32_t Count(uint32_t (*f)()) {
    return f ? f() : 0;
}

// The next free entry with its position and view position filled, or null when full or
// when there is no camera to measure depth with.
CRenderQueueEntry* Begin(const CkldVector3& position) {
    if (RenderQueue.count >= kRenderQueueCapacity) return nullptr;
    const CkldMatrix* view = GetCurrentViewMatrix();
    if (!view) return nullptr;
    // The slot is handed out without being reserved or cleared. It may still hold fields of an
    // earlier entry, so a producer must write every field that DrawEntry reads for its kind.
    CRenderQueueEntry* e = &RenderQueue.entries[RenderQueue.count];
    e->position = position;
    e->viewPosition = position.Transformed(*view);
    return e;
}

// Size acts as a radius, so an entry whose centre lies before the near plane can still pass. With
// nearZ 1, a centre at depth -2 and size 4 gives 2 and stays; size 2 gives 0 and is refused.
bool InFront(const CRenderQueueEntry* e, float size) {
    return e->viewPosition.z + size >= GetProjectionRecord()->nearZ;
}

CkldVector3 TranslationOf(const CkldMatrix& m) {
    return CkldVector3::Make(m.m[12], m.m[13], m.m[14]);
}

// An entry counts once the count moves past it; a refused one is overwritten by the next.
void Commit() {
    RenderQueue.count++;
}

void DrawEntry(const CRenderQueueEntry* e) {
    switch (e->kind) {
    case QUEUE_SPRITE_RECT:
    case QUEUE_SPRITE: {
        // The id was checked when it was queued, but the table may have changed before the flush,
        // so it is tested again here.
        if (e->resourceId >= Count(sources.textureCount) || !sources.getTexture) return;
        CTextureRecord* t = sources.getTexture(e->resourceId);
        if (t)
            t->DrawQuad3D(&e->worldMatrix, e->kind == QUEUE_SPRITE_RECT ? &e->sourceRect : nullptr,
                          e->colour);
        return;
    }
    case QUEUE_MESH_ALPHA:
        if (e->resourceId < Count(sources.meshCount) && sources.meshExists &&
            sources.meshExists(e->resourceId) && sources.drawMeshAlpha)
            sources.drawMeshAlpha(e->resourceId, &e->worldMatrix, uint8_t(e->colour >> 24));
        return;
    case QUEUE_MESH_FX:
        if (sources.drawMeshFx)
            sources.drawMeshFx(&e->worldMatrix, e->colour, e->textureChoices, e->choiceCount, e->uvOffset,
                               e->resourceId);
        return;
    case QUEUE_EFFECT_ELEMENT:
        if (e->userWord && sources.drawEffectElement)
            sources.drawEffectElement(&e->worldMatrix, reinterpret_cast<void*>(e->userWord), e->emitterIndex,
                                      e->resourceId);
        return;
    case QUEUE_CALLBACK:
        if (e->callback) e->callback(e->userWord);
        return;
    default:
        return;
    }
}
} // namespace

void SetRenderQueueSources(const CRenderQueueSources* s) {
    // The table is copied, so the caller's struct need not outlive the call. Null empties every
    // hook, including those a module filled in through GetRenderQueueSources.
    sources = s ? *s : CRenderQueueSources{};
}

CRenderQueueSources* GetRenderQueueSources() {
    return &sources;
}

void ClearRenderQueue() {
    memset(static_cast<void*>(RenderQueue.entries), 0, sizeof(RenderQueue.entries));
    memset(static_cast<void*>(RenderQueue.sorted), 0, sizeof(RenderQueue.sorted));
    RenderQueue.count = 0;
}

void QueueSprite3D(const CkldMatrix* world, float size, const TexelRect* rect, uint32_t colour,
                   uint32_t blendPreset, uint16_t textureId) {
    if (!world || textureId >= Count(sources.textureCount)) return;
    CRenderQueueEntry* e = Begin(TranslationOf(*world));
    if (!e) return;
    e->worldMatrix = *world;
    e->size = size;
    e->colour = colour;
    e->blendPreset = blendPreset;
    e->resourceId = textureId;
    e->kind = rect ? QUEUE_SPRITE_RECT : QUEUE_SPRITE;
    // Without a rectangle the slot keeps its old sourceRect; the kind chosen above makes DrawEntry
    // pass null instead of reading it.
    if (rect) e->sourceRect = *rect;
    if (InFront(e, size)) Commit();
}

void QueueMeshAlpha(const CkldVector3* position, const CkldMatrix* world, float size, uint8_t alpha,
                    uint32_t blendPreset, uint16_t meshId) {
    if (!position || !world || meshId >= Count(sources.meshCount)) return;
    CRenderQueueEntry* e = Begin(*position);
    if (!e) return;
    e->worldMatrix = *world;
    e->size = size;
    // Alpha goes into the top byte over white, so 0x80 becomes 0x80FFFFFF and DrawEntry shifts
    // 0x80 back out. The cast comes first because shifting a promoted int of 128 or more by 24
    // would reach the sign bit.
    e->colour = uint32_t(alpha) << 24 | 0xFFFFFF;
    e->blendPreset = blendPreset;
    e->resourceId = meshId;
    e->kind = QUEUE_MESH_ALPHA;
    Commit();
}

void QueueMeshFx(const CkldVector3* position, const CkldMatrix* world, float size, uint32_t colour,
                 const uint8_t* choices, uint32_t choiceCount, const float* uvOffset, uint32_t blendPreset,
                 uint16_t meshId) {
    if (!position || !world || meshId >= Count(sources.meshCount)) return;
    CRenderQueueEntry* e = Begin(*position);
    if (!e) return;
    e->worldMatrix = *world;
    e->size = size;
    e->colour = colour;
    e->blendPreset = blendPreset;
    e->resourceId = meshId;
    e->kind = QUEUE_MESH_FX;
    // The limit is applied before narrowing to a byte: 300 choices become 12, where a bare cast
    // would give 44. It also keeps the copy below inside textureChoices.
    e->choiceCount = uint8_t(std::min(choiceCount, kRenderQueueMaxChoices));
    if (!choices) e->choiceCount = 0;
    if (e->choiceCount) memcpy(e->textureChoices, choices, e->choiceCount);
    e->uvOffset[0] = uvOffset ? uvOffset[0] : 0.0f;
    e->uvOffset[1] = uvOffset ? uvOffset[1] : 0.0f;
    if (InFront(e, size)) Commit();
}

void QueueEffectElement(const CkldMatrix* world, void* instance, uint32_t blendPreset, uint8_t emitter,
                        uint16_t particle) {
    if (!world) return;
    CRenderQueueEntry* e = Begin(TranslationOf(*world));
    if (!e) return;
    e->worldMatrix = *world;
    e->size = 0.0f;
    e->blendPreset = blendPreset;
    // Only the pointer is stored, so the instance must stay alive until the flush.
    e->userWord = reinterpret_cast<uintptr_t>(instance);
    e->emitterIndex = emitter;
    e->resourceId = particle;
    e->kind = QUEUE_EFFECT_ELEMENT;
    if (InFront(e, 0.0f)) Commit();
}

void QueueCallback(const CkldVector3* position, float size, RenderQueueCallback callback,
                   uintptr_t userWord) {
    if (!callback || !position) return;
    CRenderQueueEntry* e = Begin(*position);
    if (!e) return;
    e->size = size;
    e->callback = callback;
    e->userWord = userWord;
    // No matrix, colour or preset is written for this kind. The flush leaves the blend mode alone
    // and the callback sets up its own state.
    e->kind = QUEUE_CALLBACK;
    if (InFront(e, size)) Commit();
}

void FlushRenderQueue() {
    CRenderQueue& q = RenderQueue;
    if (q.count == 0) return;
    uint32_t remembered = GetBlendMode();
    for (uint32_t i = 0; i < q.count; i++)
        q.sorted[i] = &q.entries[i];
    // Equal keys keep their queue order, so coincident entries do not swap between frames.
    std::stable_sort(q.sorted, q.sorted + q.count,
                     [](const CRenderQueueEntry* a, const CRenderQueueEntry* b) {
                         // The far edge decides the order, not the centre: depth 8 with size 5
                         // gives 13 and is drawn before depth 10 with size 1, which gives 11.
                         return a->viewPosition.z + a->size > b->viewPosition.z + b->size;
                     });
    // Translucent entries must not hide one another through the depth buffer. Depth writes are
    // still off on return; Set3DMode turns them on again.
    GfxSetRenderState(GFXRS_ZWRITEENABLE, 0);
    uint32_t inForce = remembered;
    for (uint32_t i = 0; i < q.count; i++) {
        const CRenderQueueEntry* e = q.sorted[i];
        if (e->kind != QUEUE_CALLBACK && e->blendPreset != inForce) {
            SetBlendMode(e->blendPreset);
            inForce = e->blendPreset;
        }
        DrawEntry(e);
        // A callback may have called SetBlendMode, so the mode is read back; otherwise the next
        // entry could be compared with a preset no longer in force.
        if (e->kind == QUEUE_CALLBACK) inForce = GetBlendMode();
    }
    q.count = 0;
    SetBlendMode(remembered);
}
