// CkldVector4 as a rotation quaternion: axis-angle, matrix round trip, normalisation.
#include "engine/math/matrix.h"
#include "engine/math/vector.h"

#include <cmath>

// Turns an axis and angle or a matrix into a quaternion, and a quaternion back into a matrix.
// ToMatrix and SetFromMatrix share one sign convention, w * z being read from m[4] - m[1], so a
// change to either needs the same change in the other. ToMatrix expects unit length and does not
// enforce it, so Normalize has to come first.
CkldVector4* CkldVector4::Normalize(CkldVector4* out) const {
    if (!out) return out;
    float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length > 0.0f) {
        float inv = 1.0f / length;
        out->Set(x * inv, y * inv, z * inv, w * inv);
    } else {
        out->Set(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return out;
}

void CkldVector4::SetRotationAxis(float degrees, const CkldVector3* axis) {
    if (!axis) return;
    // Half the angle: 0.0087266462 is half of the degree factor.
    float half = degrees * 0.0087266462f;
    float s = std::sin(half);
    Set(axis->x * s, axis->y * s, axis->z * s, std::cos(half));
}

void CkldVector4::ToMatrix(CkldMatrix* out) const {
    if (!out) return;
    float* m = out->m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - w * z);
    m[2] = 2.0f * (x * z + w * y);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y + w * z);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z - w * x);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z - w * y);
    m[9] = 2.0f * (y * z + w * x);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void CkldVector4::SetFromMatrix(const CkldMatrix* mat) {
    if (!mat) return;
    const float* m = mat->m;
    // For a pure rotation with m[15] = 1 this is 4 * w * w, so the test below means w is at least
    // 0.5 in size, which keeps the divisor away from zero. The identity gives t = 4, s = 0.25 and
    // w = 1.
    float t = m[0] + m[5] + m[10] + m[15];
    if (t >= 1.0f) {
        float s = 0.5f / std::sqrt(t);
        Set((m[9] - m[6]) * s, (m[2] - m[8]) * s, (m[4] - m[1]) * s, 0.25f / s);
        return;
    }
    // The largest diagonal element picks the component computed from the square root.
    float big = m[5] > m[10] ? m[5] : m[10];
    // With w below 0.5, the largest of x, y and z must exceed 0.5 and can be divided by. A half
    // turn about X has the diagonal 1, -1, -1, giving r = 2, s = 0.25 and x = 1.
    if (m[0] > big) {
        float r = std::sqrt(m[0] - (m[10] + m[5]) + 1.0f);
        float s = 0.5f / r;
        Set(r / 2.0f, (m[4] + m[1]) * s, (m[8] + m[2]) * s, (m[9] - m[6]) * s);
    } else if (m[5] == big) {
        float r = std::sqrt(m[5] - (m[10] + m[0]) + 1.0f);
        float s = 0.5f / r;
        Set((m[4] + m[1]) * s, r / 2.0f, (m[9] + m[6]) * s, (m[2] - m[8]) * s);
    } else {
        float r = std::sqrt(m[10] - (m[0] + m[5]) + 1.0f);
        float s = 0.5f / r;
        Set((m[8] + m[2]) * s, (m[9] + m[6]) * s, r / 2.0f, (m[4] - m[1]) * s);
    }
}
