// The image front: the kind is told by the first bytes (DDS, BMP, PNG, JPG; TGA has no
// signature and is tried last), sizes are checked before decoding, pixels come out ARGB.
#include "platform/gfx.h"
#include "platform/image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Must be defined before the include, because the implementation compiled there reads it.
// stb_image then refuses larger sides by itself, apart from the IMAGE_MAX_SIDE check in Decode.
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

#include <climits>
#include <cstring>

namespace {
// Picks a decoder from the leading bytes and gives every format the same result: ARGB pixels with
// an ImageInfo. DDS goes to ImageDecodeDds, the rest through stb_image in Decode. ImageDecode
// clears the output on any failure, so callers never see a half-filled image. Colour keying is a
// separate step on the finished pixels.
bool Starts(const uint8_t* data, size_t size, const char* magic, size_t n) {
    return size >= n && memcmp(data, magic, n) == 0;
}

int Decode(const uint8_t* data, size_t size, uint32_t fileType, ImageData* out) {
    int w = 0, h = 0, channels = 0;
    int len = int(size);
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return IMAGE_ERROR_CORRUPT;
    // Only the header has been parsed so far, so an oversized image is turned away before memory
    // for its pixels is allocated.
    if (w <= 0 || h <= 0 || uint32_t(w) > IMAGE_MAX_SIDE || uint32_t(h) > IMAGE_MAX_SIDE)
        return IMAGE_ERROR_BAD_SIZE;
    stbi_uc* rgba = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!rgba) return IMAGE_ERROR_CORRUPT;
    out->pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < out->pixels.size(); i++) {
        const stbi_uc* p = rgba + i * 4;
        // stb_image delivers bytes in R, G, B, A order, so they are repacked with alpha on top.
        // Images without alpha get 255 from the request for 4 channels.
        out->pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(rgba);
    // channels is still the file's own count, not the 4 requested: 2 is grey with alpha, 1 is
    // plain grey. The format thus describes the source, while the pixels are ARGB in each case.
    bool alpha = channels == 2 || channels == 4;
    uint32_t format = alpha ? GFXFMT_A8R8G8B8 : (channels == 1 ? GFXFMT_L8 : GFXFMT_X8R8G8B8);
    out->info = ImageInfo{uint32_t(w), uint32_t(h), format, fileType};
    return IMAGE_OK;
}
} // namespace

int ImageDecode(const uint8_t* data, size_t size, ImageData* out) {
    *out = ImageData{};
    if (!data || size == 0) return IMAGE_ERROR_EMPTY;
    // stb_image takes the length as an int, so a larger size would not survive the cast in Decode.
    if (size > size_t(INT_MAX)) return IMAGE_ERROR_BAD_SIZE;
    int result;
    if (Starts(data, size, "DDS ", 4))
        result = ImageDecodeDds(data, size, out);
    else if (Starts(data, size, "BM", 2))
        result = Decode(data, size, IMAGE_FILE_BMP, out);
    else if (Starts(data, size, "\x89PNG", 4))
        result = Decode(data, size, IMAGE_FILE_PNG, out);
    else if (Starts(data, size, "\xFF\xD8", 2))
        result = Decode(data, size, IMAGE_FILE_JPG, out);
    else if (size >= 18) {
        result = Decode(data, size, IMAGE_FILE_TGA, out);
        // With no signature to go by, a failed TGA attempt more likely means some other kind of
        // file than a damaged TGA.
        if (result == IMAGE_ERROR_CORRUPT) result = IMAGE_ERROR_UNKNOWN_FORMAT;
    } else
        result = IMAGE_ERROR_UNKNOWN_FORMAT;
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
    default:
        return "the image data is damaged";
    }
}

// Compares all 32 bits, so a key for opaque pixels needs alpha 0xFF. Matches become transparent
// black and are counted. Compressed blocks are left as they were, so a keyed image must be passed
// to ImageCreateTexture with keyed set.
size_t ImageApplyColorKey(ImageData* image, uint32_t key) {
    size_t changed = 0;
    for (uint32_t& p : image->pixels)
        if (p == key) {
            p = 0;
            changed++;
        }
    return changed;
}
