// What an effect instance keeps per emitter: the evaluated key track, trail afterimages, path
// points and particles, and how they are born and stepped.
#pragma once

#include "battle/effect_file.h"

#include <cstdint>

// A key without its time.
struct CEffectEmitterState {
    CkldVector3 position;
    CkldVector3 rotation;
    CkldVector3 scale;
    uint8_t alpha, red, green, blue;
    uint8_t textureMap[8];
    float offsetU, offsetV;
};

struct CEffectParticle {
    CkldVector3 offset;
    CkldVector3* points; // n + 1: past offsets (trail) or the particle's own path; null otherwise
    CkldVector3 baseOffset;
    CkldVector3 direction;
};

struct CEffectEmitterRuntime {
    CEffectEmitterState current;
    float lastTrailTime;
    CEffectEmitterState* trail; // n afterimages, newest first
    CkldVector3* pathPoints;    // n + 1 (path without trail)
    CEffectParticle* particles;
};

// The key track at time into out; true while the time is inside the keyed window. An emitter
// without keys leaves out as it is and gives false.
bool EvaluateEmitterKeys(CEffectEmitterState* out, float time, const tag_KLDEFCEMITTER* emitter);
// One invisible key at the emitter's start when time lies in its window.
void InsertDefaultKey(float time, tag_KLDEFCEMITTER* emitter);
// Fills segments + 1 points by the path mode.
void ComputePathPoints(const tag_KLDEFCEMITTER* emitter, CkldVector3* points);

// Whether the emitter keeps a trail (a trail of no segments is none).
inline bool EmitterHasTrail(const tag_KLDEFCEMITTER* e) {
    return (e->flags & EFC_TRAIL) && e->segments > 0;
}
inline bool EmitterHasPathPoints(const tag_KLDEFCEMITTER* e) {
    return (e->flags & EFC_PATH) && !EmitterHasTrail(e);
}

// Allocates the runtime's arrays and gives birth to its particles (direction null: none was
// given). False when an allocation fails.
bool InitEmitterRuntime(CEffectEmitterRuntime* rt, const tag_KLDEFCEMITTER* e, const CkldVector3* direction);
// New path points and particle births at a wrap of a looping instance.
void ReseedEmitterRuntime(CEffectEmitterRuntime* rt, const tag_KLDEFCEMITTER* e,
                          const CkldVector3* direction);
void FreeEmitterRuntime(CEffectEmitterRuntime* rt, const tag_KLDEFCEMITTER* e);
// One step of the emitter at instance time t.
void StepEmitter(CEffectEmitterRuntime* rt, const tag_KLDEFCEMITTER* e, float t);
