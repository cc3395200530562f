// Length, angle, normalisation and point transforms of CkldVector3.
#include "engine/math/vector.h"

#include "engine/math/matrix.h"

#include <cmath>

// Measures, normalises and transforms 3-vectors, treating lengths that are not above zero apart so
// that nothing is divided by zero.
float CkldVector3::Length() const {
    return std::sqrt(LengthSq());
}

float CkldVector3::AngleTo(const CkldVector3* o) const {
    if (!o) return 0.0f;
    float product = Length() * o->Length();
    // Written as a negation so that a NaN product also returns 0.
    if (!(product > 0.0f)) return 0.0f;
    float cosine = Dot(o) / product;
    // Rounding can push the quotient just past 1 or -1, where acos would give NaN.
    if (cosine > 1.0f) cosine = 1.0f;
    if (cosine < -1.0f) cosine = -1.0f;
    return std::acos(cosine) * 180.0f / 3.1415927f;
}

void CkldVector3::Normalize(CkldVector3* out) const {
    if (!out) return;
    float length = Length();
    if (length > 0.0f) {
        float inv = 1.0f / length;
        out->Set(x * inv, y * inv, z * inv);
    } else {
        out->Set(0.0f, 0.0f, 0.0f);
    }
}

CkldVector3 CkldVector3::Transformed(const CkldMatrix& mat) const {
    const float* m = mat.m;
    return Make(x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                x * m[2] + y * m[6] + z * m[10] + m[14]);
}

void CkldVector3::Transform(const CkldMatrix& m) {
    // Transformed reads the old x, y and z for all three results before Assign overwrites them.
    Assign(Transformed(m));
}
