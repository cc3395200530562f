// The 3- and 4-float value types of the math library (row vectors, angles in degrees).
#pragma once

#include <cstdint>
#include <type_traits>

struct CkldMatrix;

// Degrees to radians: the float nearest to pi / 180.
constexpr float kDegToRad = 0.0174532924f;

struct CkldVector3 {
    float x, y, z;

    CkldVector3() : x(0.0f), y(0.0f), z(0.0f) {}
    CkldVector3(const CkldVector3&) = default;
    CkldVector3& operator=(const CkldVector3&) = default;
    ~CkldVector3() = default;

    CkldVector3& Assign(const CkldVector3& o) {
        x = o.x;
        y = o.y;
        z = o.z;
        return *this;
    }
    CkldVector3& Copy(const CkldVector3* o) {
        if (o) Assign(*o);
        return *this;
    }
    CkldVector3& Set(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
        return *this;
    }

    float Length() const;
    float LengthSq() const { return x * x + y * y + z * z; }
    float Dot(const CkldVector3* o) const { return o ? x * o->x + y * o->y + z * o->z : 0.0f; }
    // Angle to the other vector in degrees; 0 for a null or zero-length vector.
    float AngleTo(const CkldVector3* o) const;
    // Writes this / length into out (may be this); a zero or NaN length gives the zero vector.
    void Normalize(CkldVector3* out) const;
    CkldVector3 Normalized() const {
        CkldVector3 r;
        Normalize(&r);
        return r;
    }
    void Cross(const CkldVector3* o, CkldVector3* out) const {
        if (!o || !out) return;
        out->Assign(CrossOf(*o));
    }
    CkldVector3 CrossProduct(const CkldVector3* o) const { return o ? CrossOf(*o) : CkldVector3(); }
    CkldVector3 Negated() const { return Make(-x, -y, -z); }

    CkldVector3& AddAssign(const CkldVector3& o) { return Set(x + o.x, y + o.y, z + o.z); }
    CkldVector3& SubAssign(const CkldVector3& o) { return Set(x - o.x, y - o.y, z - o.z); }
    CkldVector3& ScaleAssign(float s) { return Set(x * s, y * s, z * s); }
    CkldVector3 Add(const CkldVector3& o) const { return Make(x + o.x, y + o.y, z + o.z); }
    CkldVector3 Sub(const CkldVector3& o) const { return Make(x - o.x, y - o.y, z - o.z); }
    CkldVector3 Scale(float s) const { return Make(x * s, y * s, z * s); }
    CkldVector3 Modulate(const CkldVector3& o) const { return Make(x * o.x, y * o.y, z * o.z); }

    // Transforms this as a point (w = 1, nothing divided by w).
    void Transform(const CkldMatrix& m);
    CkldVector3 Transformed(const CkldMatrix& m) const;
    // 1 when any component differs (NaN counts as different), else 0.
    int NotEqual(const CkldVector3& o) const { return (x != o.x || y != o.y || z != o.z) ? 1 : 0; }

    CkldVector3 operator-() const { return Negated(); }
    CkldVector3& operator+=(const CkldVector3& o) { return AddAssign(o); }
    CkldVector3& operator-=(const CkldVector3& o) { return SubAssign(o); }
    CkldVector3& operator*=(float s) { return ScaleAssign(s); }
    CkldVector3 operator+(const CkldVector3& o) const { return Add(o); }
    CkldVector3 operator-(const CkldVector3& o) const { return Sub(o); }
    CkldVector3 operator*(float s) const { return Scale(s); }
    bool operator!=(const CkldVector3& o) const { return NotEqual(o) != 0; }

    static CkldVector3 Make(float nx, float ny, float nz) {
        CkldVector3 r;
        r.Set(nx, ny, nz);
        return r;
    }

  private:
    CkldVector3 CrossOf(const CkldVector3& o) const {
        return Make(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
};

// Four floats: a rotation quaternion ((x, y, z) vector part, w scalar) or a colour (r, g, b, a).
struct CkldVector4 {
    float x, y, z, w;

    CkldVector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    CkldVector4(const CkldVector4&) = default;
    CkldVector4& operator=(const CkldVector4&) = default;
    ~CkldVector4() = default;

    CkldVector4& Assign(const CkldVector4& o) {
        *this = o;
        return *this;
    }
    CkldVector4& Set(float nx, float ny, float nz, float nw) {
        x = nx;
        y = ny;
        z = nz;
        w = nw;
        return *this;
    }

    // out = this / its 4-component length (zero for a zero length); returns out.
    CkldVector4* Normalize(CkldVector4* out) const;
    // Half-angle quaternion about the axis, which is not normalised here; nothing for a null axis.
    void SetRotationAxis(float degrees, const CkldVector3* axis);
    // The quaternion of the matrix's rotation part; nothing for a null matrix.
    void SetFromMatrix(const CkldMatrix* m);
    // The rotation matrix of this quaternion; nothing for a null out.
    void ToMatrix(CkldMatrix* out) const;

    CkldVector4 operator+(const CkldVector4& o) const { return Make(x + o.x, y + o.y, z + o.z, w + o.w); }
    CkldVector4 operator-(const CkldVector4& o) const { return Make(x - o.x, y - o.y, z - o.z, w - o.w); }
    CkldVector4 operator*(float s) const { return Make(x * s, y * s, z * s, w * s); }
    // Component-wise product (combines colours).
    CkldVector4 operator*(const CkldVector4& o) const { return Make(x * o.x, y * o.y, z * o.z, w * o.w); }

    static CkldVector4 Make(float nx, float ny, float nz, float nw) {
        CkldVector4 r;
        r.Set(nx, ny, nz, nw);
        return r;
    }
};

// Two floats: a 2D scale or point.
struct CkldVector2 {
    float x, y;

    CkldVector2() : x(0.0f), y(0.0f) {}
    CkldVector2(const CkldVector2&) = default;
    CkldVector2& operator=(const CkldVector2&) = default;

    static CkldVector2 Make(float nx, float ny) {
        CkldVector2 r;
        r.x = nx;
        r.y = ny;
        return r;
    }
};

// Key-frame records and messages rely on these plain layouts.
static_assert(sizeof(CkldVector2) == 8 && sizeof(CkldVector3) == 12 && sizeof(CkldVector4) == 16);
static_assert(std::is_trivially_copyable_v<CkldVector2> && std::is_trivially_copyable_v<CkldVector3> &&
              std::is_trivially_copyable_v<CkldVector4>);
