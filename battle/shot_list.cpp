// The shot list and the shared tube and ribbon buffers.
#include "battle/shot_list.h"
#include "battle/effect_instance.h"
#include "engine/graphics/quad_geometry.h"
#include "platform/gfx.h"

#include <cmath>
#include <cstdlib>
#include <new>

uint16_t ShotSerialCounter = 0;

namespace {
CShot* ShotListHead = nullptr;
CShot* ShotListTail = nullptr;
CShotBuffer* TubeVertices = nullptr;
CShotBuffer* TubeIndices = nullptr;
CShotBuffer* RibbonVertices = nullptr;
CShotBuffer* RibbonIndices = nullptr;
CkldVector3 TubeCorners[4];

const uint32_t TubeFormat = GFXFVF_XYZ | GFXFVF_TEX1;
const uint32_t RibbonFormat = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;

CShotBuffer* CreateBuffer(uint32_t format, uint32_t size) {
    CShotBuffer* b = static_cast<CShotBuffer*>(calloc(1, sizeof(CShotBuffer)));
    if (!b) return nullptr;
    b->data = static_cast<uint8_t*>(calloc(1, size));
    if (!b->data) {
        free(b);
        return nullptr;
    }
    b->format = format;
    b->size = size;
    return b;
}

void FreeBuffer(CShotBuffer*& b) {
    if (!b) return;
    free(b->data);
    free(b);
    b = nullptr;
}

uint16_t* IndicesOf(CShotBuffer* b) {
    return reinterpret_cast<uint16_t*>(b->data);
}

// Each segment joins ring s to ring s + 1 with two crossed strips: corners 0-1 and 2-3.
void WriteTubeIndices(uint16_t* out) {
    for (uint32_t s = 0; s + 1 < SHOT_TUBE_RINGS; ++s) {
        uint16_t r = uint16_t(4 * s), n = uint16_t(4 * s + 4);
        out = WriteTwoSidedQuad(out, r, uint16_t(r + 1), n, uint16_t(n + 1));
        out = WriteTwoSidedQuad(out, uint16_t(r + 2), uint16_t(r + 3), uint16_t(n + 2), uint16_t(n + 3));
    }
}

// One strip of vertex pairs.
void WriteRibbonIndices(uint16_t* out) {
    for (uint32_t k = 0; k + 1 < SHOT_RIBBON_VERTICES / 2; ++k) {
        uint16_t a = uint16_t(2 * k);
        out = WriteTwoSidedQuad(out, a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 3));
    }
}

void FillTubeCorners() {
    const float degrees[4] = {45.0f, 225.0f, 135.0f, 315.0f};
    for (int i = 0; i < 4; ++i)
        TubeCorners[i].Set(std::cos(degrees[i] * kDegToRad), std::sin(degrees[i] * kDegToRad), 0.0f);
}

bool CreateBuffers() {
    TubeVertices = CreateBuffer(TubeFormat, SHOT_TUBE_VERTICES * GfxVertexSize(TubeFormat));
    if (!TubeVertices) return false;
    TubeIndices = CreateBuffer(0, SHOT_TUBE_INDICES * sizeof(uint16_t));
    if (!TubeIndices) return false;
    WriteTubeIndices(IndicesOf(TubeIndices));
    FillTubeCorners();
    RibbonVertices = CreateBuffer(RibbonFormat, SHOT_RIBBON_VERTICES * GfxVertexSize(RibbonFormat));
    if (!RibbonVertices) return false;
    RibbonIndices = CreateBuffer(0, SHOT_RIBBON_INDICES * sizeof(uint16_t));
    if (!RibbonIndices) return false;
    WriteRibbonIndices(IndicesOf(RibbonIndices));
    return true;
}

void FreeBuffers() {
    FreeBuffer(TubeVertices);
    FreeBuffer(TubeIndices);
    FreeBuffer(RibbonVertices);
    FreeBuffer(RibbonIndices);
}
} // namespace

CShot::CShot()
    : alpha(255), hitCounts(), stageCount(0), hitTimers(), stageTimer(0.0f), param(), trail(), next(nullptr),
      prev(nullptr), owner(nullptr), target(nullptr), effects(), serial(0) {}

void CShot::Destroy() {
    free(trail.points);
    free(trail.angles);
    trail.points = nullptr;
    trail.angles = nullptr;
    for (CEffectInstance*& e : effects) {
        if (e) e->Destroy();
        e = nullptr;
    }
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    delete this;
}

int InitShots() {
    if (ShotListHead) ReleaseShots();
    ShotListHead = new (std::nothrow) CShot();
    ShotListTail = new (std::nothrow) CShot();
    if (!ShotListHead || !ShotListTail) return 0;
    ShotListHead->next = ShotListTail;
    ShotListTail->prev = ShotListHead;
    if (CreateBuffers()) return 1;
    FreeBuffers();
    return 0;
}

void ClearShots() {
    if (ShotListHead && ShotListTail) {
        CShot* shot = ShotListHead->next;
        while (shot && shot->next) {
            CShot* next = shot->next;
            shot->Destroy();
            shot = next;
        }
    }
    ShotSerialCounter = 0;
}

void ReleaseShots() {
    ClearShots();
    delete ShotListHead;
    delete ShotListTail;
    ShotListHead = nullptr;
    ShotListTail = nullptr;
    FreeBuffers();
}

CShot* GetShotListHead() {
    return ShotListHead;
}
CShot* GetShotListTail() {
    return ShotListTail;
}

CShotBuffer* GetShotTubeVertexBuffer() {
    return TubeVertices;
}
CShotBuffer* GetShotTubeIndexBuffer() {
    return TubeIndices;
}
CShotBuffer* GetShotRibbonVertexBuffer() {
    return RibbonVertices;
}
CShotBuffer* GetShotRibbonIndexBuffer() {
    return RibbonIndices;
}
const CkldVector3* GetShotTubeCorners() {
    return TubeCorners;
}
