// Sampling timed key tracks (camera paths of skills and intros).
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

// The fighter core's camera key: a, b interpolated, c stepped, t the key's time.
struct CCameraKey {
    CkldVector3 a;
    CkldVector3 b;
    float c;
    float t;
};
// The same with an ease factor of the earlier key for a (0 linear, 1 quadratic ease-in).
struct CCameraKey9 {
    CkldVector3 a;
    CkldVector3 b;
    float c;
    float t;
    float e;
};
static_assert(sizeof(CCameraKey) == 32 && sizeof(CCameraKey9) == 36);

// Write the sampled a, b and c into out (out's time, and ease, left alone except where a key is
// copied whole); nothing for null keys or out, or a count below 1.
void InterpolateKeys(const CCameraKey* keys, int32_t count, float time, CCameraKey* out);
void InterpolateKeys9(const CCameraKey9* keys, int32_t count, float time, CCameraKey9* out);
