// The 4x4 float matrix of the math library: row-major, row vectors multiplied from the left,
// translation in m[12..14], left-handed rotations, angles in degrees.
#pragma once

#include "engine/math/vector.h"

struct CkldMatrix {
    float m[16];

    // All sixteen elements zero (not the identity).
    CkldMatrix() : m{} {}
    CkldMatrix(const CkldMatrix&) = default;
    CkldMatrix& operator=(const CkldMatrix&) = default;

    CkldMatrix& Assign(const CkldMatrix& o) {
        *this = o;
        return *this;
    }
    CkldMatrix& Copy(const CkldMatrix* o) {
        if (o) *this = *o;
        return *this;
    }

    void SetIdentity();
    // Identity with the translation row set; nothing for a null vector.
    void SetTranslation(const CkldVector3* v);
    void SetTranslationXYZ(float x, float y, float z);
    // Diagonal x, y, z, 1; nothing for a null vector.
    void SetScaling(const CkldVector3* v);
    void SetScalingUniform(float s);
    void SetRotationX(float degrees);
    void SetRotationY(float degrees);
    void SetRotationZ(float degrees);
    // Rz(z) x Rx(x) x Ry(y): about Z first, then X, then Y; nothing for a null vector.
    void SetRotation(const CkldVector3* angles);
    void SetRotationAngles(float x, float y, float z);
    // Rx(x) x Ry(y), z ignored; nothing for a null vector.
    void SetRotationXY(const CkldVector3* angles);
    void SetRotationXYAngles(float x, float y);
    // Rotation through the normalised quaternion (axis * sin(a / 2), cos(a / 2)).
    void SetRotationAxis(float degrees, const CkldVector3* axis);

    // this = this x other; other may be this.
    CkldMatrix& MultiplyAssign(const CkldMatrix& o);
    CkldMatrix Multiply(const CkldMatrix& o) const;

    CkldMatrix& operator*=(const CkldMatrix& o) { return MultiplyAssign(o); }
    CkldMatrix operator*(const CkldMatrix& o) const { return Multiply(o); }
};

static_assert(sizeof(CkldMatrix) == 64 && std::is_trivially_copyable_v<CkldMatrix>);
