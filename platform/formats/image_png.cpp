// PNG files through libpng. Every colour type and depth comes out as 8-bit RGBA: palettes and
// grey below 8 bits expanded, a transparency chunk turned into alpha, 16-bit samples cut to
// their high byte, gamma left as stored. libpng's errors jump back here and fail the read.
#include "platform/formats/byte_order.h"
#include "platform/gfx/gfx.h"
#include "platform/formats/image_internal.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace {
// The most an ancillary chunk may hold, and how many of them a file may have: far above what
// real files carry (a colour profile is a few kilobytes).
constexpr png_alloc_size_t MaxChunkBytes = 8u << 20;
constexpr png_uint_32 MaxAncillaryChunks = 1000;

// libpng allocates and clears a chunk's declared length before it reads the chunk, and
// reports a chunk above its size limit only as a warning: so every chunk before the image
// data must fit in the bytes that are there. A chunk that runs past the end is a cut file.
bool HeaderChunksFit(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (size - at >= 8) {
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0 || std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        const uint32_t length = GetBe32(data + at);
        if (length > size - at - 8 || size - at - 8 - length < 4) return false;
        at += size_t(length) + 12;
    }
    return true;
}

struct PngSource {
    const uint8_t* data;
    size_t size, at;
    bool endedEarly;
};

void ReadBytes(png_structp png, png_bytep out, size_t n) {
    PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->at) {
        src->endedEarly = true;
        png_error(png, "the file ends early");
    }
    memcpy(out, src->data + src->at, n);
    src->at += n;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The libpng calls. No object with a destructor lives in this frame, so a jump back to its
// start skips nothing that needs cleaning up; the reader and the output belong to the caller.
int Read(PngReader& r, PngSource& src, ImageData* out) {
    if (setjmp(png_jmpbuf(r.png))) return src.endedEarly ? IMAGE_ERROR_TRUNCATED : IMAGE_ERROR_CORRUPT;
    png_set_read_fn(r.png, &src, ReadBytes);
    png_set_user_limits(r.png, IMAGE_MAX_SIDE, IMAGE_MAX_SIDE);
    png_set_chunk_malloc_max(r.png, MaxChunkBytes);
    png_set_chunk_cache_max(r.png, MaxAncillaryChunks);
    png_read_info(r.png, r.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(r.png, r.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (ImageCheckSize(width, height) != IMAGE_OK) return IMAGE_ERROR_BAD_SIZE;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    const bool grey = !(colorType & PNG_COLOR_MASK_COLOR);
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    if (grey) png_set_gray_to_rgb(r.png);
    if (!alpha) png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != size_t(width) * 4) return IMAGE_ERROR_CORRUPT;
    out->pixels.resize(size_t(width) * height);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out->pixels.data());
    for (int pass = 0; pass < passes; pass++)
        for (png_uint_32 y = 0; y < height; y++)
            png_read_row(r.png, bytes + size_t(y) * width * 4, nullptr);
    ImagePackRgba(out->pixels.data(), out->pixels.size());
    const uint32_t format = alpha ? GFXFMT_A8R8G8B8 : grey ? GFXFMT_L8 : GFXFMT_X8R8G8B8;
    out->info = ImageInfo{width, height, format, IMAGE_FILE_PNG};
    return IMAGE_OK;
}
} // namespace

int ImageDecodePng(const uint8_t* data, size_t size, ImageData* out) {
    *out = ImageData{};
    PngReader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!r.png) return IMAGE_ERROR_CORRUPT;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return IMAGE_ERROR_CORRUPT;
    if (size > 8 && !HeaderChunksFit(data, size)) return IMAGE_ERROR_TRUNCATED;
    PngSource src{data, size, 0, false};
    int result = Read(r, src, out);
    if (result != IMAGE_OK) *out = ImageData{};
    return result;
}
