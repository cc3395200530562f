// A rectangle stored as left, top, right, bottom (a source rectangle in texture pixels).
#pragma once

#include <type_traits>

struct CRect {
    float left, top, right, bottom;

    CRect() : left(0.0f), top(0.0f), right(0.0f), bottom(0.0f) {}
    CRect(const CRect&) = default;
    CRect& operator=(const CRect&) = default;

    // Note the argument order: left, right, top, bottom.
    CRect& Set(float l, float r, float t, float b) {
        left = l;
        right = r;
        top = t;
        bottom = b;
        return *this;
    }
    CRect& Assign(const CRect& o) {
        *this = o;
        return *this;
    }

    CRect operator+(const CRect& o) const {
        return Make(left + o.left, top + o.top, right + o.right, bottom + o.bottom);
    }
    CRect operator-(const CRect& o) const {
        return Make(left - o.left, top - o.top, right - o.right, bottom - o.bottom);
    }
    // Scales the rectangle about its centre.
    CRect operator*(float s) const {
        float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
        float hw = (right - left) * 0.5f * s, hh = (bottom - top) * 0.5f * s;
        return Make(cx - hw, cy - hh, cx + hw, cy + hh);
    }

    // From the storage order (left, top, right, bottom).
    static CRect Make(float l, float t, float r, float b) {
        CRect rect;
        return rect.Set(l, r, t, b);
    }
};

static_assert(sizeof(CRect) == 16 && std::is_trivially_copyable_v<CRect>);
