// Perspective, look-at and general 4x4 inverse.
#include "engine/graphics/view_math.h"

#include <cmath>
#include <utility>

// Vectors are rows, so m[8] to m[11] weight view z, and m[11] = 1 feeds it into w for the
// perspective divide. The code divides by aspect, by f - n and by tan(fov / 2), so none of them
// may be zero.
void BuildPerspectiveFovLH(CkldMatrix* out, float fov, float aspect, float n, float f) {
    float ys = 1.0f / std::tan(fov * 0.5f);
    *out = CkldMatrix();
    out->m[0] = ys / aspect;
    out->m[5] = ys;
    // With m[14] this maps depth so that n gives 0 and f gives 1 after the divide. For n = 1 and f
    // = 101, m[10] is 1.01 and m[14] is -1.01: z = 1 gives 0, z = 101 gives 101, over w = 101.
    out->m[10] = f / (f - n);
    out->m[11] = 1.0f;
    out->m[14] = -n * f / (f - n);
}

void BuildPerspectiveFovRH(CkldMatrix* out, float fov, float aspect, float n, float f) {
    float ys = 1.0f / std::tan(fov * 0.5f);
    *out = CkldMatrix();
    out->m[0] = ys / aspect;
    out->m[5] = ys;
    out->m[10] = f / (n - f);
    // Right-handed view space looks down negative z, so w takes -z to stay positive in front of
    // the eye.
    out->m[11] = -1.0f;
    out->m[14] = n * f / (n - f);
}

namespace {
// Rows of the view matrix from its three axes and the eye.
void FillView(CkldMatrix* out, const CkldVector3& x, const CkldVector3& y, const CkldVector3& z,
              const CkldVector3& eye) {
    float* m = out->m;
    m[0] = x.x, m[1] = y.x, m[2] = z.x, m[3] = 0;
    m[4] = x.y, m[5] = y.y, m[6] = z.y, m[7] = 0;
    m[8] = x.z, m[9] = y.z, m[10] = z.z, m[11] = 0;
    // The negated dot products move the eye to the origin: an eye at (0, 0, -5) looking along +z
    // gets m[14] = 5.
    m[12] = -x.Dot(&eye), m[13] = -y.Dot(&eye), m[14] = -z.Dot(&eye), m[15] = 1;
}
} // namespace

void BuildLookAtLH(CkldMatrix* out, const CkldVector3& eye, const CkldVector3& target,
                   const CkldVector3& up) {
    CkldVector3 z = (target - eye).Normalized();
    // An up vector parallel to the view direction makes this cross product zero, leaving no usable
    // side axis.
    CkldVector3 x = up.CrossProduct(&z).Normalized();
    // Needs no normalizing, as z and x are already perpendicular unit vectors.
    CkldVector3 y = z.CrossProduct(&x);
    FillView(out, x, y, z, eye);
}

void BuildLookAtRH(CkldMatrix* out, const CkldVector3& eye, const CkldVector3& target,
                   const CkldVector3& up) {
    // Points from the target back to the eye, so what lies ahead has negative z, as
    // BuildPerspectiveFovRH expects.
    CkldVector3 z = (eye - target).Normalized();
    CkldVector3 x = up.CrossProduct(&z).Normalized();
    CkldVector3 y = z.CrossProduct(&x);
    FillView(out, x, y, z, eye);
}

int InvertMatrix(CkldMatrix* out, const CkldMatrix& src) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    // The right half starts as the identity and ends as the inverse. Copying src first also lets
    // out be the same matrix.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 8; c++)
            a[r][c] = c < 4 ? src.m[r * 4 + c] : (c - 4 == r ? 1.0 : 0.0);
    for (int c = 0; c < 4; c++) {
        int pivot = c;
        for (int r = c + 1; r < 4; r++)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-30) return 0;
        if (pivot != c)
            for (int k = 0; k < 8; k++)
                std::swap(a[c][k], a[pivot][k]);
        double inv = 1.0 / a[c][c];
        for (int k = 0; k < 8; k++)
            a[c][k] *= inv;
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (int r = 0; r < 4; r++) {
            if (r == c) continue;
            double f = a[r][c];
            if (f != 0)
                for (int k = 0; k < 8; k++)
                    a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            out->m[r * 4 + c] = float(a[r][c + 4]);
    return 1;
}
