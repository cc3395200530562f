// The device record: creation with its information block, frames, the lost-device path,
// display-mode changes and shut-down.
#include "engine/graphics/device.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics_messages.h"
#include "engine/graphics/render_queue.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs the single graphics device from creation to shut-down, with its state held in this one
// record. Creation reads the window's size into the record, makes the device, fills the
// information block, sets default states and shows one cleared frame. After that, BeginFrame opens
// a scene and EndFrame draws the queue and presents; a failed present leads through release, reset
// and restore. Display-mode changes share that reset. Other modules' device objects are reached
// through the hook table, so they are released before a reset and freed before the device goes.
CGraphicsDevice GraphicsDevice;

namespace {
CGfxDeviceInfo deviceInfo;
CGraphicsResourceHooks resourceHooks;

const uint32_t fullscreenCandidates[] = {GFXFMT_A8R8G8B8, GFXFMT_X8R8G8B8, GFXFMT_R5G6B5, GFXFMT_X1R5G5B5,
                                         GFXFMT_A1R5G5B5};
const uint32_t textureCandidates[] = {GFXFMT_A4R4G4B4, GFXFMT_X4R4G4B4, GFXFMT_A8R8G8B8, GFXFMT_X8R8G8B8,
                                      GFXFMT_A1R5G5B5, GFXFMT_A8,       GFXFMT_R16F,     GFXFMT_R32F};
constexpr uint32_t kDeviceHardware = 1;
constexpr uint32_t kRestoredNotice = WMSG_USER + 12;

void Call(void (*hook)()) {
    if (hook) hook();
}

// The device viewport over the whole back buffer; the record takes the client size.
void ResetViewport() {
    // The device gets the back-buffer size, while the projection record gets the window's current
    // client size. When the device refuses the viewport, the record keeps its former values.
    GfxViewport vp{0, 0, GraphicsDevice.backBufferWidth, GraphicsDevice.backBufferHeight, 0.0f, 1.0f};
    if (!GfxSetViewport(&vp)) return;
    CProjectionRecord& p = GraphicsDevice.projection;
    p.viewportX = p.viewportY = 0;
    p.viewportWidth = GraphicsDevice.app->GetClientWidth();
    p.viewportHeight = GraphicsDevice.app->GetClientHeight();
}
} // namespace

void ShowGraphicsError(const char* text) {
    ShowMessageBox(text, GraphicsErrorTitle);
}

void SetGraphicsResourceHooks(const CGraphicsResourceHooks* hooks) {
    // The table is copied, so the caller's struct need not outlive the call; null empties all four
    // entries.
    resourceHooks = hooks ? *hooks : CGraphicsResourceHooks{};
}

CGraphicsResourceHooks* GetGraphicsResourceHooks() {
    // This is the live table, so a module can set its own entry and leave the others alone. A
    // later SetGraphicsResourceHooks call overwrites all of them.
    return &resourceHooks;
}

int InitGraphics(CAppWindow* app, uint16_t, uint16_t, uint16_t) {
    // The resource tables grow as loads need them; the counts are kept by their own module.
    if (!CreateD3DDevice(app)) return 0;
    // The queue and the fog record are cleared only once the device exists; a failed creation
    // leaves both untouched.
    ClearRenderQueue();
    ClearFogRecord();
    return 1;
}

int CheckDeviceCaps() {
    // One kind of device exists here: the hardware one.
    deviceInfo.deviceType = kDeviceHardware;
    return 1;
}

void SetupPresentParams() {
    CGraphicsDevice& d = GraphicsDevice;
    d.windowed = d.app->IsWindowed();
    // The window must already have its new style and size here, because the sizes and the windowed
    // flag are read from it and ResetDevice later uses the stored values.
    d.backBufferWidth = d.app->GetClientWidth();
    d.backBufferHeight = d.app->GetClientHeight();
    d.backBufferFormat = d.windowed ? d.desktopFormat : d.fullscreenFormat;
}

