// Between the gfx source files only: the device record and the GL helpers.
#pragma once

#include "platform/gfx/gfx.h"

#include <epoxy/gl.h>
#include <vector>

struct GfxTexture {
    GLuint name = 0;
    GfxTextureDesc desc{};
    bool compressed = false;
    // Rows kept bottom row first, as the back buffer keeps them (render targets), so a capture
    // of the back buffer at its own size is a plain copy; samplers and locks see the top row first.
    bool rowsUp = false;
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

// Parts of the state block changed since the last draw sent them.
enum GfxDirty : uint32_t {
    GFX_DIRTY_RENDER = 1,    // render states
    GFX_DIRTY_STAGE = 2,     // texture stage 0
    GFX_DIRTY_TRANSFORM = 4, // world, view, projection
    GFX_DIRTY_MATERIAL = 8,  //
    GFX_DIRTY_LIGHTS = 16,   // lights and their switches
    GFX_DIRTY_VIEWPORT = 32, //
    GFX_DIRTY_TEXTURE = 64,  // a texture on stage 0 or none
    GFX_DIRTY_FORMAT = 128,  // the vertex format of the draw
    GFX_DIRTY_OUTPUT = 256,  // GL's output-merger state was changed outside a draw (clears)
    GFX_DIRTY_ALL = 0x1FF,
};

// A vertex or index buffer that draws stream into: each draw appends its data after the
// previous one's; when the buffer is full it is given new storage (the driver keeps the old
// one while draws still read it) and filling starts again at its head.
struct GfxStreamBuffer {
    GLuint name = 0;
    GLenum target = 0;
    size_t capacity = 0, used = 0;
};

struct GfxDevice {
    void* context = nullptr; // SDL_GLContext
    uint32_t width = 0, height = 0;
    GLuint frameBuffer = 0, colorBuffer = 0, depthBuffer = 0;
    GLuint readFrameBuffer = 0; // for copies into textures
    GLuint program = 0;
    GLuint vertexArray = 0;
    GfxStreamBuffer vertices, indices;
    GfxCaps caps{};
    GfxStateBlock state{};
    uint32_t dirty = GFX_DIRTY_ALL;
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

// The switches of one fixed-function program: what a draw needs decides which program it uses.
struct GfxVariant {
    bool rhw, lighting, fog, texture, specularAdd;
    uint32_t alphaFunc; // 0 = no test, else the comparison number
    uint32_t colorStage[3], alphaStage[3];
    // Lighting only (all zero without it).
    bool hasNormal, normalize, specular, localViewer;
    uint32_t materialSource[4]; // diffuse, ambient, specular, emissive
    uint32_t lightCount;        // directional lights switched on
    uint64_t Key() const;
};
// The fixed-function programs' uniforms.
enum GfxUniform : uint32_t {
    GFXU_VIEWPORT,
    GFXU_WORLD_VIEW,
    GFXU_PROJECTION,
    GFXU_NORMAL_MATRIX,
    GFXU_MAT_DIFFUSE,
    GFXU_MAT_AMBIENT,
    GFXU_MAT_SPECULAR,
    GFXU_MAT_EMISSIVE,
    GFXU_MAT_POWER,
    GFXU_GLOBAL_AMBIENT,
    GFXU_LIGHT_TOWARD,
    GFXU_LIGHT_DIFFUSE,
    GFXU_LIGHT_AMBIENT,
    GFXU_LIGHT_SPECULAR,
    GFXU_FOG_START,
    GFXU_FOG_END,
    GFXU_TEXTURE_FACTOR,
    GFXU_FOG_COLOR,
    GFXU_ALPHA_REF,
    GFXU_COUNT
};
// Their values for one draw (column-major matrices, light arrays zero past the count).
struct GfxUniformValues {
    float viewport[4];
    float worldView[16], projection[16], normalMatrix[9];
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4], matPower;
    float globalAmbient[4];
    float lightToward[GFX_MAX_LIGHTS * 3], lightDiffuse[GFX_MAX_LIGHTS * 4], lightAmbient[GFX_MAX_LIGHTS * 4],
        lightSpecular[GFX_MAX_LIGHTS * 4];
    float fogStart, fogEnd;
    float textureFactor[4], fogColor[3], alphaRef;
};
struct GfxProgram {
    GLuint name = 0;
    GLint locations[GFXU_COUNT] = {};
    GfxUniformValues sent{}; // what the program holds, once sentKnown
    bool sentKnown = false;
};
// The program of a variant, built on first use (and made current then); null when it
// cannot be built. Pointers stay valid until the programs are destroyed.
GfxProgram* GfxProgramFor(const GfxVariant& v);
// Sends the values that differ from what the program holds; the program must be current.
void GfxSendUniforms(GfxProgram* program, const GfxUniformValues& values);
// Builds the fixed-function program; 0 on failure.
GLuint GfxBuildProgram();
// Sends the state block to GL and the program's uniforms for one draw with this format;
// false when no program can be built for it.
bool GfxApplyState(uint32_t fvf);
void GfxDestroyPrograms();
void GfxSetLastError(const char* text);
// After GL state was changed without the calls below (copies, present, effect passes):
// everything is sent again at the next draw.
void GfxForgetSentState();
// After a texture was bound on unit 0 for an upload.
void GfxForgetBoundTexture();

// GL state setters that skip a call when GL already holds the value.
enum GfxGlCap { GFX_CAP_DEPTH, GFX_CAP_BLEND, GFX_CAP_STENCIL, GFX_CAP_CULL, GFX_CAP_SCISSOR, GFX_CAP_COUNT };
void GfxGlEnable(GfxGlCap cap, bool on);
void GfxGlBindFramebuffer(GLuint name);
void GfxGlUseProgram(GLuint name);
void GfxGlBindTexture(GLuint name);
void GfxGlViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void GfxGlScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void GfxGlDepthRange(float nearZ, float farZ);
void GfxGlDepthFunc(GLenum func);
void GfxGlDepthMask(bool on);
void GfxGlBlendFunc(GLenum source, GLenum destination);
void GfxGlBlendEquation(GLenum op);
void GfxGlColorMask(uint32_t rgbaBits);
void GfxGlStencilFunc(GLenum func, GLint ref, GLuint mask);
void GfxGlStencilOp(GLenum fail, GLenum zfail, GLenum pass);
void GfxGlStencilMask(GLuint mask);
void GfxGlCullFace(GLenum frontFace);
void GfxGlPolygonMode(GLenum mode);
void GfxGlBindVertexArray(GLuint name);
void GfxGlBindBuffer(GLenum target, GLuint name);

// One vertex attribute as a draw wants it: from the bound array buffer, or a constant.
struct GfxAttribute {
    bool array;
    GLint size;
    GLenum type;
    bool normalized;
    GLsizei stride;
    uintptr_t offset;
    float constant[4];
};
void GfxGlAttribute(GLuint index, const GfxAttribute& a);

// Binds the stream buffer and copies bytes into it, starting at a multiple of `align`;
// returns that start.
size_t GfxStream(GfxStreamBuffer* buffer, const void* data, size_t bytes, size_t align);
void GfxCreateStream(GfxStreamBuffer* buffer, GLenum target, size_t capacity);
void GfxDestroyStream(GfxStreamBuffer* buffer);
void GfxDestroyTextureObjects();
GLenum GfxBlendFactor(uint32_t blend);
GLenum GfxCompareFunc(uint32_t func);
void GfxIdentity(float* m);
