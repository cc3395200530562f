// The key-frame tracks' default blends and the position curve.
#include "ui/key_frame_list.h"

namespace {
// When `to` is null or the factor is 0, `from` is copied unchanged and the operators never run.
// Evaluate's Deliver relies on this, passing null and 0 for a value with no key to blend towards.
template <class T> uint32_t Blend(const T* from, const T* to, float u, T* out) {
    if (!out || !from) return 0;
    if (!to || u == 0.0f)
        *out = *from;
    else
        *out = *from + (*to - *from) * u;
    return 1;
}
} // namespace

uint32_t InterpolateLine(const CkldLine* from, const CkldLine* to, float u, CkldLine* out) {
    return Blend(from, to, u, out);
}

uint32_t InterpolateVector3(const CkldVector3* from, const CkldVector3* to, float u, CkldVector3* out) {
    return Blend(from, to, u, out);
}

uint32_t InterpolateVector4(const CkldVector4* from, const CkldVector4* to, float u, CkldVector4* out) {
    return Blend(from, to, u, out);
}

uint32_t InterpolateRect(const CRect* from, const CRect* to, float u, CRect* out) {
    return Blend(from, to, u, out);
}

uint32_t InterpolateLineCurve(const CkldLine* a, const CkldLine* b, float t, CkldLine* out) {
    if (!out || !a) return 0;
    if (!b || t == 0.0f) {
        *out = *a;
        return 1;
    }
    CkldLine r;
    r.start = a->start;
    // Expands to a.end * (1-t)² + a.start * 2t(1-t) + b.end * t²; t = 0.5 weights them 0.25, 0.5
    // and 0.25. Building in r lets out be a or b.
    r.end = a->end + (a->start - a->end) * (2.0f * t * (1.0f - t)) + (b->end - a->end) * (t * t);
    *out = r;
    return 1;
}
