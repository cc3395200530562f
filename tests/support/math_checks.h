// Shorthands for tests of math results.
#pragma once

#include "engine/math/vector.h"

#include <gtest/gtest.h>

inline CkldVector3 V(float x, float y, float z) {
    return CkldVector3::Make(x, y, z);
}

// Compares each component on its own, so eps bounds the error per axis and not the distance
// between the vectors.
inline void ExpectNear(const CkldVector3& got, const CkldVector3& want, float eps = 1e-6f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}
