// Identity, translation, scaling, rotations and products of CkldMatrix.
#include "engine/math/matrix.h"

#include <cmath>

// Builds its transforms by overwriting the whole matrix, so a setter discards what was there, and
// combines them by row-vector products in which the left factor acts first. The single-axis
// rotations share one helper, the combined ones chain its results through MultiplyAssign, and the
// free-axis rotation goes through a quaternion instead.
void CkldMatrix::SetIdentity() {
    *this = CkldMatrix();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void CkldMatrix::SetTranslation(const CkldVector3* v) {
    if (v) SetTranslationXYZ(v->x, v->y, v->z);
}

void CkldMatrix::SetTranslationXYZ(float x, float y, float z) {
    SetIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void CkldMatrix::SetScaling(const CkldVector3* v) {
    if (!v) return;
    *this = CkldMatrix();
    m[0] = v->x;
    m[5] = v->y;
    m[10] = v->z;
    m[15] = 1.0f;
}

void CkldMatrix::SetScalingUniform(float s) {
    *this = CkldMatrix();
    m[0] = m[5] = m[10] = s;
    m[15] = 1.0f;
}

namespace {
// Identity turned in the plane of axes i and j: rows i and j get (cos, sin) and (-sin, cos).
void SetPlaneRotation(CkldMatrix* out, int i, int j, float degrees) {
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    out->SetIdentity();
    out->m[i * 5] = c;
    out->m[j * 5] = c;
    // The sign follows the order of i and j, which is why Y passes (2, 0). For Z at 90 degrees
    // m[1] = 1 and m[4] = -1, so (1, 0, 0) turns to (0, 1, 0).
    out->m[i * 4 + j] = s;
    out->m[j * 4 + i] = -s;
}
} // namespace

void CkldMatrix::SetRotationX(float degrees) {
    SetPlaneRotation(this, 1, 2, degrees);
}
void CkldMatrix::SetRotationY(float degrees) {
    SetPlaneRotation(this, 2, 0, degrees);
}
void CkldMatrix::SetRotationZ(float degrees) {
    SetPlaneRotation(this, 0, 1, degrees);
}

void CkldMatrix::SetRotation(const CkldVector3* angles) {
    if (angles) SetRotationAngles(angles->x, angles->y, angles->z);
}

void CkldMatrix::SetRotationAngles(float x, float y, float z) {
    // Local factors instead of shared scratch matrices, so any thread may call this.
    CkldMatrix rx, ry;
    rx.SetRotationX(x);
    ry.SetRotationY(y);
    SetRotationZ(z);
    MultiplyAssign(rx);
    MultiplyAssign(ry);
}

void CkldMatrix::SetRotationXY(const CkldVector3* angles) {
    if (angles) SetRotationXYAngles(angles->x, angles->y);
}

void CkldMatrix::SetRotationXYAngles(float x, float y) {
    CkldMatrix ry;
    ry.SetRotationY(y);
    SetRotationX(x);
    MultiplyAssign(ry);
}

void CkldMatrix::SetRotationAxis(float degrees, const CkldVector3* axis) {
    CkldVector4 q;
    q.SetRotationAxis(degrees, axis);
    // A null axis leaves q zero, which ToMatrix turns into the identity. The angle comes out as
    // given only for a unit axis, since a longer or shorter one shifts the balance with w.
    q.Normalize(&q);
    q.ToMatrix(this);
}

CkldMatrix CkldMatrix::Multiply(const CkldMatrix& o) const {
    // Filled apart from both operands, so MultiplyAssign may pass this matrix as o.
    CkldMatrix r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[row * 4 + k] * o.m[k * 4 + col];
            r.m[row * 4 + col] = sum;
        }
    }
    return r;
}

CkldMatrix& CkldMatrix::MultiplyAssign(const CkldMatrix& o) {
    *this = Multiply(o);
    return *this;
}
