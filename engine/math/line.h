// A line of two points; as a position key the end is the position, the start the curve's control point.
#pragma once

#include "engine/math/vector.h"

struct CkldLine {
    CkldVector3 start, end;

    CkldLine() = default;
    // Both points zero, then each non-null pointer's vector copied into its point.
    CkldLine(const CkldVector3* s, const CkldVector3* e) {
        start.Copy(s);
        end.Copy(e);
    }
    CkldLine(const CkldLine&) = default;
    CkldLine& operator=(const CkldLine&) = default;

    CkldLine& Set(const CkldVector3& s, const CkldVector3& e) {
        start = s;
        end = e;
        return *this;
    }
    CkldLine& Assign(const CkldLine& o) {
        *this = o;
        return *this;
    }

    CkldLine operator+(const CkldLine& o) const { return Make(start + o.start, end + o.end); }
    CkldLine operator-(const CkldLine& o) const { return Make(start - o.start, end - o.end); }
    // Scales the line about its start point, which stays.
    CkldLine operator*(float s) const {
        CkldVector3 d = end - start;
        float length = d.Length();
        CkldVector3 unit = length != 0.0f ? d * (1.0f / length) : CkldVector3();
        return Make(start, start + unit * (length * s));
    }

    static CkldLine Make(const CkldVector3& s, const CkldVector3& e) {
        CkldLine r;
        return r.Set(s, e);
    }
};

static_assert(sizeof(CkldLine) == 24 && std::is_trivially_copyable_v<CkldLine>);
