// Copies by rectangle: the back buffer into render targets, memory into a texture.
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

// Writes a rectangle of level 0 of an uncompressed texture from memory laid out as the locked
// level is (B, G, R, A bytes for the 32-bit formats), `pitch` bytes per row, the first row
// being the rectangle's top. Only level 0 changes: rebuilding the lower levels of a large
// texture costs milliseconds, so this is for textures drawn without a mip filter (the text
// texture). 0 for a rectangle outside the texture or an empty one.
int GfxUploadRect(GfxTexture* texture, const GfxRect* rect, const void* bits, int pitch);
