// Draw services every scene shares: model shader constants, the after-image and the
// nine-part window frame.
#pragma once

#include <cstdint>

struct TexelRect;

// The view-projection and light 0 into custom effect 0; nothing at shader level 2 or when
// the effect is missing.
void SetModelShaderConstants();
// With the flag, the previous frame kept in render target 0 fades over this one; then the
// rectangle of this frame is kept in render target 0.
void DrawAfterimage(const TexelRect* rect, uint32_t flag);
// The frame of texture slot 6 around the area, 20 pixels wide, all scaled.
void DrawWindowFrame(float x, float y, float width, float height, float scale, uint8_t alpha);