int FillDeviceInfo() {
    if (!GfxDeviceExists()) return 0;
    const GfxCaps* caps = GfxGetCaps();
    CGfxDeviceInfo& info = deviceInfo;
    info.adapterCount = 1;
    // A renderer name longer than 511 characters is cut to fit, with its terminator kept.
    snprintf(info.adapterDescription, sizeof(info.adapterDescription), "%s", caps->renderer);
    info.textureMemory = caps->textureMemory;
    info.maxTextureWidth = caps->maxTextureWidth;
    info.maxTextureHeight = caps->maxTextureHeight;
    info.vertexShaderVersion = caps->vertexShaderVersion;
    info.pixelShaderVersion = caps->pixelShaderVersion;
    // The function can run again: old lists are freed first, and on the first run both pointers
    // are null, which free accepts.
    free(info.fullscreenFormats);
    free(info.textureFormats);
    info.fullscreenFormatCount = 5;
    // calloc matters here, since a rejected candidate leaves its zero in place. The counts are
    // therefore list lengths, not the number of accepted formats, and readers must skip zero
    // entries.
    info.fullscreenFormats = static_cast<uint32_t*>(calloc(5, sizeof(uint32_t)));
    info.textureFormatCount = 8;
    info.textureFormats = static_cast<uint32_t*>(calloc(8, sizeof(uint32_t)));
    if (!info.fullscreenFormats || !info.textureFormats) return 0;
    bool chosen = false;
    for (uint32_t i = 0; i < 5; i++) {
        if (!GfxCheckFullscreenFormat(fullscreenCandidates[i])) continue;
        info.fullscreenFormats[i] = fullscreenCandidates[i];
        // The first accepted candidate wins. If A8R8G8B8 is refused and X8R8G8B8 accepted, slot 0
        // stays 0, slot 1 holds X8R8G8B8 and that becomes the full-screen format. If none is
        // accepted, the earlier value stays.
        if (!chosen) GraphicsDevice.fullscreenFormat = fullscreenCandidates[i];
        chosen = true;
    }
    for (uint32_t i = 0; i < 8; i++)
        if (GfxCheckTextureFormat(textureCandidates[i])) info.textureFormats[i] = textureCandidates[i];
    return 1;
}

// Both creation and ResetDevice call this, so a state that must survive a reset belongs here.
// Stage 0 multiplies texture by vertex colour, for colour and alpha alike.
void SetDefaultRenderStates() {
    GfxSetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
    GfxSetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    GfxSetTextureStageState(0, GFXTSS_COLORARG2, GFXTA_DIFFUSE);
    GfxSetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
    GfxSetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    GfxSetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_DIFFUSE);
    GfxSetSamplerState(0, GFXSAMP_MINFILTER, GFXTEXF_LINEAR);
    GfxSetSamplerState(0, GFXSAMP_MAGFILTER, GFXTEXF_LINEAR);
    GfxSetRenderState(GFXRS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(GFXRS_ALPHATESTENABLE, 1);
    GfxSetRenderState(GFXRS_ALPHAFUNC, GFXCMP_GREATER);
    // With the GREATER test, a pixel of alpha 5 is dropped and one of alpha 6 is drawn.
    GfxSetRenderState(GFXRS_ALPHAREF, 5);
    GfxSetRenderState(GFXRS_ZENABLE, 1);
    GfxSetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    GfxSetRenderState(GFXRS_DITHERENABLE, 1);
    GfxSetRenderState(GFXRS_SPECULARENABLE, 1);
    GfxSetRenderState(GFXRS_SHADEMODE, 2);
    GfxSetRenderState(GFXRS_NORMALIZENORMALS, 1);
    GraphicsDevice.ambient = 0xFF404040;
}

int CreateD3DDevice(CAppWindow* app) {
    CGraphicsDevice& d = GraphicsDevice;
    d.app = app;
    if (!app || !WindowGetSdlWindow()) {
        ShowGraphicsError(DeviceObjectFailedText);
        return 0;
    }
    int screenW = 0, screenH = 0;
    WindowGetScreenSize(&screenW, &screenH);
    d.desktopWidth = uint32_t(screenW);
    d.desktopHeight = uint32_t(screenH);
    d.desktopRefreshRate = 60;
    d.desktopFormat = GFXFMT_X8R8G8B8;
    if (!CheckDeviceCaps()) {
        ShowGraphicsError(DeviceCheckFailedText);
        return 0;
    }
    // The desktop format must be set before this call, which copies it for a windowed device.
    SetupPresentParams();
    if (!GfxCreateDevice(d.backBufferWidth, d.backBufferHeight)) {
        ShowGraphicsError(DeviceCreateFailedText);
        return 0;
    }
    d.created = 1;
    if (!FillDeviceInfo()) return 0;
    ResetViewport();
    SetDefaultRenderStates();
    if (d.blendMode != BLEND_ALPHA) {
        SendBlendPreset(BLEND_ALPHA);
        d.blendMode = BLEND_ALPHA;
    }
    // An empty frame is shown at once, so the window starts out black.
    BeginFrame();
    PresentFrame();
    return 1;
}

int BeginFrame() {
    // When the scene does not open, nothing is cleared and the caller gets 0.
    if (!GfxBeginScene()) return 0;
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    GfxClear(GFXCLEAR_ZBUFFER, 0, 1.0f, 0);
    GfxClear(GFXCLEAR_STENCIL, 0, 1.0f, 0);
    return 1;
}

int EndFrame() {
    // The queued draws need the scene still open, and PresentFrame closes it. When presenting
    // fails, the result tells whether the device was recovered.
    FlushRenderQueue();
    int result = PresentFrame() ? 1 : HandleLostDevice();
    // A drawing thread gives the context back before it leaves the loading lock.
    if (!SysIsMainThread()) ReleaseDeviceThread();
    return result;
}

bool PresentFrame() {
    GfxEndScene();
    return GfxPresent() != 0;
}

void ReleaseDeviceThread() {
    GfxReleaseThread();
}

