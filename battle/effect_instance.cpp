// Effect instances from spawn to end, and the list that holds them.
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "engine/frame_timer.h"
#include "engine/sound/sound.h"

#include <cmath>
#include <new>
#include <vector>

namespace {
// Head and Tail are sentinels that never hold an effect. With them in place, linking and unlinking
// a live instance needs no case for the first or last position.
CEffectInstance* Head = nullptr;
CEffectInstance* Tail = nullptr;

constexpr uint32_t kNoHandle = 0xFFFFFFFFu;

// Every initialised instance has an entry; an entry's generation moves on when its instance
// ends, so older handles to it no longer resolve. Ended entries are reused.
struct HandleEntry {
    CEffectInstance* instance;
    uint32_t generation;
};
std::vector<HandleEntry> Handles;
// Indices of ended entries, reused last in, first out. The table itself never shrinks.
std::vector<uint32_t> FreeHandles;

// A reused entry keeps the generation that ReturnHandle moved on; a new entry starts at 1.
uint32_t TakeHandle(CEffectInstance* inst) {
    if (!FreeHandles.empty()) {
        uint32_t i = FreeHandles.back();
        FreeHandles.pop_back();
        Handles[i].instance = inst;
        return i;
    }
    Handles.push_back(HandleEntry{inst, 1});
    return uint32_t(Handles.size() - 1);
}

void ReturnHandle(uint32_t i) {
    // Also catches kNoHandle, which an instance has when it never took an entry.
    if (i >= Handles.size()) return;
    Handles[i].instance = nullptr;
    // Generation 0 is never handed out.
    if (++Handles[i].generation == 0) Handles[i].generation = 1;
    FreeHandles.push_back(i);
}

template <typename Act> void EachEffect(Act act) {
    if (!Head) return;
    for (CEffectInstance* e = Head->next; e && e != Tail;) {
        // The successor is read before the call because act may destroy e. It must not destroy
        // that successor, which is visited next.
        CEffectInstance* next = e->next;
        act(e);
        e = next;
    }
}
} // namespace

CEffectInstance::CEffectInstance()
    : definition(nullptr), emitters(nullptr), sounds(nullptr), time(0.0f), length(0.0f),
      followPosition(nullptr), followDirection(nullptr), alpha(1.0f), finished(0), releaseWhenFinished(0),
      loop(0), next(nullptr), prev(nullptr), handleIndex(kNoHandle) {}

// Meant for a freshly constructed instance: the arrays are assigned without freeing older ones,
// and length only grows from the constructor's zero. After false the caller must still call
// Destroy, which gives back the handle and the arrays made so far.
bool CEffectInstance::Init(const CEffectData* data, const CkldVector3* pos, const CkldVector3* dir,
                           uint32_t release) {
    position = pos ? *pos : CkldVector3();
    direction = dir ? *dir : CkldVector3();
    alpha = 1.0f;
    definition = data;
    releaseWhenFinished = release;
    if (handleIndex == kNoHandle) handleIndex = TakeHandle(this);
    time = 0.0f;
    finished = 0;
    loop = 0;
    if (data->emitterCount) {
        // Zeroed, so that if a later emitter fails to initialise, the ones not reached are still
        // all zero when Destroy hands them to FreeEmitterRuntime.
        emitters = new (std::nothrow) CEffectEmitterRuntime[data->emitterCount]();
        if (!emitters) return false;
    }
    if (data->soundCount) {
        sounds = new (std::nothrow) CEffectSoundRuntime[data->soundCount]();
        if (!sounds) return false;
    }
    for (uint32_t i = 0; i < data->emitterCount; ++i) {
        const tag_KLDEFCEMITTER* e = &data->emitters[i];
        if (e->end > length) length = e->end;
        if (!InitEmitterRuntime(&emitters[i], e, dir)) return false;
    }
    return true;
}

