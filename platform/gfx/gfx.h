// The graphics device over OpenGL 3.3 core: a state model numbered as the game's data and
// code expect it (render states, texture stages, samplers, transforms, lights, material,
// vertex formats), the fixed-function pipeline emulated in GLSL, textures, and a back buffer
// of the logical size that is scaled to the window at present and can be read back.
// Matrices are row-vector, 16 floats, row-major in memory (m[12..14] is the translation row);
// depth runs 0 to 1. Colours are ARGB words.
#pragma once

#include <cstddef>
#include <cstdint>

enum GfxRenderState : uint32_t {
    GFXRS_ZENABLE = 7,
    GFXRS_FILLMODE = 8,
    GFXRS_SHADEMODE = 9,
    GFXRS_ZWRITEENABLE = 14,
    GFXRS_ALPHATESTENABLE = 15,
    GFXRS_SRCBLEND = 19,
    GFXRS_DESTBLEND = 20,
    GFXRS_CULLMODE = 22,
    GFXRS_ZFUNC = 23,
    GFXRS_ALPHAREF = 24,
    GFXRS_ALPHAFUNC = 25,
    GFXRS_DITHERENABLE = 26,
    GFXRS_ALPHABLENDENABLE = 27,
    GFXRS_FOGENABLE = 28,
    GFXRS_SPECULARENABLE = 29,
    GFXRS_FOGCOLOR = 34,
    GFXRS_FOGTABLEMODE = 35,
    GFXRS_FOGSTART = 36, // float bits
    GFXRS_FOGEND = 37,   // float bits
    GFXRS_RANGEFOGENABLE = 48,
    GFXRS_STENCILENABLE = 52,
    GFXRS_STENCILFAIL = 53,
    GFXRS_STENCILZFAIL = 54,
    GFXRS_STENCILPASS = 55,
    GFXRS_STENCILFUNC = 56,
    GFXRS_STENCILREF = 57,
    GFXRS_STENCILMASK = 58,
    GFXRS_STENCILWRITEMASK = 59,
    GFXRS_TEXTUREFACTOR = 60,
    GFXRS_LIGHTING = 137,
    GFXRS_AMBIENT = 139,
    GFXRS_FOGVERTEXMODE = 140,
    GFXRS_COLORVERTEX = 141,
    GFXRS_LOCALVIEWER = 142,
    GFXRS_NORMALIZENORMALS = 143,
    GFXRS_DIFFUSEMATERIALSOURCE = 145,
    GFXRS_SPECULARMATERIALSOURCE = 146,
    GFXRS_AMBIENTMATERIALSOURCE = 147,
    GFXRS_EMISSIVEMATERIALSOURCE = 148,
    GFXRS_VERTEXBLEND = 151,
    GFXRS_INDEXEDVERTEXBLENDENABLE = 167,
    GFXRS_COLORWRITEENABLE = 168,
    GFXRS_BLENDOP = 171,
    GFXRS_COUNT = 256,
};

enum GfxCmpFunc : uint32_t {
    GFXCMP_NEVER = 1,
    GFXCMP_LESS,
    GFXCMP_EQUAL,
    GFXCMP_LESSEQUAL,
    GFXCMP_GREATER,
    GFXCMP_NOTEQUAL,
    GFXCMP_GREATEREQUAL,
    GFXCMP_ALWAYS
};
enum GfxBlend : uint32_t {
    GFXBLEND_ZERO = 1,
    GFXBLEND_ONE,
    GFXBLEND_SRCCOLOR,
    GFXBLEND_INVSRCCOLOR,
    GFXBLEND_SRCALPHA,
    GFXBLEND_INVSRCALPHA,
    GFXBLEND_DESTALPHA,
    GFXBLEND_INVDESTALPHA,
    GFXBLEND_DESTCOLOR,
    GFXBLEND_INVDESTCOLOR
};
enum GfxBlendOp : uint32_t {
    GFXBLENDOP_ADD = 1,
    GFXBLENDOP_SUBTRACT,
    GFXBLENDOP_REVSUBTRACT,
    GFXBLENDOP_MIN,
    GFXBLENDOP_MAX
};
enum GfxCull : uint32_t { GFXCULL_NONE = 1, GFXCULL_CW, GFXCULL_CCW };
enum GfxStencilOp : uint32_t {
    GFXSTENCILOP_KEEP = 1,
    GFXSTENCILOP_ZERO,
    GFXSTENCILOP_REPLACE,
    GFXSTENCILOP_INCRSAT,
    GFXSTENCILOP_DECRSAT,
    GFXSTENCILOP_INVERT,
    GFXSTENCILOP_INCR,
    GFXSTENCILOP_DECR
};
enum GfxFogMode : uint32_t { GFXFOG_NONE = 0, GFXFOG_LINEAR = 3 };
enum GfxMaterialSource : uint32_t { GFXMCS_MATERIAL = 0, GFXMCS_COLOR1 = 1, GFXMCS_COLOR2 = 2 };