void ClearDepth() {
    GfxClear(GFXCLEAR_ZBUFFER, 0, 1.0f, 0);
}

int HandleLostDevice() {
    // Device objects go before the reset is tried. If the reset fails, a later failed present
    // comes through here again, so the release hook must bear repeated calls.
    Call(resourceHooks.releaseDeviceObjects);
    if (!ResetDevice()) return 0;
    RestoreGraphics();
    // The window procedure runs on this thread, which already holds the device.
    WindowSendMessage(kRestoredNotice, 0, 0);
    return 1;
}

int ResetDevice() {
    int status = GfxTestCooperativeLevel();
    if (status == GFX_DEVICELOST) {
        // A device that is still lost costs half a second and returns 0, which keeps a waiting
        // frame loop from spinning.
        SysSleep(500);
        return 0;
    }
    // GFX_OK passes as well, because a display-mode change resets a device that is working.
    if (status != GFX_OK && status != GFX_DEVICENOTRESET) return 0;
    CGraphicsDevice& d = GraphicsDevice;
    if (!GfxReset(d.backBufferWidth, d.backBufferHeight)) {
        // One more try follows after a second; a second failure leaves the states and viewport
        // unset.
        SysSleep(1000);
        if (!GfxReset(d.backBufferWidth, d.backBufferHeight)) return 0;
    }
    SetDefaultRenderStates();
    if (d.blendMode != BLEND_OPAQUE) {
        SendBlendPreset(BLEND_OPAQUE);
        d.blendMode = BLEND_OPAQUE;
    }
    // The alpha preset is sent whatever the record says, since after a reset the record cannot
    // vouch for the device's state.
    SendBlendPreset(BLEND_ALPHA);
    d.blendMode = BLEND_ALPHA;
    ResetViewport();
    return 1;
}

void RestoreGraphics() {
    Call(resourceHooks.restoreTextTexture);
    Call(resourceHooks.restoreRenderTargets);
    if (CCameraRecord* camera = GetCurrentCamera()) ApplyCameraView(camera);
    const CProjectionRecord& p = GraphicsDevice.projection;
    // The projection is rebuilt from the record, with the field of view cut to a whole number.
    SetProjectionLH(int(p.fieldOfView), p.aspect, p.nearZ, p.farZ);
    const CFogRecord* fog = GetFogRecord();
    if (fog->enabled) ApplyFog(fog->colour, fog->start, fog->end);
    for (uint32_t i = 0; i < GraphicsDevice.lightCount; i++) {
        // The light is copied, so the direction pointer passed on does not point into the table
        // entry of the same index.
        const CLightRecord l = GraphicsDevice.lights[i];
        if (l.enabled) SetDirectionalLight(l.range, &l.direction, l.diffuse, l.ambient, l.specular, i);
    }
}

int ResetForMode(int fullScreen, uint32_t width, uint32_t height) {
    CAppWindow* app = GraphicsDevice.app;
    app->SetWindowStyle(fullScreen ? 0 : 1);
    // The window is placed before SetupPresentParams so that the back buffer takes the new client
    // size, and again once the reset has succeeded.
    app->PlaceWindow(width, height);
    SetupPresentParams();
    if (!ResetDevice()) return 0;
    app->PlaceWindow(width, height);
    return 1;
}

int ChangeDisplayMode(int releaseObjects, int fullScreen, uint32_t width, uint32_t height) {
    if (!GraphicsDevice.created) return 0;
    // With releaseObjects zero, neither the release hook nor RestoreGraphics runs, and the caller
    // must see to both.
    if (releaseObjects) Call(resourceHooks.releaseDeviceObjects);
    if (!ResetForMode(fullScreen, width, height)) return 0;
    if (releaseObjects) RestoreGraphics();
    return 1;
}

void ReleaseDevice() {
    free(deviceInfo.fullscreenFormats);
    free(deviceInfo.textureFormats);
    // Clearing the pointers keeps a second release, or a later FillDeviceInfo, from freeing the
    // lists twice.
    deviceInfo.fullscreenFormats = deviceInfo.textureFormats = nullptr;
    FreeLights();
    GfxDestroyDevice();
    GraphicsDevice.created = 0;
}

void ShutdownGraphics() {
    // Resources are freed while the device still exists; ReleaseDevice destroys it last.
    Call(resourceHooks.freeResources);
    FreeCameras();
    ReleaseDevice();
}

void* GetDevice() {
    // The pointer is to the engine's own record, so it serves as a test for a device and not as a
    // platform handle.
    return GraphicsDevice.created ? &GraphicsDevice : nullptr;
}
CAppWindow* GetAppWindow() {
    return GraphicsDevice.app;
}
CGfxDeviceInfo* GetDeviceInfo() {
    return &deviceInfo;
}
uint32_t GetFullscreenFormat() {
    return GraphicsDevice.fullscreenFormat;
}
uint32_t GetTextureFormat() {
    return GraphicsDevice.textureFormat;
}
