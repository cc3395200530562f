// Placement and texture coordinates of the quads and the circle.
#include "engine/graphics/quad_geometry.h"

#include <cmath>
#include <utility>

namespace {
// Degrees to radians as the quads turn.
constexpr double kQuadDegToRad = 0.01745329238474369;
// This is 15 degrees in radians, so 24 steps go once round.
constexpr double kCircleStep = 0.2617993950843811;

struct Uv {
    float u0, v0, u1, v1;
};

TexelRect WholeOr(const TexelRect* rect, uint32_t width, uint32_t height) {
    return rect ? *rect : TexelRect{0, 0, int32_t(width), int32_t(height)};
}

Uv UvOf(const TexelRect& r, uint32_t width, uint32_t height, int mirror, int verticalMirror) {
    // A zero size divides by 1 instead of 0. Texels 32 to 64 of a 128-wide texture give u from
    // 0.25 to 0.5, and mirroring swaps the two, which flips the image without moving the quad.
    float w = width ? float(width) : 1.0f, h = height ? float(height) : 1.0f;
    Uv uv{float(r.left) / w, float(r.top) / h, float(r.right) / w, float(r.bottom) / h};
    if (mirror) std::swap(uv.u0, uv.u1);
    if (verticalMirror) std::swap(uv.v0, uv.v1);
    return uv;
}

// Corners run top left, top right, bottom right, bottom left; positions and texture coordinates
// must keep the same order or the image twists.
void Fill(CScreenVertex* out, const float xs[4], const float ys[4], float z, const Uv& uv, uint32_t colour) {
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
    for (int i = 0; i < 4; i++)
        out[i] = CScreenVertex{xs[i], ys[i], z, 1.0f, colour, us[i], vs[i]};
}

void FillBox(CScreenVertex* out, float x0, float y0, float x1, float y1, float z, const Uv& uv,
             uint32_t colour) {
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    Fill(out, xs, ys, z, uv, colour);
}
} // namespace

void BuildQuadPlain(CScreenVertex* out, float x, float y, float z, const TexelRect* rect, uint32_t width,
                    uint32_t height, uint32_t colour, int mirror) {
    TexelRect r = WholeOr(rect, width, height);
    FillBox(out, x, y, x + float(r.right - r.left), y + float(r.bottom - r.top), z,
            UvOf(r, width, height, mirror, 0), colour);
}

void BuildQuadStretched(CScreenVertex* out, const TexelRect& dest, const TexelRect* rect, float z,
                        uint32_t width, uint32_t height, uint32_t colour, int mirror) {
    TexelRect r = WholeOr(rect, width, height);
    // The source rectangle affects only the texture coordinates here; the size comes wholly from
    // dest.
    FillBox(out, float(dest.left), float(dest.top), float(dest.right), float(dest.bottom), z,
            UvOf(r, width, height, mirror, 0), colour);
}

void BuildQuadScaled(CScreenVertex* out, float x, float y, float z, const TexelRect* rect, float scaleX,
                     float scaleY, uint32_t width, uint32_t height, uint32_t colour, int mirror, int centreX,
                     int centreY) {
    TexelRect r = WholeOr(rect, width, height);
    float w = float(r.right - r.left), h = float(r.bottom - r.top);
    // The drawn size is cut to whole pixels, but centring uses the uncut size. For width 15 at
    // scale 1.5, the quad is 22 wide and its left edge is x + 7.5 - 11.25, or x - 3.75.
    float sw = std::trunc(scaleX * w), sh = std::trunc(scaleY * h);
    float left = centreX ? x + w / 2 - scaleX * w / 2 : x;
    float top = centreY ? y + h / 2 - scaleY * h / 2 : y;
    FillBox(out, left, top, left + sw, top + sh, z, UvOf(r, width, height, mirror, 0), colour);
}

