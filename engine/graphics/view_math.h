// The view, projection and inverse matrices the device setup needs (row vectors, left- or
// right-handed, depth 0 to 1).
#pragma once

#include "engine/math/matrix.h"

// Perspective from a vertical field of view in radians.
void BuildPerspectiveFovLH(CkldMatrix* out, float fovRadians, float aspect, float nearZ, float farZ);
void BuildPerspectiveFovRH(CkldMatrix* out, float fovRadians, float aspect, float nearZ, float farZ);
void BuildLookAtLH(CkldMatrix* out, const CkldVector3& eye, const CkldVector3& target, const CkldVector3& up);
void BuildLookAtRH(CkldMatrix* out, const CkldVector3& eye, const CkldVector3& target, const CkldVector3& up);
// The inverse of m; 0 (and out unchanged) when m is singular.
int InvertMatrix(CkldMatrix* out, const CkldMatrix& m);