void CEffectInstance::SetTimeWrapped(float t) {
    // Removes whole loops: with length 3, a time of 7.5 becomes 7.5 - 2 * 3 = 1.5. A negative time
    // keeps its sign, and emitters are not reseeded here.
    time = length > 0.0f ? t - std::trunc(t / length) * length : t;
}

// Time moves first, so sounds and emitters both see the new, already wrapped time. The result is 1
// once every emitter window has passed.
uint32_t CEffectInstance::Update() {
    time += GetFrameSeconds();
    // A looping instance of no length does not wrap (it would never get below it).
    if (loop && length > 0.0f && time >= length) {
        // Keeps the overshoot instead of restarting at zero: at length 2, a time of 2.05 goes on
        // from 0.05. Emitters are reseeded once, even if a long frame skips several loops.
        time = std::fmod(time, length);
        for (uint32_t i = 0; i < definition->emitterCount; ++i)
            ReseedEmitterRuntime(&emitters[i], &definition->emitters[i], &direction);
    }
    UpdateSounds();
    return StepEmitters();
}

void CEffectInstance::UpdateSounds() {
    for (uint32_t i = 0; sounds && i < definition->soundCount; ++i) {
        const tag_KLDEFCSOUND* s = &definition->sounds[i];
        CEffectSoundRuntime* rt = &sounds[i];
        // A sound starts on the first update at or after its start time, so a long frame delays it
        // but does not skip it.
        if (rt->state == 0 && s->start <= time) {
            rt->copy = PlaySoundFree(s->soundId, s->playFlags, 1);
            if (rt->copy != SOUND_NO_COPY) {
                if (s->fade < 0)
                    FadeSound(s->soundId, rt->copy, 2, s->startVolume, s->volume, s->fade);
                else if (s->fade == 0)
                    SetSoundVolume(s->soundId, rt->copy, s->volume);
                else
                    FadeSound(s->soundId, rt->copy, 1, s->startVolume, s->volume, s->fade);
                SetSound3D(s->soundId, rt->copy, &position, 0);
            }
            // The state moves on even when no copy was available, so a failed start is not tried
            // again on the next frame.
            rt->state = s->playFlags == 1 ? 1 : 2;
        } else if (rt->state == 1 && s->stop <= time) {
            StopSound(s->soundId, rt->copy, 1);
        }
    }
}

uint32_t CEffectInstance::StepEmitters() {
    // Starts as done, so a definition without emitters finishes on its first update, whatever
    // sounds it has.
    uint32_t done = 1;
    for (uint32_t i = 0; i < definition->emitterCount; ++i) {
        const tag_KLDEFCEMITTER* e = &definition->emitters[i];
        // The end itself still counts as inside the window. A wrapped loop time stays below
        // length, the latest end, so a looping instance with a positive length never reports done.
        if (e->end >= time) done = 0;
        StepEmitter(&emitters[i], e, time);
    }
    finished = done;
    return done;
}

// The definition must still be alive, since its counts and sound ids drive the cleanup. The
// pointer is invalid after this call.
void CEffectInstance::Destroy() {
    for (uint32_t i = 0; emitters && definition && i < definition->emitterCount; ++i)
        FreeEmitterRuntime(&emitters[i], &definition->emitters[i]);
    delete[] emitters;
    emitters = nullptr;
    // Only looping sounds, in state 1, are stopped; a one-shot sound already started is left to
    // play out.
    for (uint32_t i = 0; sounds && definition && i < definition->soundCount; ++i)
        if (sounds[i].state == 1) StopSound(definition->sounds[i].soundId, sounds[i].copy, 1);
    delete[] sounds;
    sounds = nullptr;
    definition = nullptr;
    // Moves the generation on, so handles held elsewhere resolve to null from here.
    ReturnHandle(handleIndex);
    handleIndex = kNoHandle;
    // An instance that failed in MakeInstance was never linked, so both pointers are still null
    // and there is nothing to unlink.
    if (next && prev) {
        prev->next = next;
        next->prev = prev;
    }
    delete this;
}

