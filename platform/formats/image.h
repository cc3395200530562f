// Image files decoded for textures: our own DDS reader (DXT1/3/5 and the uncompressed
// formats), libpng for PNG, libjpeg-turbo for JPG and stb_image for BMP and TGA. Every
// reader checks each size against what the file holds and fails with a result code, never
// reading past the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GfxTexture;

// File kinds, numbered as the texture loaders report them.
enum ImageFileType : uint32_t {
    IMAGE_FILE_BMP = 0,
    IMAGE_FILE_JPG = 1,
    IMAGE_FILE_TGA = 2,
    IMAGE_FILE_PNG = 3,
    IMAGE_FILE_DDS = 4
};

enum ImageResult : int {
    IMAGE_OK = 1,
    IMAGE_ERROR_EMPTY = 0,
    IMAGE_ERROR_TRUNCATED = -1,
    IMAGE_ERROR_UNKNOWN_FORMAT = -2,
    IMAGE_ERROR_BAD_SIZE = -3,
    IMAGE_ERROR_CORRUPT = -4,
};

// Larger sides are refused before anything is allocated.
constexpr uint32_t IMAGE_MAX_SIDE = 8192;
// Compressed files (PNG, JPG, RLE) can declare more pixels than their bytes hold; they are
// refused above this many pixels. Fuzzing lowers it to keep each run short.
void ImageSetMaxDecodedPixels(uint64_t pixels);

struct ImageInfo {
    uint32_t width, height;
    uint32_t format;   // the file's own texel format (GfxFormat numbers)
    uint32_t fileType; // ImageFileType
};

struct ImageData {
    ImageInfo info{};
    // Level 0 as ARGB words (B, G, R, A bytes), top row first. Empty for a DXT file read with
    // IMAGE_KEEP_BLOCKS until ImageExpandBlocks (or a colour key that finds its texel).
    std::vector<uint32_t> pixels;
    // For DXT files: level 0 as stored, so it can be uploaded without decoding.
    std::vector<uint8_t> blocks;
};

// Decode flags: a DXT file's level 0 is kept as its blocks alone, its texels decoded only
// when something needs them (a colour key that finds its texel, a device without the format).
constexpr uint32_t IMAGE_KEEP_BLOCKS = 1;

// Reads the whole image. IMAGE_OK or an error result; `out` is then empty.
int ImageDecode(const uint8_t* data, size_t size, ImageData* out, uint32_t flags = 0);
int ImageDecodeDds(const uint8_t* data, size_t size, ImageData* out, uint32_t flags = 0);
const char* ImageResultText(int result);

// Texels equal to the key (ARGB) become 0 (transparent black). Returns how many changed. An
// image kept as blocks is decoded first only when a block holds the key.
size_t ImageApplyColorKey(ImageData* image, uint32_t keyArgb);

// Decodes one DXT block row-major into 16 ARGB texels.
void ImageDecodeDxtBlock(uint32_t format, const uint8_t* block, uint32_t* texels);
// Fills the pixels of an image kept as blocks (nothing when it has its pixels).
void ImageExpandBlocks(ImageData* image);
// Whether a texel of the image's blocks, inside the image, is the ARGB value.
bool ImageBlocksHoldTexel(const ImageData* image, uint32_t argb);

// A texture of the image's own size: the stored blocks when the device takes them and no
// texel was keyed away, else the ARGB pixels (full mip chain; decoded from the blocks when
// the image has none). Null on failure.
GfxTexture* ImageCreateTexture(const ImageData* image, bool keyed);
