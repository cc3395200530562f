// A decoded image made a device texture of the image's own size.
#include "platform/gfx.h"
#include "platform/image.h"

#include <cstring>

// Tries the original compressed blocks first, if the device accepts their format and no colour key
// altered the pixels. If creation or upload fails, it falls back to an A8R8G8B8 texture filled
// from the decoded pixels. The caller owns the result, which is null on failure.
GfxTexture* ImageCreateTexture(const ImageData* image, bool keyed) {
    if (!image || image->pixels.empty()) return nullptr;
    const ImageInfo& info = image->info;
    if (!image->blocks.empty() && !keyed && GfxCheckTextureFormat(info.format)) {
        GfxTexture* t = GfxCreateTexture(info.width, info.height, 1, 0, info.format, GFXPOOL_MANAGED);
        if (t && GfxUploadCompressed(t, image->blocks.data(), image->blocks.size())) return t;
        GfxReleaseTexture(t);
    }
    GfxTexture* t = GfxCreateTexture(info.width, info.height, 0, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED);
    if (!t) return nullptr;
    GfxLockedRect r;
    if (!GfxLockRect(t, 0, &r, GFXLOCK_DISCARD)) {
        GfxReleaseTexture(t);
        return nullptr;
    }
    // Rows are copied singly because the texture's pitch may be larger than width * 4.
    for (uint32_t y = 0; y < info.height; y++)
        memcpy(static_cast<uint8_t*>(r.bits) + size_t(y) * size_t(r.pitch),
               &image->pixels[size_t(y) * info.width], size_t(info.width) * 4);
    GfxUnlockRect(t, 0);
    return t;
}