void InitEffectList() {
    if (Head) return;
    Head = new CEffectInstance;
    Tail = new CEffectInstance;
    Head->next = Tail;
    Tail->prev = Head;
}

void ReleaseEffectList() {
    // Has to come before the sentinels are deleted, because the walk starts at Head and stops at
    // Tail.
    KillAllEffects();
    delete Head;
    delete Tail;
    Head = Tail = nullptr;
}

CEffectInstance* SpawnEffect(const CkldVector3* position, const CkldVector3* direction, uint32_t release,
                             uint16_t number) {
    if (!Head) return nullptr;
    CEffectDefinition* def = GetEffectDefinition(number);
    if (!def) return nullptr;
    CEffectInstance* inst = def->MakeInstance(position, direction, release);
    if (!inst) return nullptr;
    // Links the instance just before Tail, which keeps the list in spawn order; Tail->prev must be
    // read before it is overwritten.
    inst->prev = Tail->prev;
    inst->next = Tail;
    Tail->prev->next = inst;
    Tail->prev = inst;
    return inst;
}

void UpdateEffects() {
    // The instances and their emitters lie apart in memory: while one steps, the one after next
    // and the next one's emitters and particles are fetched.
    EachEffect([](CEffectInstance* e) {
        // Next may be the Tail sentinel, whose emitters are null, so nothing further is fetched.
        // Prefetching a null address does no harm.
        if (CEffectInstance* n = e->next) {
            __builtin_prefetch(n->next);
            if (const CEffectEmitterRuntime* r = n->emitters) {
                __builtin_prefetch(r);
                if (n->definition && n->definition->emitterCount && r->particles)
                    __builtin_prefetch(r->particles);
            }
        }
        // A finished instance without the release flag stays in the list and keeps being updated
        // until something destroys it.
        if (e->Update() && e->releaseWhenFinished) e->Destroy();
    });
}

void DrawEffects() {
    EachEffect([](CEffectInstance* e) { e->Draw(); });
}

void KillAllEffects() {
    EachEffect([](CEffectInstance* e) { e->Destroy(); });
}

void KillEffectsOf(const CEffectData* data) {
    EachEffect([data](CEffectInstance* e) {
        // Compares the address of the data, so two definitions with equal contents stay apart.
        // This must run before the data is freed.
        if (e->definition == data) e->Destroy();
    });
}

CEffectInstance* CEffectDefinition::MakeInstance(const CkldVector3* position, const CkldVector3* direction,
                                                 uint32_t release) {
    CEffectInstance* inst = new (std::nothrow) CEffectInstance;
    if (!inst) return nullptr;
    // The instance keeps a pointer to this definition's own data rather than a copy, so the
    // definition must outlive it.
    if (!inst->Init(&data, position, direction, release)) {
        inst->Destroy();
        return nullptr;
    }
    return inst;
}

CEffectHandle GetEffectHandle(const CEffectInstance* instance) {
    if (!instance || instance->handleIndex >= Handles.size()) return CEffectHandle{0, 0};
    return CEffectHandle{instance->handleIndex, Handles[instance->handleIndex].generation};
}

CEffectInstance* ResolveEffectHandle(CEffectHandle handle) {
    // Rejects the {0, 0} handle even when entry 0 is in use, as well as indices the table never
    // reached.
    if (handle.generation == 0 || handle.index >= Handles.size()) return nullptr;
    const HandleEntry& e = Handles[handle.index];
    return e.generation == handle.generation ? e.instance : nullptr;
}

CEffectInstance* GetFirstEffect() {
    // The walk that follows through GetNext ends at the Tail sentinel, not at null; Tail is the
    // node whose own next is null.
    return Head && Head->next != Tail ? Head->next : nullptr;
}

uint32_t CountEffects() {
    uint32_t n = 0;
    EachEffect([&n](CEffectInstance*) { ++n; });
    return n;
}
