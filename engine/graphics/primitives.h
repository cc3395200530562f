// Untextured screen primitives and raw primitive lists.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

// Screen-space fills in packed colours, where a null rectangle covers the client area, plus a raw
// draw whose caller supplies the vertex format, stride and any texture state.
void FillScreenRect(const TexelRect* rect, uint32_t colour);
void FillScreenRectGradient(const TexelRect* rect, uint32_t colour1, uint32_t colour2, int vertical);
void DrawCircle(float x, float y, float radius, uint32_t colour);
void FillCircle(float x, float y, float radius, uint32_t colour);
void DrawUserPrimitives(uint32_t vertexFormat, uint32_t primitiveType, uint32_t primitiveCount,
                        const void* vertices, uint32_t stride);
