// Loading, creation, clearing, copying and release of the class library's textures.
#include "ui/texture.h"

#include "engine/model/model_texture.h"
#include "platform/gfx/gfx.h"
#include "ui/graphics_context.h"

#include <cstring>

CTexture::CTexture(const CTexture& source)
    : CResourceBase(source), texture(source.texture), surface(source.surface), width(source.width),
      height(source.height), usage(source.usage), format(source.format), pool(source.pool) {
    // The copy's ReleaseTextures gives back one reference for each handle, so each needs one of
    // its own here.
    GfxAddRefTexture(texture);
    GfxAddRefTexture(surface);
}

// Clearing the handles lets Release be followed by the destructor or a new Create without giving
// back the same reference twice.
void CTexture::ReleaseTextures() {
    GfxReleaseTexture(surface);
    surface = nullptr;
    GfxReleaseTexture(texture);
    texture = nullptr;
}

uint32_t CTexture::Release() {
    ReleaseTextures();
    return CResourceBase::Release();
}

int CTexture::CreateFromFileInMemory(const uint8_t* data, const char* textureName, uint32_t size) {
    CGraphicsContext* context = GetGraphicsContext();
    if (!data || !textureName || !size || !context) return 0;
    // From here the old texture is gone, even if decoding fails. The argument checks above return
    // before that and keep it.
    ReleaseTextures();
    texture = LoadModelTextureBytes(data, size);
    if (!texture) return 0;
    // The caller passes only a byte count, so the dimensions are read back from the created
    // texture.
    GfxTextureDesc desc{};
    GfxGetTextureDesc(texture, &desc);
    SetName(textureName);
    width = desc.width;
    height = desc.height;
    usage = 0;
    format = context->textureFormat;
    pool = GFXPOOL_MANAGED;
    return 1;
}

int CTexture::Create(uint32_t w, uint32_t h, uint32_t textureUsage, uint32_t textureFormat,
                     uint32_t texturePool) {
    ReleaseTextures();
    texture = GfxCreateTexture(w, h, 1, textureUsage, textureFormat, texturePool);
    if (!texture) return 0;
    SetName("Create");
    width = w;
    height = h;
    usage = textureUsage;
    format = textureFormat;
    pool = texturePool;
    return 1;
}

int CTexture::Clear() {
    if (!texture) return 0;
    GfxLockedRect locked{};
    // The plain lock is tried only when the discarding one is refused.
    if (!GfxLockRect(texture, 0, &locked, GFXLOCK_DISCARD) && !GfxLockRect(texture, 0, &locked, 0)) return 0;
    // Rows are counted by pitch, not by width, because a locked row may carry padding.
    memset(locked.bits, 0, size_t(height) * size_t(locked.pitch));
    GfxUnlockRect(texture, 0);
    return 1;
}
