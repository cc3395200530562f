// Filled rectangles, gradients and circles in screen space, with no texture on stage 0.
#include "engine/graphics/primitives.h"
#include "engine/graphics/device.h"
#include "platform/gfx/gfx.h"

namespace {
// Draws flat-coloured shapes in screen pixels by building a small vertex array on the stack and
// sending it as a triangle fan. Each shape here unbinds the stage 0 texture, which stays unbound
// afterwards; DrawUserPrimitives leaves the texture as it finds it.
constexpr uint32_t kColourFormat = GFXFVF_XYZRHW | GFXFVF_DIFFUSE;

void DrawColourFan(const CScreenColourVertex* v, uint32_t triangles) {
    GfxSetTexture(0, nullptr);
    GfxSetVertexFormat(kColourFormat);
    GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, triangles, v, sizeof(CScreenColourVertex));
}

// A null rectangle means the whole client area, or an empty rectangle while no window is set.
TexelRect RectOrWindow(const TexelRect* rect) {
    if (rect) return *rect;
    CAppWindow* app = GetAppWindow();
    return TexelRect{0, 0, app ? int32_t(app->GetClientWidth()) : 0,
                     app ? int32_t(app->GetClientHeight()) : 0};
}
} // namespace

void FillScreenRect(const TexelRect* rect, uint32_t colour) {
    CScreenColourVertex v[4];
    BuildRectFan(v, RectOrWindow(rect), colour, colour, colour, colour);
    DrawColourFan(v, 2);
}

void FillScreenRectGradient(const TexelRect* rect, uint32_t colour1, uint32_t colour2, int vertical) {
    CScreenColourVertex v[4];
    // Corners run clockwise from the top left, so vertical puts colour1 along the top and
    // otherwise down the left side.
    if (vertical)
        BuildRectFan(v, RectOrWindow(rect), colour1, colour1, colour2, colour2);
    else
        BuildRectFan(v, RectOrWindow(rect), colour1, colour2, colour2, colour1);
    DrawColourFan(v, 2);
}

void DrawCircle(float x, float y, float radius, uint32_t colour) {
    CScreenColourVertex v[kCircleVertexCount];
    BuildCircleFan(v, x, y, radius, colour);
    // A fan's first triangle takes three vertices and each further one adds a triangle, hence the
    // minus 2.
    DrawColourFan(v, kCircleVertexCount - 2);
}

void FillCircle(float x, float y, float radius, uint32_t colour) {
    DrawCircle(x, y, radius, colour);
}

void DrawUserPrimitives(uint32_t vertexFormat, uint32_t primitiveType, uint32_t primitiveCount,
                        const void* vertices, uint32_t stride) {
    GfxSetVertexFormat(vertexFormat);
    GfxDrawPrimitiveUP(primitiveType, primitiveCount, vertices, stride);
}