enum GfxTextureStageState : uint32_t {
    GFXTSS_COLOROP = 1,
    GFXTSS_COLORARG1 = 2,
    GFXTSS_COLORARG2 = 3,
    GFXTSS_ALPHAOP = 4,
    GFXTSS_ALPHAARG1 = 5,
    GFXTSS_ALPHAARG2 = 6,
    GFXTSS_COUNT = 7,
};
enum GfxTextureOp : uint32_t {
    GFXTOP_DISABLE = 1,
    GFXTOP_SELECTARG1 = 2,
    GFXTOP_SELECTARG2 = 3,
    GFXTOP_MODULATE = 4,
    GFXTOP_MODULATE2X = 5,
    GFXTOP_MODULATE4X = 6,
    GFXTOP_ADD = 7,
};
enum GfxTextureArg : uint32_t { GFXTA_DIFFUSE = 0, GFXTA_CURRENT = 1, GFXTA_TEXTURE = 2, GFXTA_TFACTOR = 3 };
enum GfxSamplerState : uint32_t {
    GFXSAMP_ADDRESSU = 1,
    GFXSAMP_ADDRESSV = 2,
    GFXSAMP_MAGFILTER = 5,
    GFXSAMP_MINFILTER = 6,
    GFXSAMP_MIPFILTER = 7,
    GFXSAMP_COUNT = 8,
};
enum GfxTextureFilter : uint32_t { GFXTEXF_NONE = 0, GFXTEXF_POINT = 1, GFXTEXF_LINEAR = 2 };
enum GfxTextureAddress : uint32_t { GFXTADDRESS_WRAP = 1, GFXTADDRESS_MIRROR = 2, GFXTADDRESS_CLAMP = 3 };

enum GfxTransformState : uint32_t { GFXTS_VIEW = 2, GFXTS_PROJECTION = 3, GFXTS_WORLD = 256 };

enum GfxPrimitiveType : uint32_t {
    GFXPT_POINTLIST = 1,
    GFXPT_LINELIST,
    GFXPT_LINESTRIP,
    GFXPT_TRIANGLELIST,
    GFXPT_TRIANGLESTRIP,
    GFXPT_TRIANGLEFAN
};

// Vertex format bits; the fields follow in this order: position, blend data, normal, diffuse,
// specular, texture coordinates. Blend data (for the skinning effects) is four float weights
// then four bone-index bytes, fed to the effects' blend attributes.
enum GfxVertexFormat : uint32_t {
    GFXFVF_XYZ = 0x002,
    GFXFVF_XYZRHW = 0x004,
    GFXFVF_NORMAL = 0x010,
    GFXFVF_DIFFUSE = 0x040,
    GFXFVF_SPECULAR = 0x080,
    GFXFVF_TEX1 = 0x100,
    GFXFVF_BLEND4 = 0x10000,
};

