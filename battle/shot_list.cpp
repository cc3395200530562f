// The shot list and the shared tube and ribbon buffers.
#include "battle/shot_list.h"
#include "battle/effect_instance.h"
#include "battle/shot_draw.h"
#include "engine/graphics/quad_geometry.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "platform/gfx/gfx.h"

#include <cmath>
#include <cstdlib>
#include <new>

// Automatic serials run from 0 to 0x7FFE and then start again, so they never equal 0xFFFF, the
// value that asks for an automatic serial.
uint16_t ShotSerialCounter = 0;

namespace {
// Both sentinels are real CShot objects but not live shots. Between them each linked shot has a
// neighbour on both sides, and the walks recognise the tail by its null next.
CShot* ShotListHead = nullptr;
CShot* ShotListTail = nullptr;
uint32_t LiveShots = 0;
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
    // If the bytes cannot be had, the record is freed too, so a caller gets either a complete
    // buffer or null.
    if (!b->data) {
        free(b);
        return nullptr;
    }
    b->format = format;
    b->size = size;
    return b;
}

// The pointer is taken by reference and cleared, so freeing again does nothing and the getters
// answer null.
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
    // For s = 0 the quads are 0, 1, 4, 5 and 2, 3, 6, 7. Twenty rings give 19 segments of 24
    // indices, 456 in all, which fills the buffer exactly.
    for (uint32_t s = 0; s + 1 < SHOT_TUBE_RINGS; ++s) {
        uint16_t r = uint16_t(4 * s), n = uint16_t(4 * s + 4);
        out = WriteTwoSidedQuad(out, r, uint16_t(r + 1), n, uint16_t(n + 1));
        out = WriteTwoSidedQuad(out, uint16_t(r + 2), uint16_t(r + 3), uint16_t(n + 2), uint16_t(n + 3));
    }
}

// One strip of vertex pairs.
void WriteRibbonIndices(uint16_t* out) {
    // Neighbouring quads share a vertex pair: 0, 1, 2, 3 is followed by 2, 3, 4, 5. Forty vertices
    // make 19 quads of 12 indices, or 228.
    for (uint32_t k = 0; k + 1 < SHOT_RIBBON_VERTICES / 2; ++k) {
        uint16_t a = uint16_t(2 * k);
        out = WriteTwoSidedQuad(out, a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 3));
    }
}

void FillTubeCorners() {
    // The angles are ordered in opposite pairs, 45 with 225 and 135 with 315. Each strip therefore
    // spans the full width of the tube, and the two cross at right angles.
    const float degrees[4] = {45.0f, 225.0f, 135.0f, 315.0f};
    for (int i = 0; i < 4; ++i)
        TubeCorners[i].Set(std::cos(degrees[i] * kDegToRad), std::sin(degrees[i] * kDegToRad), 0.0f);
}

// A failure leaves the buffers made so far in place, and InitShots then releases them through
// FreeBuffers.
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
      prev(nullptr), owner(nullptr), target(nullptr), catcher(nullptr), effects(), serial(0), queueEntry(-1) {
}

CEffectInstance* CShot::Effect(uint32_t n) const {
    // The handle is resolved on each call, so an effect that has ended gives null and not a stale
    // pointer.
    return n < 3 ? ResolveEffectHandle(effects[n]) : nullptr;
}

void CShot::ReleaseEffect(uint32_t n) {
    if (n >= 3) return;
    if (CEffectInstance* e = ResolveEffectHandle(effects[n])) e->Destroy();
    // The slot is emptied even when its effect had already ended.
    effects[n] = CEffectHandle{};
}

namespace {
// What a summoned figure leaves: its effect, and its model instance given back.
struct FigureEnd {
    uint8_t category;
    uint16_t effect;
    uint16_t skin;
};
const FigureEnd FigureEnds[] = {
    {SHOT_CAT_FIGURE, 235, 0},
    {SHOT_CAT_WALKER, 277, 1},
    {SHOT_CAT_SUMMON, 448, 2},
    {SHOT_CAT_SUMMON_RUN, 448, 2},
};
const uint16_t FigureLoopSound = 74;

// All slots are searched, since a pointer left behind would refer to a deleted shot.
void ForgetShotSlots(CChara* fighter, const CShot* shot) {
    if (!fighter) return;
    for (CShot*& s : fighter->shots)
        if (s == shot) s = nullptr;
}
} // namespace

