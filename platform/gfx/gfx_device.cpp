// The device: GL context on the game window, the back-buffer framebuffer, scenes, present,
// clears, the cooperative-level test with its loss simulation, reset and read-back.
#include "platform/gfx/gfx_internal.h"
#include "platform/window/window_internal.h"

#include <SDL.h>
#include <atomic>
#include <cstring>
#include <string>

// Keeps the single device record that gfxDevice points to and runs its life from GfxCreateDevice
// through scenes, clears and presents to GfxDestroyDevice. Drawing goes to an offscreen
// framebuffer of the requested size, and GfxPresent scales that picture into the window. Functions
// that touch GL call GfxUseContext first, because a GL context is current per thread. Some steps
// here call GL directly instead of through the caching setters, so GfxPresent and GfxReset end by
// calling GfxForgetSentState. The simulated loss lives in lost, lostTests and failedResets, which
// present, test and reset share.
GfxDevice* gfxDevice = nullptr;

namespace {
std::string lastError;
// The device a thread has made its context current for (each device gets a new number), so a
// thread that held an earlier device's context takes the new one.
std::atomic<uint32_t> deviceNumber{0};
// Zero means this thread holds no context; real device numbers start at 1 because GfxCreateDevice
// increments before storing.
thread_local uint32_t contextOnThisThread = 0;
// Room for a frame's streamed vertices and indices before the buffers take new storage.
constexpr size_t kVertexStreamBytes = 4u << 20, kIndexStreamBytes = 1u << 20;

// Used for both creation and reset: the GL names are made once, and later calls give the same
// renderbuffers new storage. It binds around the setter cache, so the cached framebuffer must be
// unknown or be forgotten afterwards. The result is false when GL does not accept the attachments
// as a complete framebuffer.
bool MakeBackBuffer(GfxDevice* d, uint32_t width, uint32_t height) {
    if (!d->frameBuffer) glGenFramebuffers(1, &d->frameBuffer);
    if (!d->colorBuffer) glGenRenderbuffers(1, &d->colorBuffer);
    if (!d->depthBuffer) glGenRenderbuffers(1, &d->depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, d->colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width), GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, d->depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    glBindFramebuffer(GL_FRAMEBUFFER, d->frameBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d->colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d->depthBuffer);
    d->width = width;
    d->height = height;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void FillCaps(GfxDevice* d) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Copies one byte less than the array holds; caps starts zeroed, so the last byte stays the
    // terminator even for a long name.
    strncpy(d->caps.renderer, renderer ? renderer : "OpenGL", sizeof(d->caps.renderer) - 1);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    d->caps.maxTextureWidth = d->caps.maxTextureHeight = uint32_t(maxSize);
    // GLSL 3.30 covers every shader model the game asks for.
    d->caps.vertexShaderVersion = 0xFFFE0300;
    d->caps.pixelShaderVersion = 0xFFFF0300;
    // A fixed figure of 256 MiB, not a value asked of the driver.
    d->caps.textureMemory = 256u << 20;
    d->caps.compressedTextures = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
}
} // namespace

void GfxSetLastError(const char* text) {
    lastError = text;
}
// The pointer is into lastError, so the next GfxSetLastError may invalidate it; copy the text to
// keep it.
const char* GfxGetLastError() {
    return lastError.c_str();
}

bool GfxUseContext() {
    if (!gfxDevice) return false;
    // Comparing numbers rather than device pointers avoids a costly make-current on repeated
    // calls, and still notices a new device allocated at an old one's address.
    if (contextOnThisThread != deviceNumber) {
        if (SDL_GL_MakeCurrent(WindowGetSdlWindow(), static_cast<SDL_GLContext>(gfxDevice->context)) != 0)
            return false;
        contextOnThisThread = deviceNumber;
    }
    return true;
}

// GL lets a context be current on one thread at a time, so a thread must let go here before
// another can take it. A thread that does not hold the present device's context changes nothing.
void GfxReleaseThread() {
    if (!gfxDevice || contextOnThisThread != deviceNumber) return;
    SDL_GL_MakeCurrent(WindowGetSdlWindow(), nullptr);
    contextOnThisThread = 0;
}

