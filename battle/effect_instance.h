// Live effects: instances spawned from a definition, kept in spawn order in one list,
// updated, played and ended here.
#pragma once

#include "battle/particles.h"
#include "engine/math/matrix.h"

#include <cstdint>

struct CEffectSoundRuntime {
    uint8_t copy;
    uint32_t state; // 0 waiting, 1 playing a looping sound, 2 done
};

// Names a live instance without pointing at it: a holder that may outlive the instance keeps
// this and resolves it each time; an ended instance resolves to null.
struct CEffectHandle {
    uint32_t index;
    uint32_t generation; // 0 never names an instance
};

struct CEffectInstance {
    const CEffectData* definition;
    CEffectEmitterRuntime* emitters;
    CEffectSoundRuntime* sounds;
    float time;
    float length; // the latest end of all emitter windows
    CkldVector3 position;
    const CkldVector3* followPosition; // copied into position before every draw
    CkldVector3 direction;             // degrees
    const CkldVector3* followDirection;
    float alpha;
    uint32_t finished;
    uint32_t releaseWhenFinished;
    uint32_t loop;
    CEffectInstance* next;
    CEffectInstance* prev;
    uint32_t handleIndex; // its entry in the handle table, from Init to Destroy

    CEffectInstance();
    // False when an array cannot be allocated.
    bool Init(const CEffectData* data, const CkldVector3* pos, const CkldVector3* dir, uint32_t release);
    uint32_t Update();
    void UpdateSounds();
    uint32_t StepEmitters();
    // Frees everything, stops its looping sounds, unlinks and deletes the instance.
    void Destroy();

    void SetTime(float t) { time = t; }
    float GetTime() const { return time; }
    void SetTimeWrapped(float t);
    void SetPosition(const CkldVector3* v) { position.Copy(v); }
    CkldVector3* GetPosition() { return &position; }
    void SetFollowPosition(const CkldVector3* v) { followPosition = v; }
    void SetDirection(const CkldVector3* v) { direction.Copy(v); }
    CkldVector3* GetDirection() { return &direction; }
    void SetFollowDirection(const CkldVector3* v) { followDirection = v; }
    void SetAlpha(float a) { alpha = a; }
    void SetLoop(uint32_t on) {
        loop = on;
        if (on) releaseWhenFinished = 0;
    }
    uint32_t IsFinished() const { return finished; }
    uint32_t GetReleaseWhenFinished() const { return releaseWhenFinished; }
    CEffectInstance* GetNext() const { return next; }
    CEffectInstance* GetPrev() const { return prev; }
    void SetNext(CEffectInstance* n) { next = n; }
    void SetPrev(CEffectInstance* p) { prev = p; }

    // Drawing (effect_draw.cpp).
    void Draw();
    void DrawQueuedEmitter(const CkldMatrix* world, uint8_t emitter, uint16_t particle);
};

// The list's two sentinels; SpawnEffect gives null before this has run.
void InitEffectList();
void ReleaseEffectList();
// Device part and list: the built-in effect shader, the ribbon buffers and the list; 1 or 0.
int InitEffectSystem();
void ReleaseEffectSystem();

CEffectInstance* SpawnEffect(const CkldVector3* position, const CkldVector3* direction, uint32_t release,
                             uint16_t number);
void UpdateEffects();
void DrawEffects();
void KillAllEffects();
// Ends every instance spawned from that data (its definition is going away).
void KillEffectsOf(const CEffectData* data);
// The handle of an initialised instance ({0, 0} for null or a sentinel), and the instance a
// handle names, null once that instance has been destroyed.
CEffectHandle GetEffectHandle(const CEffectInstance* instance);
CEffectInstance* ResolveEffectHandle(CEffectHandle handle);
// The first live instance (null when none), for walking the list.
CEffectInstance* GetFirstEffect();
uint32_t CountEffects();
