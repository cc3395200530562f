// The engine's texture object: loaded from a file or from bytes, created blank or as a render
// target, restored after a device reset, and drawn as screen quads or as a quad in world space.
#pragma once

#include "engine/graphics/quad_geometry.h"
#include "engine/math/matrix.h"

#include <cstddef>
#include <cstdint>

struct GfxTexture;
struct CPackFile;

// Opaque pure green: texels of this colour load as transparent black.
constexpr uint32_t kTextureColorKey = 0xFF00FF00;
// Name of textures made by TextureCreate.
inline constexpr char kCreatedTextureName[] = "Create";

struct CTextureRecord {
    GfxTexture* texture;
    // The level-0 surface is the texture itself here; kept so that callers can ask for it.
    GfxTexture* surface;
    char name[260];
    uint32_t width, height;
    uint32_t usage, format, pool;

    CTextureRecord();
    const char* GetName() const { return name; }
    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    GfxTexture* GetSurface();
    int Clear();
    bool Fill(uint32_t argb);
    int UploadRGB24(uint32_t sourceWidth, uint32_t rows, const uint8_t* pixels, uint32_t sourceStride);
    int OnLostDevice();

    void DrawQuadZ(float x, float y, float z, const TexelRect* rect, uint32_t colour, int mirror);
    void DrawQuadStretched(const TexelRect* dest, const TexelRect* rect, uint32_t colour, int mirror);
    void DrawQuadStretchedZ(const TexelRect* dest, const TexelRect* rect, float z, uint32_t colour,
                            int mirror);
    void DrawQuadScaled(float x, float y, const TexelRect* rect, float scale, uint32_t colour, int mirror,
                        int centred);
    void DrawQuadScaledZ(float x, float y, float z, const TexelRect* rect, float scale, uint32_t colour,
                         int mirror, int centred);
    void DrawQuadScaledXY(float x, float y, const TexelRect* rect, float scaleX, float scaleY,
                          uint32_t colour, int mirror, int centreX, int centreY);
    void DrawQuadRotated(float x, float y, const TexelRect* rect, float degrees, uint32_t colour, int mirror);
    void DrawQuadRotatedScaled(float x, float y, const TexelRect* rect, float scale, float degrees,
                               uint32_t colour, int mirror, int verticalMirror);
    void DrawQuad3D(const CkldMatrix* world, const TexelRect* rect, uint32_t colour);
};

int TextureLoadFile(CTextureRecord* record, const char* path);
// From a pack entry: no pack, no entry or no bytes fail without a message; the entry's bytes
// are freed after the attempt.
int TextureLoadMemory(CTextureRecord* record, const CPackFile* pack, const char* entryName);
// From the bytes of an image file; `name` is recorded on success.
int TextureLoadFileInMemory(CTextureRecord* record, const uint8_t* bytes, size_t size, const char* name);
int TextureCreate(CTextureRecord* record, uint32_t width, uint32_t height, uint32_t usage, uint32_t format,
                  uint32_t pool);
int TextureRestore(CTextureRecord* record);
void TextureDestroy(CTextureRecord* record);
void DrawTextureQuad(CTextureRecord* record, float x, float y, const TexelRect* rect, uint32_t colour,
                     int mirror);
