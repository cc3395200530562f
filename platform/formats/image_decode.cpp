// The image front: the kind is told by the first bytes (DDS, BMP, PNG, JPG; TGA has no
// signature and is tried last), sizes are checked before decoding, pixels come out ARGB.
// BMP and TGA go through stb_image, built for those two formats only.
#include "platform/gfx/gfx.h"
#include "platform/formats/image_internal.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// The same limit as IMAGE_MAX_SIDE, written out for stb_image; the two have to change together.
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

#include <climits>
#include <cstring>

namespace {
// The starting value equals the largest image the side limit allows, so the pixel count refuses
// nothing more until it is lowered.
uint64_t maxDecodedPixels = uint64_t(IMAGE_MAX_SIDE) * IMAGE_MAX_SIDE;

bool Starts(const uint8_t* data, size_t size, const char* magic, size_t n) {
    // The length is compared first, so memcmp never reads past a short file.
    return size >= n && memcmp(data, magic, n) == 0;
}

int DecodeStb(const uint8_t* data, size_t size, uint32_t fileType, ImageData* out) {
    int w = 0, h = 0, channels = 0;
    // Fits an int because ImageDecode has refused anything above INT_MAX.
    int len = int(size);
    // Only the header is read here, so the size can be refused before stb_image allocates the
    // texels.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return IMAGE_ERROR_CORRUPT;
    if (w <= 0 || h <= 0 || ImageCheckSize(uint64_t(w), uint64_t(h)) != IMAGE_OK) return IMAGE_ERROR_BAD_SIZE;
    // Four channels are asked for, but `channels` still receives the file's own count, from which
    // the reported format is chosen below.
    stbi_uc* rgba = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!rgba) return IMAGE_ERROR_CORRUPT;
    out->pixels.resize(size_t(w) * size_t(h));
    memcpy(out->pixels.data(), rgba, out->pixels.size() * 4);
    stbi_image_free(rgba);
    ImagePackRgba(out->pixels.data(), out->pixels.size());
    bool alpha = channels == 2 || channels == 4;
    uint32_t format = alpha ? GFXFMT_A8R8G8B8 : (channels == 1 ? GFXFMT_L8 : GFXFMT_X8R8G8B8);
    out->info = ImageInfo{uint32_t(w), uint32_t(h), format, fileType};
    return IMAGE_OK;
}
} // namespace

void ImageSetMaxDecodedPixels(uint64_t pixels) {
    maxDecodedPixels = pixels;
}

uint64_t ImageMaxDecodedPixels() {
    return maxDecodedPixels;
}

// Compare the result with IMAGE_OK: the error is -3, which is also true as a condition. The sides
// are tested before the product, which therefore cannot overflow.
int ImageCheckSize(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE ||
        width * height > maxDecodedPixels)
        return IMAGE_ERROR_BAD_SIZE;
    return IMAGE_OK;
}

// Works in place because a texel's four bytes are all read before its word is written over them.
// The bytes 10 20 30 FF (hex) become 0xFF102030.
void ImagePackRgba(uint32_t* texels, size_t count) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(texels);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = bytes + i * 4;
        texels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
}

int ImageDecode(const uint8_t* data, size_t size, ImageData* out, uint32_t flags) {
    *out = ImageData{};
    if (!data || size == 0) return IMAGE_ERROR_EMPTY;
    if (size > size_t(INT_MAX)) return IMAGE_ERROR_BAD_SIZE;
    int result;
    if (Starts(data, size, "DDS ", 4))
        result = ImageDecodeDds(data, size, out, flags);
    else if (Starts(data, size, "BM", 2))
        result = DecodeStb(data, size, IMAGE_FILE_BMP, out);
    else if (Starts(data, size, "\x89PNG", 4))
        result = ImageDecodePng(data, size, out);
    else if (Starts(data, size, "\xFF\xD8", 2))
        result = ImageDecodeJpeg(data, size, out);
    else if (size >= 18) {
        // 18 bytes is the length of a TGA header. Anything without a known signature lands here,
        // so a failure to parse says the kind is unknown rather than that a TGA is damaged.
        result = DecodeStb(data, size, IMAGE_FILE_TGA, out);
        if (result == IMAGE_ERROR_CORRUPT) result = IMAGE_ERROR_UNKNOWN_FORMAT;
    } else
        result = IMAGE_ERROR_UNKNOWN_FORMAT;
    // A reader may fail after filling part of the output, so it is cleared here for all of them.
    if (result != IMAGE_OK) *out = ImageData{};
    return result;
}
const char* ImageResultText(int result) {
    switch (result) {
    case IMAGE_OK:
        return "ok";
    case IMAGE_ERROR_EMPTY:
        return "no data";
    case IMAGE_ERROR_TRUNCATED:
        return "the file ends early";
    case IMAGE_ERROR_UNKNOWN_FORMAT:
        return "not an image format that can be read";
    case IMAGE_ERROR_BAD_SIZE:
        return "the image size is out of range";
    // Takes IMAGE_ERROR_CORRUPT and any number that is not a result code.
    default:
        return "the image data is damaged";
    }
}

// The blocks stay as stored when texels are keyed, so after a hit only the pixels show the change.
// An image with neither pixels nor blocks returns 0.
size_t ImageApplyColorKey(ImageData* image, uint32_t key) {
    if (image->pixels.empty()) {
        if (!ImageBlocksHoldTexel(image, key)) return 0;
        ImageExpandBlocks(image);
    }
    size_t changed = 0;
    for (uint32_t& p : image->pixels) {
        const bool hit = p == key;
        changed += hit;
        p = hit ? 0 : p;
    }
    return changed;
}
