/*
 * Hands out the lobby's drawing context and binds textures and vertex formats through it.
 * SetGraphicsContext stores only the pointer, so the context must outlive its use here. Binding
 * goes through the context's own device table, which defaults to the platform's functions listed
 * here, so a replacement table receives the same calls.
 */
#include "ui/graphics_context.h"

#include "platform/gfx/gfx.h"
#include "ui/lobby_system.h"

namespace {
CGraphicsContext* currentContext = nullptr;

uint32_t CurrentVertexFormat() {
    return GfxGetVertexFormat();
}

const CUiDevice platformDevice = {GfxSetTexture, GfxGetTexture, GfxSetVertexFormat, CurrentVertexFormat,
                                  GfxDrawPrimitiveUP};
} // namespace

const CUiDevice* GetPlatformUiDevice() {
    return &platformDevice;
}

CGraphicsContext* GetGraphicsContext() {
    return currentContext;
}

void SetGraphicsContext(CGraphicsContext* context) {
    currentContext = context;
}

void GetDrawingOrigin(const CGraphicsContext* context, float* x, float* y) {
    *x = *y = 0.0f;
    // Without a context both outputs keep the zeros just written; x and y themselves must not be
    // null.
    if (!context) return;
    if (context->renderTarget) {
        *x = float(context->renderTarget->x);
        *y = float(context->renderTarget->y);
    } else {
        *x = float(context->originX);
        *y = float(context->originY);
    }
}

void BindTextureAndFormat(CGraphicsContext* context, GfxTexture* texture, uint32_t fvf) {
    const CUiDevice* device = context->device;
    // The engine draws to the same device between lobby draws: the cache holds only while
    // the device still has what it remembers.
    if (context->texture != texture || device->getTexture(0) != texture) {
        device->setTexture(0, texture);
        context->texture = texture;
    }
    if (context->fvf != fvf || device->getVertexFormat() != fvf) {
        // A format change also forgets both vertex-input states, so nothing remembered under the
        // old format is carried into the new one.
        context->vertexStates[0] = context->vertexStates[1] = 0;
        device->setVertexFormat(fvf);
        context->fvf = fvf;
    }
}

void GetScreenSize(const CGraphicsContext* context, float* width, float* height) {
    *width = *height = 0.0f;
    if (!context || !context->system) return;
    *width = float(context->system->clientWidth);
    *height = float(context->system->clientHeight);
}
