// The drawing context of the lobby: the device the class library draws to, the little
// render-state cache that spares repeated texture and vertex-format sets, and the drawing
// origin added to every position.
#pragma once

#include <cstdint>

struct GfxTexture;
class CSystem;

// The device calls the library's drawing makes: the platform's graphics device unless a test
// installs its own.
struct CUiDevice {
    void (*setTexture)(uint32_t stage, GfxTexture* texture);
    GfxTexture* (*getTexture)(uint32_t stage);
    void (*setVertexFormat)(uint32_t fvf);
    uint32_t (*getVertexFormat)();
    int (*drawPrimitiveUP)(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
};
const CUiDevice* GetPlatformUiDevice();

// A render target's own drawing origin, used instead of the context's while one is set.
struct CRenderTargetOrigin {
    uint32_t x, y;
};

struct CGraphicsContext {
    const CUiDevice* device = GetPlatformUiDevice();
    uint32_t textureFormat = 0; // 0: images keep their file's format
    uint32_t formatCount = 0;   // supported formats (the set-up's own list)
    const uint32_t* formats = nullptr;
    // The cache: the texture on stage 0, two vertex-input states and the vertex format set.
    GfxTexture* texture = nullptr;
    uint32_t vertexStates[2] = {};
    uint32_t fvf = 0;
    uint32_t originX = 0, originY = 0;
    CSystem* system = nullptr; // its client size is the whole screen
    CRenderTargetOrigin* renderTarget = nullptr;
};

CGraphicsContext* GetGraphicsContext();
void SetGraphicsContext(CGraphicsContext* context);

// The drawing origin: the render target's while one is set, else the context's.
void GetDrawingOrigin(const CGraphicsContext* context, float* x, float* y);
// Binds the texture (null for untextured shapes) and the vertex format unless the cache and
// the device already hold them.
void BindTextureAndFormat(CGraphicsContext* context, GfxTexture* texture, uint32_t fvf);
// The whole screen: (0, 0, client width, client height) of the context's window record.
void GetScreenSize(const CGraphicsContext* context, float* width, float* height);
