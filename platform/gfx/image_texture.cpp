// A decoded image made a device texture of the image's own size.
#include "platform/gfx/gfx.h"
#include "platform/formats/image.h"

GfxTexture* ImageCreateTexture(const ImageData* image, bool keyed) {
    if (!image || (image->pixels.empty() && image->blocks.empty())) return nullptr;
    const ImageInfo& info = image->info;
    if (!image->blocks.empty() && !keyed && GfxCheckTextureFormat(info.format))
        if (GfxTexture* t = GfxCreateCompressedTexture(info.width, info.height, info.format,
                                                       image->blocks.data(), image->blocks.size()))
            return t;
    // The device lacks the format (or the blocks would not upload): their texels decoded here.
    ImageData decoded;
    if (image->pixels.empty()) {
        decoded.info = info;
        decoded.blocks = image->blocks;
        ImageExpandBlocks(&decoded);
        if (decoded.pixels.empty()) return nullptr;
        image = &decoded;
    }
    return GfxCreateTextureOfTexels(info.width, info.height, GFXFMT_A8R8G8B8, image->pixels.data());
}