int GfxCreateDevice(uint32_t width, uint32_t height) {
    // A second call succeeds and keeps the existing device with its size; the new width and height
    // are not applied.
    if (gfxDevice) return 1;
    SDL_Window* window = WindowGetSdlWindow();
    if (!window) {
        GfxSetLastError("no window");
        return 0;
    }
    // SDL reads these attributes when the context is created, so they have to be set before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        GfxSetLastError(SDL_GetError());
        return 0;
    }
    auto* d = new GfxDevice;
    d->context = context;
    // Published before setup is finished because GfxForgetSentState marks this device dirty and
    // the failure paths below clean up through GfxDestroyDevice, which works on gfxDevice.
    gfxDevice = d;
    // SDL_GL_CreateContext has already made the context current here, so the thread is recorded as
    // its holder without another make-current call.
    contextOnThisThread = ++deviceNumber;
    GfxForgetSentState();
    // epoxy gives the version as major times ten plus minor, so 3.3 is 33.
    if (epoxy_gl_version() < 33) {
        GfxSetLastError("OpenGL 3.3 is not available");
        GfxDestroyDevice();
        return 0;
    }
    // Interval 0 makes buffer swaps return without waiting for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    FillCaps(d);
    d->program = GfxBuildProgram();
    if (!d->program || !MakeBackBuffer(d, width, height)) {
        GfxSetLastError("the back buffer or the shader cannot be made");
        GfxDestroyDevice();
        return 0;
    }
    glGenFramebuffers(1, &d->readFrameBuffer);
    glGenVertexArrays(1, &d->vertexArray);
    // The index buffer binding is stored in the vertex array, so one must be bound before the
    // index stream is created.
    GfxGlBindVertexArray(d->vertexArray);
    GfxCreateStream(&d->vertices, GL_ARRAY_BUFFER, kVertexStreamBytes);
    GfxCreateStream(&d->indices, GL_ELEMENT_ARRAY_BUFFER, kIndexStreamBytes);
    // Rows are packed with no padding. With GL's default of 4, a row of three 16-bit texels (6
    // bytes) would be read as 8 bytes and the following rows would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GfxSetDefaultStates(&d->state, width, height);
    return 1;
}

void GfxDestroyDevice() {
    GfxDevice* d = gfxDevice;
    if (!d) return;
    // Deleting GL objects needs the current context, and GfxUseContext needs gfxDevice, so the
    // pointer is cleared last. After a failed creation some names are still 0, which the GL delete
    // calls ignore.
    if (GfxUseContext()) {
        GfxDestroyTextureObjects();
        glDeleteFramebuffers(1, &d->frameBuffer);
        glDeleteFramebuffers(1, &d->readFrameBuffer);
        glDeleteRenderbuffers(1, &d->colorBuffer);
        glDeleteRenderbuffers(1, &d->depthBuffer);
        GfxDestroyStream(&d->vertices);
        GfxDestroyStream(&d->indices);
        glDeleteVertexArrays(1, &d->vertexArray);
        GfxDestroyPrograms();
    }
    SDL_GL_MakeCurrent(WindowGetSdlWindow(), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(d->context));
    contextOnThisThread = 0;
    delete d;
    gfxDevice = nullptr;
}

bool GfxDeviceExists() {
    return gfxDevice != nullptr;
}
const GfxCaps* GfxGetCaps() {
    return gfxDevice ? &gfxDevice->caps : nullptr;
}
uint32_t GfxGetBackBufferWidth() {
    return gfxDevice ? gfxDevice->width : 0;
}
uint32_t GfxGetBackBufferHeight() {
    return gfxDevice ? gfxDevice->height : 0;
}

int GfxCheckFullscreenFormat(uint32_t format) {
    // The window's surface is 32-bit; a display mode with an alpha channel is not offered.
    return gfxDevice && (format == GFXFMT_X8R8G8B8 || format == GFXFMT_R5G6B5 || format == GFXFMT_X1R5G5B5);
}

int GfxCheckTextureFormat(uint32_t format) {
    if (!gfxDevice) return 0;
    switch (format) {
    case GFXFMT_A8R8G8B8:
    case GFXFMT_X8R8G8B8:
    case GFXFMT_R5G6B5:
    case GFXFMT_X1R5G5B5:
    case GFXFMT_A1R5G5B5:
    case GFXFMT_A4R4G4B4:
    case GFXFMT_X4R4G4B4:
    case GFXFMT_A8:
    case GFXFMT_R16F:
    case GFXFMT_R32F:
        return 1;
    // The DXT formats depend on the S3TC extension that FillCaps looked up when the device was
    // created.
    case GFXFMT_DXT1:
    case GFXFMT_DXT3:
    case GFXFMT_DXT5:
        return gfxDevice->caps.compressedTextures ? 1 : 0;
    default:
        return 0;
    }
}

int GfxBeginScene() {
    // Scenes do not nest: a second begin fails until GfxEndScene clears the flag.
    if (!GfxUseContext() || gfxDevice->inScene) return 0;
    gfxDevice->inScene = true;
    return 1;
}

int GfxEndScene() {
    if (!gfxDevice || !gfxDevice->inScene) return 0;
    gfxDevice->inScene = false;
    return 1;
}