void BuildQuadRotated(CScreenVertex* out, float x, float y, const TexelRect* rect, float scale, float degrees,
                      uint32_t width, uint32_t height, uint32_t colour, int mirror, int verticalMirror) {
    TexelRect r = WholeOr(rect, width, height);
    // The halves are whole-number divisions before scaling, so a 33-texel width gives 16 and draws
    // 32 wide at scale 1. The centre uses the scaled halves, which keeps the unrotated top left
    // corner at x, y.
    float hw = float((r.right - r.left) / 2) * scale, hh = float((r.bottom - r.top) / 2) * scale;
    float cx = x + hw, cy = y + hh;
    double a = double(degrees) * kQuadDegToRad;
    float c = float(std::cos(a)), s = float(std::sin(a));
    const float dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
    float xs[4], ys[4];
    for (int i = 0; i < 4; i++) {
        // With y running down the screen, positive degrees turn clockwise: at 90 the top left
        // offset (-hw, -hh) becomes (hh, -hw), the new top right.
        xs[i] = cx + (dx[i] * c - dy[i] * s);
        ys[i] = cy + (dx[i] * s + dy[i] * c);
    }
    Fill(out, xs, ys, 0.0f, UvOf(r, width, height, mirror, verticalMirror), colour);
}

void BuildWorldQuad(CWorldQuadVertex* out, const TexelRect* rect, uint32_t width, uint32_t height,
                    uint32_t colour) {
    Uv uv = UvOf(WholeOr(rect, width, height), width, height, 0, 0);
    // The quad spans -1 to 1 in its own space, so the world matrix sets its size. Here y runs up,
    // so the top of the image goes to y = 1.
    out[0] = CWorldQuadVertex{-1, 1, 0, colour, uv.u0, uv.v0};
    out[1] = CWorldQuadVertex{1, 1, 0, colour, uv.u1, uv.v0};
    out[2] = CWorldQuadVertex{1, -1, 0, colour, uv.u1, uv.v1};
    out[3] = CWorldQuadVertex{-1, -1, 0, colour, uv.u0, uv.v1};
}

// Each corner has its own colour, and the order matches the fan: clockwise on screen from the top
// left.
void BuildRectFan(CScreenColourVertex* out, const TexelRect& r, uint32_t topLeft, uint32_t topRight,
                  uint32_t bottomRight, uint32_t bottomLeft) {
    float l = float(r.left), t = float(r.top), rt = float(r.right), b = float(r.bottom);
    out[0] = CScreenColourVertex{l, t, 0, 1, topLeft};
    out[1] = CScreenColourVertex{rt, t, 0, 1, topRight};
    out[2] = CScreenColourVertex{rt, b, 0, 1, bottomRight};
    out[3] = CScreenColourVertex{l, b, 0, 1, bottomLeft};
}

void BuildCircleFan(CScreenColourVertex* out, float x, float y, float radius, uint32_t colour) {
    out[0] = CScreenColourVertex{x, y, 0, 1, colour};
    for (int k = 0; k < kCircleVertexCount - 1; k++) {
        // The rim starts to the right of the centre; at k = 6 the angle is 90 degrees and the
        // point lies directly below it. The last rim point must reach a full turn for the circle
        // to close.
        float a = float(k * kCircleStep);
        out[k + 1] = CScreenColourVertex{x + std::cos(a) * radius, y + std::sin(a) * radius, 0, 1, colour};
    }
}

uint16_t* WriteTwoSidedQuad(uint16_t* out, uint16_t a0, uint16_t a1, uint16_t b0, uint16_t b1) {
    // Two triangles cover the quad and the next two repeat them with reversed winding, so it shows
    // from both sides under culling. Corners 0, 1, 2, 3 give 0 2 1, 2 3 1, 0 1 2, 2 1 3.
    const uint16_t quad[12] = {a0, b0, a1, b0, b1, a1, a0, a1, b0, b0, a1, b1};
    for (uint16_t i : quad)
        *out++ = i;
    // The returned pointer is 12 indices further on, ready for the next quad; the caller must have
    // room for them.
    return out;
}