// References held elsewhere are removed before the memory goes: the fighters' slots, the queued
// draw, the trail arrays, the effects and the list links. The caller must not use the shot
// afterwards, and a walk must have read its next shot beforehand.
void CShot::Destroy() {
    SendShotDestroy(serial);
    for (const FigureEnd& f : FigureEnds) {
        if (f.category != param.category) continue;
        SpawnEffect(&position, nullptr, 1, f.effect);
        // The model instance is given back only if the figure held one. The third value of the
        // table row names the skin it came from.
        if (param.drawId != SHOT_NO_INSTANCE) SetSkinInstanceInUse(0, param.drawId, f.skin);
        if (f.category == SHOT_CAT_FIGURE) StopSound(FigureLoopSound, stageCount, 1);
    }
    // Owner, target and catcher may be the same fighter, and clearing its slots twice does no
    // harm.
    ForgetShotSlots(owner, this);
    ForgetShotSlots(target, this);
    ForgetShotSlots(catcher, this);
    ForgetQueuedShot(this);
    free(trail.points);
    free(trail.angles);
    trail.points = nullptr;
    trail.angles = nullptr;
    for (uint32_t i = 0; i < 3; ++i)
        ReleaseEffect(i);
    // The count is lowered only for a shot linked on both sides, and this must be decided while
    // its links are intact.
    if (prev && next && LiveShots) --LiveShots;
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    delete this;
}

// The shot stays in the list for now, so pointers to it remain valid until that update.
void CShot::Kill() {
    param.lifetime = 0;
}

namespace {
// A null vector passes, because the direction is optional.
bool Finite(const CkldVector3* v) {
    return !v || (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}
} // namespace

CShot* CreateShot(const CkldVector3* position, const CkldVector3* direction, float value, uint8_t type,
                  CChara* owner, CChara* target, uint16_t serial) {
    // A missing tail means the list is not set up. The type is checked here before any memory is
    // taken.
    if (!ShotListTail || LiveShots >= SHOT_LIVE_LIMIT || type >= SHOT_TYPE_COUNT) return nullptr;
    if (!Finite(position) || !Finite(direction) || !std::isfinite(value)) return nullptr;
    CShot* shot = new (std::nothrow) CShot();
    if (!shot) return nullptr;
    const bool automatic = serial == 0xFFFF;
    // The shot is set up before it is linked. If that fails it can be deleted directly: it is not
    // in the list or the live count, and the automatic serial has not been used up.
    if (!shot->InitShotByType(position, direction, value, type, owner, target,
                              automatic ? ShotSerialCounter : serial)) {
        delete shot;
        return nullptr;
    }
    // The counter moves on only after a successful automatic creation. After 0x7FFE it reaches
    // 0x7FFF and returns to 0.
    if (automatic && ++ShotSerialCounter >= 0x7FFF) ShotSerialCounter = 0;
    // The new shot goes in just before the tail. In an empty list the tail's previous entry is the
    // head, so no special case is needed.
    shot->prev = ShotListTail->prev;
    shot->next = ShotListTail;
    ShotListTail->prev->next = shot;
    ShotListTail->prev = shot;
    ++LiveShots;
    return shot;
}

CShot* FindShotBySerial(uint16_t serial) {
    if (!ShotListHead) return nullptr;
    // Serials can repeat after the counter wraps or when a caller supplies one, and the oldest
    // linked match is returned.
    for (CShot* s = ShotListHead->next; s && s->next; s = s->next)
        if (s->serial == serial) return s;
    return nullptr;
}

void UpdateShots() {
    if (!ShotListHead) return;
    CShot* shot = ShotListHead->next;
    while (shot && shot->next) {
        // The next shot is read first because the update may delete this one. A shot created
        // during the walk is linked before the tail, so it is updated in the same pass unless the
        // last shot created it.
        CShot* next = shot->next;
        shot->UpdateShot();
        shot = next;
    }
}

uint32_t GetLiveShotCount() {
    return LiveShots;
}

int InitShots() {
    // Setting up again first destroys the old shots, sentinels and buffers.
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
            // Destroy frees the shot and its links, so the next pointer is taken beforehand.
            CShot* next = shot->next;
            shot->Destroy();
            shot = next;
        }
    }
    LiveShots = 0;
    ShotSerialCounter = 0;
}

void ReleaseShots() {
    // The live shots must go first, since the walk and their unlinking need both sentinels.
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