int GfxPresent() {
    if (!GfxUseContext()) return 0;
    GfxDevice* d = gfxDevice;
    if (d->lost || d->lostTests) {
        d->lost = true;
        return 0;
    }
    SDL_Window* window = WindowGetSdlWindow();
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &ww, &wh);
    // Scale the logical back buffer into the window, keeping its aspect (bars at the sides).
    int dw = ww, dh = wh;
    // Cross-multiplying compares the aspects without fractions, in 64 bits so the products cannot
    // overflow. A 640x480 buffer in a 1920x1080 window gives 921600 > 691200, so dw is 1440 and x0
    // is 240; in a 1280x1024 window dh is 960 and y0 is 32.
    if (uint64_t(ww) * d->height > uint64_t(wh) * d->width)
        dw = int(uint64_t(wh) * d->width / d->height);
    else
        dh = int(uint64_t(ww) * d->height / d->width);
    int x0 = (ww - dw) / 2, y0 = (wh - dh) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test would clip both the clear and the blit, and a colour mask left by a draw
    // would limit the clear.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Only bars need clearing: a picture that fills the window covers every pixel of it.
    if (dw != ww || dh != wh) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->frameBuffer);
    // A width that matches the back buffer is copied pixel for pixel; a scaled picture is
    // filtered.
    glBlitFramebuffer(0, 0, GLint(d->width), GLint(d->height), x0, y0, x0 + dw, y0 + dh, GL_COLOR_BUFFER_BIT,
                      dw == int(d->width) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    glBindFramebuffer(GL_FRAMEBUFFER, d->frameBuffer);
    // The framebuffer, scissor and mask calls above went past the cache, so its record no longer
    // matches GL.
    GfxForgetSentState();
    return 1;
}

int GfxTestCooperativeLevel() {
    GfxDevice* d = gfxDevice;
    if (!d) return GFX_DEVICELOST;
    if (d->lostTests) {
        d->lostTests--;
        d->lost = true;
        return GFX_DEVICELOST;
    }
    return d->lost ? GFX_DEVICENOTRESET : GFX_OK;
}

// With lostTests 2 and failedResets 1, two tests return GFX_DEVICELOST, then tests return
// GFX_DEVICENOTRESET. The first GfxReset after that fails and uses up the count, the second
// succeeds and tests return GFX_OK.
void GfxSimulateDeviceLoss(uint32_t lostTests, uint32_t failedResets) {
    if (!gfxDevice) return;
    gfxDevice->lostTests = lostTests;
    gfxDevice->failedResets = failedResets;
    gfxDevice->lost = true;
}

int GfxReset(uint32_t width, uint32_t height) {
    if (!GfxUseContext()) return 0;
    GfxDevice* d = gfxDevice;
    // A reset tried while lost tests remain fails without using up one of failedResets.
    if (d->lostTests) return 0;
    if (d->failedResets) {
        d->failedResets--;
        return 0;
    }
    // Zero keeps the present size for that dimension.
    if (width == 0) width = d->width;
    if (height == 0) height = d->height;
    if (!MakeBackBuffer(d, width, height)) return 0;
    GfxSetDefaultStates(&d->state, width, height);
    GfxForgetSentState();
    d->inScene = false;
    d->lost = false;
    return 1;
}

int GfxClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    if (!GfxUseContext()) return 0;
    GfxDevice* d = gfxDevice;
    const GfxViewport& vp = d->state.viewport;
    GfxGlBindFramebuffer(d->frameBuffer);
    // Only the viewport is cleared; one covering the back buffer needs no scissor.
    bool whole = vp.x == 0 && vp.y == 0 && vp.width == d->width && vp.height == d->height;
    GfxGlEnable(GFX_CAP_SCISSOR, !whole);
    if (!whole)
        GfxGlScissor(GLint(vp.x), GLint(d->height) - GLint(vp.y + vp.height), GLsizei(vp.width),
                     GLsizei(vp.height));
    GLbitfield bits = 0;
    if (flags & GFXCLEAR_TARGET) {
        // glClear obeys the write masks, so each buffer being cleared has its mask opened first;
        // otherwise a draw that had turned depth writes off would block the depth clear.
        GfxGlColorMask(0xF);
        glClearColor(float(argb >> 16 & 0xFF) / 255.0f, float(argb >> 8 & 0xFF) / 255.0f,
                     float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GFXCLEAR_ZBUFFER) {
        GfxGlDepthMask(true);
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & GFXCLEAR_STENCIL) {
        GfxGlStencilMask(0xFF);
        glClearStencil(GLint(stencil & 0xFF));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    // The write masks are the render states' again at the next draw.
    d->dirty |= GFX_DIRTY_OUTPUT;
    return 1;
}

int GfxReadBackBuffer(uint32_t* argb, uint32_t width, uint32_t height) {
    if (!argb || !GfxUseContext()) return 0;
    GfxDevice* d = gfxDevice;
    // No scaling or cropping: the caller's size must equal the back buffer's.
    if (width != d->width || height != d->height) return 0;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->frameBuffer);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (uint32_t y = 0; y < height; y++) {
        // glReadPixels delivers the bottom row first, so output row 0 comes from row height - 1.
        // The R, G, B, A bytes are then repacked into ARGB words.
        const uint8_t* row = &rgba[size_t(height - 1 - y) * width * 4];
        for (uint32_t x = 0; x < width; x++) {
            const uint8_t* p = row + x * 4;
            argb[size_t(y) * width + x] =
                uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    return 1;
}

uint32_t GfxGetDrawCallCount() {
    return gfxDevice ? gfxDevice->drawCalls : 0;
}

uint32_t GfxGetRenderStateSetCount() {
    return gfxDevice ? gfxDevice->renderStateSets : 0;
}
