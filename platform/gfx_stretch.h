// Copies between the back buffer and render targets by rectangle.
#pragma once

#include <cstdint>

struct GfxTexture;

// A rectangle in pixels, right and bottom exclusive.
struct GfxRect {
    int32_t left, top, right, bottom;
};

// Copies a rectangle of the back buffer into a rectangle of level 0 of a render-target
// texture, scaled with point sampling, the top row landing in the top row. Null rectangles
// mean the whole back buffer, resp. the whole texture. 0 for an empty rectangle or one that
// is not inside its surface.
int GfxStretchBackBuffer(GfxTexture* target, const GfxRect* source, const GfxRect* dest);