constexpr uint32_t GfxFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
enum GfxFormat : uint32_t {
    GFXFMT_UNKNOWN = 0,
    GFXFMT_R8G8B8 = 20,
    GFXFMT_A8R8G8B8 = 21,
    GFXFMT_X8R8G8B8 = 22,
    GFXFMT_R5G6B5 = 23,
    GFXFMT_X1R5G5B5 = 24,
    GFXFMT_A1R5G5B5 = 25,
    GFXFMT_A4R4G4B4 = 26,
    GFXFMT_A8 = 28,
    GFXFMT_X4R4G4B4 = 30,
    GFXFMT_A8B8G8R8 = 32,
    GFXFMT_X8B8G8R8 = 33,
    GFXFMT_L8 = 50,
    GFXFMT_A8L8 = 51,
    GFXFMT_D24S8 = 75,
    GFXFMT_R16F = 111,
    GFXFMT_R32F = 114,
    GFXFMT_DXT1 = GfxFourCC('D', 'X', 'T', '1'),
    GFXFMT_DXT3 = GfxFourCC('D', 'X', 'T', '3'),
    GFXFMT_DXT5 = GfxFourCC('D', 'X', 'T', '5'),
};
enum GfxUsage : uint32_t { GFXUSAGE_RENDERTARGET = 0x1, GFXUSAGE_DYNAMIC = 0x200 };
enum GfxPool : uint32_t { GFXPOOL_DEFAULT = 0, GFXPOOL_MANAGED = 1 };
enum GfxLockFlags : uint32_t { GFXLOCK_DISCARD = 0x2000 };
enum GfxClearFlags : uint32_t { GFXCLEAR_TARGET = 1, GFXCLEAR_ZBUFFER = 2, GFXCLEAR_STENCIL = 4 };
enum GfxLightType : uint32_t { GFXLIGHT_POINT = 1, GFXLIGHT_SPOT = 2, GFXLIGHT_DIRECTIONAL = 3 };

// Results of the device's cooperative-level test.
enum GfxDeviceStatus : int { GFX_OK = 0, GFX_DEVICELOST = 1, GFX_DEVICENOTRESET = 2 };

struct GfxColorValue {
    float r, g, b, a;
};
struct GfxVector {
    float x, y, z;
};
struct GfxMaterial {
    GfxColorValue diffuse, ambient, specular, emissive;
    float power;
};
struct GfxLight {
    uint32_t type;
    GfxColorValue diffuse, specular, ambient;
    GfxVector position, direction;
    float range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};
struct GfxViewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

struct GfxCaps {
    char renderer[512];
    uint32_t maxTextureWidth, maxTextureHeight;
    uint32_t vertexShaderVersion, pixelShaderVersion;
    uint32_t textureMemory;
    bool compressedTextures; // DXT1/3/5 upload without decoding
};

// Device lifetime. The back buffer has the given logical size; it is scaled to the window.
// 1 on success; on failure GfxGetLastError names the step.
int GfxCreateDevice(uint32_t backBufferWidth, uint32_t backBufferHeight);
void GfxDestroyDevice();
bool GfxDeviceExists();
const char* GfxGetLastError();
const GfxCaps* GfxGetCaps();
// 1 when the format can be a full-screen back buffer, resp. a texture.
int GfxCheckFullscreenFormat(uint32_t format);
int GfxCheckTextureFormat(uint32_t format);
uint32_t GfxGetBackBufferWidth();
uint32_t GfxGetBackBufferHeight();

// The thread that calls into the device takes the context; a drawing thread gives it back.
void GfxReleaseThread();

int GfxBeginScene();
int GfxEndScene();
// Scales the back buffer into the window and swaps without waiting for the retrace.
// 0 while the device is lost.
int GfxPresent();
int GfxTestCooperativeLevel();
// Every state back to its default, the back buffer at the new size, the device usable again.
// Textures survive; render-target contents do not.
int GfxReset(uint32_t backBufferWidth, uint32_t backBufferHeight);
// Test hook: the device is lost for the next `lostTests` cooperative-level tests (then
// resettable), and the next `failedResets` resets fail.
void GfxSimulateDeviceLoss(uint32_t lostTests, uint32_t failedResets);

// Clears the viewport rectangle whatever the write masks say.
int GfxClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);

