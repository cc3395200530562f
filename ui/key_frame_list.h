// Key-frame tracks: time-stamped values of one type and the rules to read a value at any
// time (before, between, on and after the keys, once or repeating, stepped or eased).
#pragma once

#include "engine/math/line.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "ui/list.h"

#include <cmath>

template <class T> struct KLDKEYFRAME {
    float time;
    float ease; // shapes the segment that starts at this key; 0 is linear
    T value;
};

static_assert(sizeof(KLDKEYFRAME<CkldLine>) == 32 && sizeof(KLDKEYFRAME<CkldVector3>) == 20 &&
              sizeof(KLDKEYFRAME<CkldVector4>) == 24 && sizeof(KLDKEYFRAME<CRect>) == 24);

// (from, to or null, factor, out): 0 when out or from is null, else 1.
template <class T> using KeyFrameInterpolator = uint32_t (*)(const T* from, const T* to, float u, T* out);

// The default blends: out = from + (to - from) * u with the type's own operators, so a line
// scales about its start point and a rectangle about its centre.
uint32_t InterpolateLine(const CkldLine* from, const CkldLine* to, float u, CkldLine* out);
uint32_t InterpolateVector3(const CkldVector3* from, const CkldVector3* to, float u, CkldVector3* out);
uint32_t InterpolateVector4(const CkldVector4* from, const CkldVector4* to, float u, CkldVector4* out);
uint32_t InterpolateRect(const CRect* from, const CRect* to, float u, CRect* out);
// The position curve: the quadratic Bezier from a.end to b.end with a.start as control point.
uint32_t InterpolateLineCurve(const CkldLine* a, const CkldLine* b, float t, CkldLine* out);

// Evaluation modes after the last key (with loop on): repeat from time 0, repeat from the
// first key, or hold the last value.
enum KeyFrameMode : uint32_t {
    KEYFRAME_REPEAT_FROM_ZERO = 0,
    KEYFRAME_REPEAT_FROM_FIRST = 1,
    KEYFRAME_HOLD = 2
};

template <class T> struct KeyFrameTraits;
template <> struct KeyFrameTraits<CkldLine> {
    static constexpr uint32_t classSize = 64;
    static constexpr KeyFrameInterpolator<CkldLine> blend = InterpolateLine;
};
template <> struct KeyFrameTraits<CkldVector3> {
    static constexpr uint32_t classSize = 52;
    static constexpr KeyFrameInterpolator<CkldVector3> blend = InterpolateVector3;
};
template <> struct KeyFrameTraits<CkldVector4> {
    static constexpr uint32_t classSize = 56;
    static constexpr KeyFrameInterpolator<CkldVector4> blend = InterpolateVector4;
};
template <> struct KeyFrameTraits<CRect> {
    static constexpr uint32_t classSize = 56;
    static constexpr KeyFrameInterpolator<CRect> blend = InterpolateRect;
};

template <class T> class CKeyFrameList : public CList<KLDKEYFRAME<T>> {
  public:
    using Key = KLDKEYFRAME<T>;
    uint32_t valueSize = sizeof(T);
    uint32_t interpolate = 1;                       // 0 holds each key's value until the next key
    uint32_t loop = 0;                              // 0 holds the last value after the last key
    T currentValue{};                               // the value of a track without keys
    KeyFrameInterpolator<T> interpolator = nullptr; // null: the type's default blend

    LIBRARY_CLASS_SLOTS(CKeyFrameList, "CKeyFrameList", KeyFrameTraits<T>::classSize)

    // The value at time t into out; 1 when written (or the interpolator's result), 0 for a
    // null out or a time beyond every key after wrapping.
    uint32_t Evaluate(float t, T* out, uint32_t mode, KeyFrameInterpolator<T> blend) const {
        if (!out) return 0;
        const Key* keys = this->items;
        const uint32_t n = keys ? this->count : 0;
        if (n == 0) return Deliver(currentValue, out, blend);
        if (n == 1) return Deliver(keys[0].value, out, blend);
        const float last = keys[n - 1].time;
        if (last < t) {
            if (loop == 0 || mode == KEYFRAME_HOLD) return Deliver(keys[n - 1].value, out, blend);
            if (mode == KEYFRAME_REPEAT_FROM_FIRST) {
                const float first = keys[0].time;
                const float span = last - first;
                // A track whose keys share one time has nothing to repeat.
                if (span == 0.0f) return Deliver(keys[n - 1].value, out, blend);
                const float d = t - last;
                const float q = std::trunc(d / span);
                t = (d - span * q) + first;
            } else {
                if (last == 0.0f) return Deliver(keys[n - 1].value, out, blend);
                const float q = std::trunc(t / last);
                t = t - q * last;
            }
        }
        if (!(keys[0].time < t)) return Deliver(keys[0].value, out, blend);
        uint32_t i = 1;
        for (; i < n; i++) {
            if (keys[i].time == t) return Deliver(keys[i].value, out, blend);
            if (keys[i].time > t) break;
        }
        if (i == n) return 0;
        const Key& p = keys[i - 1];
        const Key& next = keys[i];
        if (interpolate == 0) return Deliver(p.value, out, blend);
        const float u = (t - p.time) / (next.time - p.time);
        const float e = p.ease;
        const float eased = e * u * u + u * (1.0f - e);
        if (blend) return blend(&p.value, &next.value, eased, out);
        return KeyFrameTraits<T>::blend(&p.value, &next.value, eased, out);
    }

  private:
    static uint32_t Deliver(const T& v, T* out, KeyFrameInterpolator<T> blend) {
        if (blend) return blend(&v, nullptr, 0.0f, out);
        *out = v;
        return 1;
    }
};
