// Render-target slots (off-screen textures by an 8-bit id), the copy of the back buffer into a
// slot, drawing a slot onto the screen, and the monochrome and sepia filters.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

struct CTextureRecord;

int CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint8_t id);
void FreeRenderTarget(uint8_t id);
CTextureRecord* GetRenderTarget(uint8_t id);
uint8_t GetRenderTargetCount();
void ReleaseRenderTargets();
void RestoreRenderTargets();
void FreeRenderTargets();
// Rectangles in pixels (left, top, right, bottom); null means the client area from 0, 0.
int CaptureBackBuffer(const TexelRect* source, const TexelRect* dest, uint8_t id);
void DrawRenderTarget(const TexelRect* dest, const TexelRect* source, uint32_t colour, uint8_t id);
void DrawMonochrome(const TexelRect* dest, const TexelRect* source, uint8_t id);
void DrawSepia(const TexelRect* dest, const TexelRect* source, uint8_t id);

// Fills the device's reset entries for the render targets and the text texture.
void InstallRenderTargetHooks();
