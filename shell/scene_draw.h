// Draw services every scene shares: model shader constants, the after-image and the
// nine-part window frame.
#pragma once

#include <cstdint>

struct TexelRect;

// The window frame's nine parts in texture slot 6: top-left, top, top-right, middle-left,
// centre, middle-right, bottom-left, bottom, bottom-right.
extern const TexelRect WindowFrameParts[9];

// The view-projection and light 0 into custom effect 0; nothing at shader level 2 or when
// the effect is missing.
void SetModelShaderConstants();
// With the flag, the previous frame kept in render target 0 fades over this one; then the
// rectangle of this frame is kept in render target 0.
void DrawAfterimage(const TexelRect* rect, uint32_t flag);
// The frame of texture slot 6 around the area, 20 pixels wide, all scaled.
void DrawWindowFrame(float x, float y, float width, float height, float scale, uint8_t alpha);
// The scale of the 1024x768 screen layouts at the resolution setting: 0.625 at 640x480,
// 0.78125 at 800x600, else 1.
float GetLayoutScale();
