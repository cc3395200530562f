// Key tracks: copy a key at or past the ends, else blend the pair around the time.
#include "battle/key_interpolation.h"

namespace {
float EaseNone(const CCameraKey&, float f) {
    return f;
}
float EaseOf(const CCameraKey9& k, float f) {
    return k.e * f * f + f * (1.0f - k.e);
}

template <typename Key, typename Ease>
void Sample(const Key* keys, int32_t count, float time, Key* out, Ease ease) {
    if (!keys || !out || count < 1) return;
    if (count == 1) {
        *out = keys[0];
        return;
    }
    if (time > keys[count - 1].t) {
        *out = keys[count - 1];
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (keys[i].t == time) {
            *out = keys[i];
            return;
        }
        if (i == 0 || !(keys[i].t > time)) continue;
        const Key& p = keys[i - 1];
        const Key& k = keys[i];
        float span = k.t - p.t;
        // Two keys at one time: the later key holds.
        float f = span != 0.0f ? (time - p.t) / span : 1.0f;
        out->a = p.a + (k.a - p.a) * ease(p, f);
        out->b = p.b + (k.b - p.b) * f;
        out->c = k.c;
        return;
    }
}
} // namespace

void InterpolateKeys(const CCameraKey* keys, int32_t count, float time, CCameraKey* out) {
    Sample(keys, count, time, out, EaseNone);
}

void InterpolateKeys9(const CCameraKey9* keys, int32_t count, float time, CCameraKey9* out) {
    Sample(keys, count, time, out, EaseOf);
}
