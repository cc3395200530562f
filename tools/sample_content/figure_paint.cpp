/*
 * Draws flat shapes into a row-major array of ARGB pixels. The shapes test pixel centres, half a
 * pixel in from the corner, and write through Put, which drops whatever falls off the picture, so
 * a shape may hang over an edge. Nothing is blended with what lies beneath: a later call replaces
 * an earlier one, so drawing order decides the result. Alpha zero marks an empty pixel, which
 * Grain and CopyInto pass over.
 */
#include "tools/sample_content/figure_paint.h"

#include <algorithm>
#include <cmath>

Paint::Paint(uint32_t w, uint32_t h, uint32_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}

void Paint::Put(int32_t x, int32_t y, uint32_t argb) {
    if (x >= 0 && y >= 0 && uint32_t(x) < width && uint32_t(y) < height) pixels[size_t(y) * width + x] = argb;
}

void Paint::Rect(float x0, float y0, float x1, float y1, uint32_t argb) {
    // The far edges are left out, so rectangles sharing an edge never paint the same pixel: x from
    // 1.5 to 3 fills columns 1 and 2.
    for (int32_t y = int32_t(std::floor(y0)); y < int32_t(std::ceil(y1)); ++y)
        for (int32_t x = int32_t(std::floor(x0)); x < int32_t(std::ceil(x1)); ++x)
            if (float(x) + 0.5f >= x0 && float(x) + 0.5f < x1 && float(y) + 0.5f >= y0 &&
                float(y) + 0.5f < y1)
                Put(x, y, argb);
}

void Paint::Ellipse(float cx, float cy, float rx, float ry, uint32_t argb) {
    if (rx <= 0 || ry <= 0) return;
    for (int32_t y = int32_t(std::floor(cy - ry)); y <= int32_t(std::ceil(cy + ry)); ++y)
        for (int32_t x = int32_t(std::floor(cx - rx)); x <= int32_t(std::ceil(cx + rx)); ++x) {
            const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Put(x, y, argb);
        }
}

void Paint::Ring(float cx, float cy, float rx, float ry, float w, uint32_t argb) {
    for (int32_t y = int32_t(std::floor(cy - ry)); y <= int32_t(std::ceil(cy + ry)); ++y)
        for (int32_t x = int32_t(std::floor(cx - rx)); x <= int32_t(std::ceil(cx + rx)); ++x) {
            const float px = float(x) + 0.5f - cx, py = float(y) + 0.5f - cy;
            const float outer = (px / rx) * (px / rx) + (py / ry) * (py / ry);
            // The width is taken inward from the outer radii. The floor of 0.01 keeps the division
            // below valid when the width reaches the radius, and the ring then closes to a
            // practically full disc.
            const float irx = std::fmax(rx - w, 0.01f), iry = std::fmax(ry - w, 0.01f);
            const float inner = (px / irx) * (px / irx) + (py / iry) * (py / iry);
            if (outer <= 1.0f && inner > 1.0f) Put(x, y, argb);
        }
}

void Paint::Polygon(const std::vector<PaintPoint>& pts, uint32_t argb) {
    if (pts.size() < 3) return;
    float top = pts[0].y, bottom = pts[0].y;
    for (const PaintPoint& p : pts)
        top = std::fmin(top, p.y), bottom = std::fmax(bottom, p.y);
    // Even-odd fill along each row's centre.
    for (int32_t y = int32_t(std::floor(top)); y <= int32_t(std::ceil(bottom)); ++y) {
        const float sy = float(y) + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            const PaintPoint a = pts[i], b = pts[(i + 1) % pts.size()];
            // Each edge counts its upper end but not its lower, so an outline passing through a
            // corner crosses there once. Level edges never match, which keeps the divisor from
            // zero.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        // A closed outline crosses a row an even number of times, so sorted crossings pair up as
        // entry and exit.
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int32_t x = int32_t(std::floor(xs[i])); x <= int32_t(std::ceil(xs[i + 1])); ++x)
                if (float(x) + 0.5f >= xs[i] && float(x) + 0.5f < xs[i + 1]) Put(x, y, argb);
    }
}

void Paint::Line(float x0, float y0, float x1, float y1, float w, uint32_t argb) {
    const float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    if (len <= 0) return Ellipse(x0, y0, w / 2, w / 2, argb);
    // Half the width, at right angles to the line: from (0,0) to (10,0) with width 4 this is
    // (0,2). The discs round the ends, reaching half a width past them.
    const float nx = -dy / len * w / 2, ny = dx / len * w / 2;
    Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, argb);
    Ellipse(x0, y0, w / 2, w / 2, argb);
    Ellipse(x1, y1, w / 2, w / 2, argb);
}

void Paint::VerticalBlend(float y0, float y1, uint32_t top, uint32_t bottom) {
    for (int32_t y = std::max(0, int32_t(y0)); y < std::min(int32_t(height), int32_t(std::ceil(y1))); ++y) {
        // Sampled at the row's centre: over 0 to 4, row 0 gets 0.125 and row 3 gets 0.875.
        const float t = y1 > y0 ? (float(y) + 0.5f - y0) / (y1 - y0) : 0;
        const uint32_t c = Mix(top, bottom, std::clamp(t, 0.0f, 1.0f));
        for (uint32_t x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = c;
    }
}

void Paint::Grain(float amount, uint32_t seed) {
    // The added 1 lets seed 0 work, since this shift generator would stay at zero for ever.
    uint32_t h = seed * 2654435761u + 1;
    for (uint32_t& p : pixels) {
        h ^= h << 13, h ^= h >> 17, h ^= h << 5;
        if (!(p >> 24)) continue;
        const float f = 1.0f + amount * (float(h % 1000) / 1000.0f - 0.5f);
        p = Shade(p, f);
    }
}

void Paint::CopyInto(Paint& target, int32_t x, int32_t y) const {
    for (uint32_t j = 0; j < height; ++j)
        for (uint32_t i = 0; i < width; ++i) {
            const uint32_t p = pixels[size_t(j) * width + i];
            if (p >> 24) target.Put(x + int32_t(i), y + int32_t(j), p);
        }
}

uint32_t Shade(uint32_t argb, float f) {
    const auto ch = [&](uint32_t shift) {
        const float v = float((argb >> shift) & 0xFF);
        // Up to 1 darkens towards black, above 1 lightens towards white: 100 becomes 50 at 0.5 and
        // 177 at 1.5.
        const float out = f <= 1 ? v * f : v + (255.0f - v) * (f - 1.0f);
        return uint32_t(std::clamp(out, 0.0f, 255.0f)) << shift;
    };
    return (argb & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float va = float((a >> shift) & 0xFF), vb = float((b >> shift) & 0xFF);
        // Alpha is mixed as well. The half rounds to nearest, and 255.5 still truncates to 255, so
        // no channel spills into the next.
        out |= uint32_t(std::clamp(va + (vb - va) * t, 0.0f, 255.0f) + 0.5f) << shift;
    }
    return out;
}

uint32_t Opaque(uint32_t rgb) {
    return 0xFF000000u | (rgb & 0xFFFFFF);
}
