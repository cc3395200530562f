// A small rasteriser for the sample pictures: filled rectangles, ellipses, polygons and thick
// lines in ARGB over a canvas, coordinates in pixels (fractions allowed), painted in order.
#pragma once

#include <cstdint>
#include <vector>

struct PaintPoint {
    float x, y;
};

struct Paint {
    uint32_t width, height;
    std::vector<uint32_t> pixels; // top row first

    Paint(uint32_t w, uint32_t h, uint32_t fill = 0);
    void Put(int32_t x, int32_t y, uint32_t argb);
    void Rect(float x0, float y0, float x1, float y1, uint32_t argb);
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t argb);
    // A ring: the ellipse less the inner one `width` pixels in.
    void Ring(float cx, float cy, float rx, float ry, float width, uint32_t argb);
    void Polygon(const std::vector<PaintPoint>& points, uint32_t argb);
    void Line(float x0, float y0, float x1, float y1, float width, uint32_t argb);
    // A vertical blend from `top` to `bottom` over the rows y0 to y1.
    void VerticalBlend(float y0, float y1, uint32_t top, uint32_t bottom);
    // Every pixel lightened (amount > 0) or darkened (< 0) by a value from its position, for
    // grain; the same numbers every time.
    void Grain(float amount, uint32_t seed);
    // The canvas copied into another at (x, y), clear pixels left out.
    void CopyInto(Paint& target, int32_t x, int32_t y) const;
};

// Colour helpers: a colour scaled toward black (f < 1) or white (f > 1); a mix of two.
uint32_t Shade(uint32_t argb, float f);
uint32_t Mix(uint32_t a, uint32_t b, float t);
uint32_t Opaque(uint32_t rgb);
