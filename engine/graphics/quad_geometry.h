// Vertices of the screen quads, the world quad and the circle: pure functions of their
// arguments, so the placements can be checked without a device.
#pragma once

#include <cstdint>

// Screen vertex: position in back-buffer pixels, rhw 1, colour, texture coordinates (28 bytes).
struct CScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
// Untextured screen vertex (20 bytes).
struct CScreenColourVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
};
// World quad vertex (24 bytes).
struct CWorldQuadVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};

// A rectangle in texels: left, top, right, bottom.
struct TexelRect {
    int32_t left, top, right, bottom;
};

constexpr int kCircleVertexCount = 26;

// Fans run top-left, top-right, bottom-right, bottom-left. A null rect is the whole image.
void BuildQuadPlain(CScreenVertex* out, float x, float y, float z, const TexelRect* rect, uint32_t width,
                    uint32_t height, uint32_t colour, int mirror);
void BuildQuadStretched(CScreenVertex* out, const TexelRect& dest, const TexelRect* rect, float z,
                        uint32_t width, uint32_t height, uint32_t colour, int mirror);
void BuildQuadScaled(CScreenVertex* out, float x, float y, float z, const TexelRect* rect, float scaleX,
                     float scaleY, uint32_t width, uint32_t height, uint32_t colour, int mirror, int centreX,
                     int centreY);
void BuildQuadRotated(CScreenVertex* out, float x, float y, const TexelRect* rect, float scale, float degrees,
                      uint32_t width, uint32_t height, uint32_t colour, int mirror, int verticalMirror);
void BuildWorldQuad(CWorldQuadVertex* out, const TexelRect* rect, uint32_t width, uint32_t height,
                    uint32_t colour);
void BuildRectFan(CScreenColourVertex* out, const TexelRect& rect, uint32_t topLeft, uint32_t topRight,
                  uint32_t bottomRight, uint32_t bottomLeft);
void BuildCircleFan(CScreenColourVertex* out, float x, float y, float radius, uint32_t colour);

// The quad between the vertex pair (a0, a1) and the next pair (b0, b1) of a strip as two
// triangles in both windings, so it shows from either side: 12 indices; returns the end.
uint16_t* WriteTwoSidedQuad(uint16_t* out, uint16_t a0, uint16_t a1, uint16_t b0, uint16_t b1);
