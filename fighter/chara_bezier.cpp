// Points and directions on the curve through n control points (the Bernstein form).
#include "fighter/chara.h"

void BezierPoint(const CkldVector3* points, int32_t n, CkldVector3* out, float t) {
    if (!out) return;
    *out = CkldVector3();
    if (n < 1 || !points) return;
    for (int32_t i = 0; i < n; ++i) {
        // C(n - 1, i) in floats: the factors n - 1 down to 2, each followed by one of the
        // divisors i down to 2 and then n - 1 - i down to 2 while any are left.
        float c = 1;
        int32_t first = i, second = n - 1 - i;
        for (int32_t k = n - 1; k >= 2; --k) {
            c *= float(k);
            if (first >= 2)
                c /= float(first--);
            else if (second >= 2)
                c /= float(second--);
        }
        *out += points[i] * (c * PowInt(t, i) * PowInt(1 - t, n - 1 - i));
    }
}

void CChara::GetBezierDirection(const CkldVector3* points, int32_t n, CkldVector3* point,
                                CkldVector3* direction, float t) {
    CkldVector3 here, ahead;
    BezierPoint(points, n, &here, t);
    BezierPoint(points, n, &ahead, t + 0.016f);
    if (point) *point = here;
    if (direction) *direction = ahead - here;
}
