// Between the gfx source files only: the device record and the GL helpers.
#pragma once

#include "platform/gfx.h"

#include <epoxy/gl.h>
#include <vector>

struct GfxTexture {
    GLuint name = 0;
    GfxTextureDesc desc{};
    bool compressed = false;
    // Level-0 copy while locked (B, G, R, A bytes or the format's own texels).
    std::vector<uint8_t> lockBuffer;
    bool locked = false;
    uint32_t lockLevel = 0;
    // Sampler states last sent for this texture (filters and addressing).
    uint32_t sentSampler[GFXSAMP_COUNT] = {};
    bool samplerSent = false;
    // Holders of the texture; the last release deletes it.
    uint32_t references = 1;
};

struct GfxStateBlock {
    uint32_t renderStates[GFXRS_COUNT];
    uint32_t stageStates[GFXTSS_COUNT];
    uint32_t samplerStates[GFXSAMP_COUNT];
    float world[16], view[16], projection[16];
    GfxMaterial material;
    GfxLight lights[GFX_MAX_LIGHTS];
    bool lightEnabled[GFX_MAX_LIGHTS];
    GfxViewport viewport;
    GfxTexture* texture;
    uint32_t fvf;
};

struct GfxDevice {
    void* context = nullptr; // SDL_GLContext
    uint32_t width = 0, height = 0;
    GLuint frameBuffer = 0, colorBuffer = 0, depthBuffer = 0;
    GLuint readFrameBuffer = 0; // for copies into textures
    GLuint program = 0;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    GfxCaps caps{};
    GfxStateBlock state{};
    bool inScene = false;
    uint32_t lostTests = 0, failedResets = 0;
    bool lost = false;
    uint32_t drawCalls = 0;
    uint32_t renderStateSets = 0;
};

extern GfxDevice* gfxDevice;

// An effect pass's program, drawing in place of the fixed-function one while set (0: none).
// Draws then send only the output-merger states and the viewport; the uniforms are the effect's.
// Called at each such draw with the vertex format, after the program is bound.
extern GLuint gfxEffectProgram;
extern void (*gfxEffectPrepare)(uint32_t fvf);

// Makes the context current on the calling thread; false without a device.
bool GfxUseContext();
void GfxSetDefaultStates(GfxStateBlock* state, uint32_t width, uint32_t height);
// Builds the fixed-function program; 0 on failure.
GLuint GfxBuildProgram();
// Sends the state block to GL and the program's uniforms for one draw with this format;
// false when no program can be built for it.
bool GfxApplyState(uint32_t fvf);
void GfxDestroyPrograms();
void GfxSetLastError(const char* text);
// After GL state was changed outside a draw (clears, copies, present).
void GfxForgetSentState();
void GfxDestroyTextureObjects();
GLenum GfxBlendFactor(uint32_t blend);
GLenum GfxCompareFunc(uint32_t func);
void GfxIdentity(float* m);
