// The one graphics device of the game: creation for the application window, the device
// information block, frame begin and end, the lost-device path, display-mode changes and
// shut-down.
#pragma once

#include "engine/app_window.h"
#include "engine/graphics/render_state.h"

#include <cstdint>

struct CGfxDeviceInfo {
    uint32_t adapterCount;
    char adapterDescription[512];
    uint32_t deviceType; // 1 hardware, 2 reference
    uint32_t textureMemory;
    uint32_t maxTextureWidth, maxTextureHeight;
    uint32_t vertexShaderVersion, pixelShaderVersion;
    uint32_t fullscreenFormatCount;
    uint32_t* fullscreenFormats;
    uint32_t textureFormatCount;
    uint32_t* textureFormats;
};

// The device record (one, module-level).
struct CGraphicsDevice {
    CAppWindow* app;
    uint32_t created;
    // Present parameters kept between resets.
    uint32_t windowed, backBufferWidth, backBufferHeight, backBufferFormat;
    uint32_t desktopWidth, desktopHeight, desktopRefreshRate, desktopFormat;
    uint32_t fullscreenFormat;
    uint32_t textureFormat;
    uint32_t blendMode;
    CLightRecord* lights;
    uint8_t lightCount;
    uint32_t ambient;
    CProjectionRecord projection;
};
extern CGraphicsDevice GraphicsDevice;

// What the modules that own device-bound objects do around a reset and at shut-down. The
// render-target, text, effect and resource-table modules fill their entries; empty entries
// do nothing.
struct CGraphicsResourceHooks {
    void (*releaseDeviceObjects)(); // render targets and the text texture, before a reset
    void (*restoreTextTexture)();   // restore the text texture and clear its string cache
    void (*restoreRenderTargets)(); // recreate the render targets
    void (*freeResources)();        // every table, text texture, effect and scratch array
};
void SetGraphicsResourceHooks(const CGraphicsResourceHooks* hooks);
CGraphicsResourceHooks* GetGraphicsResourceHooks();

int InitGraphics(CAppWindow* app, uint16_t textureSlots, uint16_t meshSlots, uint16_t skinSlots);
int CreateD3DDevice(CAppWindow* app);
int BeginFrame();
int EndFrame();
bool PresentFrame();
void ClearDepth();
int HandleLostDevice();
int ResetDevice();
void RestoreGraphics();
int ChangeDisplayMode(int releaseObjects, int fullScreen, uint32_t width, uint32_t height);
void ShutdownGraphics();

int CheckDeviceCaps();
void SetupPresentParams();
int FillDeviceInfo();
void SetDefaultRenderStates();
int ResetForMode(int fullScreen, uint32_t width, uint32_t height);
void ReleaseDevice();

// The calling thread gives the device back, so another thread may draw; the next device
// call on this thread takes it again. The loading lock calls it as it is left.
void ReleaseDeviceThread();

// Non-null while the device exists.
void* GetDevice();
CAppWindow* GetAppWindow();
CGfxDeviceInfo* GetDeviceInfo();
uint32_t GetFullscreenFormat();
uint32_t GetTextureFormat();