void GfxSetRenderState(uint32_t state, uint32_t value);
uint32_t GfxGetRenderState(uint32_t state);
void GfxSetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
void GfxSetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
void GfxSetTransform(uint32_t state, const float* matrix);
void GfxGetTransform(uint32_t state, float* matrix);
void GfxSetMaterial(const GfxMaterial* material);
void GfxGetMaterial(GfxMaterial* material);
constexpr uint32_t GFX_MAX_LIGHTS = 8;
int GfxSetLight(uint32_t index, const GfxLight* light);
int GfxLightEnable(uint32_t index, bool enable);
bool GfxIsLightEnabled(uint32_t index);
int GfxSetViewport(const GfxViewport* viewport);
void GfxGetViewport(GfxViewport* viewport);

// Textures. Levels 0 means the full chain. Level-0 rows are top first; locked memory is
// B, G, R, A bytes for the 32-bit formats.
struct GfxTexture;
struct GfxLockedRect {
    int pitch;
    void* bits;
};
struct GfxTextureDesc {
    uint32_t width, height, levels, usage, format, pool;
};
GfxTexture* GfxCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                             uint32_t format, uint32_t pool);
// A texture starts with one holder; each added reference needs its own release, and the
// last release deletes the texture.
void GfxAddRefTexture(GfxTexture* texture);
void GfxReleaseTexture(GfxTexture* texture);
void GfxGetTextureDesc(const GfxTexture* texture, GfxTextureDesc* desc);
// 1 when the texture keeps its rows bottom row first (render targets): a texture coordinate v
// that means the top row first reads as 1 - v on it.
int GfxTextureRowsUp(const GfxTexture* texture);
int GfxLockRect(GfxTexture* texture, uint32_t level, GfxLockedRect* out, uint32_t flags);
int GfxUnlockRect(GfxTexture* texture, uint32_t level);
// Level-0 image of a DXT texture as its blocks; 0 when the size does not match.
int GfxUploadCompressed(GfxTexture* texture, const uint8_t* blocks, size_t size);
// A managed DXT texture of one level made with its blocks (GfxCreateTexture and
// GfxUploadCompressed in one step); null when the device lacks the format or the size is wrong.
GfxTexture* GfxCreateCompressedTexture(uint32_t width, uint32_t height, uint32_t format,
                                       const uint8_t* blocks, size_t size);
// A managed texture of the full chain and a 32-bit format from level-0 texels of that format,
// rows packed, top first (what a create, lock and unlock of level 0 would give, without the
// lock's copy and the driver's generation of the lower levels); null as GfxCreateTexture.
GfxTexture* GfxCreateTextureOfTexels(uint32_t width, uint32_t height, uint32_t format, const void* texels);
// Every texel of level 0 (and the chain) set to the colour.
int GfxFillTexture(GfxTexture* texture, uint32_t argb);
void GfxSetTexture(uint32_t stage, GfxTexture* texture);
GfxTexture* GfxGetTexture(uint32_t stage);
// Copies the back buffer, scaled with point sampling, into level 0 of a render-target texture,
// the top row of the screen landing in the top row of the texture.
int GfxCopyBackBuffer(GfxTexture* target);

// Draws from caller memory; the vertex layout follows the format bits.
void GfxSetVertexFormat(uint32_t fvf);
uint32_t GfxGetVertexFormat();
uint32_t GfxVertexSize(uint32_t fvf);
uint32_t GfxPrimitiveVertexCount(uint32_t type, uint32_t primitiveCount);
int GfxDrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
int GfxDrawIndexedPrimitiveUP(uint32_t type, uint32_t vertexCount, uint32_t primitiveCount,
                              const uint16_t* indices, const void* vertices, uint32_t stride);

// Back-buffer pixels as ARGB words, top row first. 1 on success.
int GfxReadBackBuffer(uint32_t* argb, uint32_t width, uint32_t height);
// Draw calls made since the device was created (for tests of state filtering).
uint32_t GfxGetDrawCallCount();
// Render-state sets since the device was created.
uint32_t GfxGetRenderStateSetCount();
