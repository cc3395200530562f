// JPEG files through libjpeg-turbo: baseline and progressive, grey, colour and (Adobe) CMYK,
// all made ARGB. A file whose data ends before its last row fails, as does a scan cut short by
// a marker; libjpeg's errors jump back here. Progressive files are held whole while they
// decode, so their memory and their number of scans are bounded.
#include "platform/gfx/gfx.h"
#include "platform/formats/image_internal.h"

#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace {
// A real progressive file has about ten scans; thousands of tiny ones only cost time.
constexpr int MaxScans = 500;
// Working memory allowed per texel of the pixel limit (coefficients of every component).
constexpr uint64_t WorkBytesPerTexel = 16;

struct JpegErrors {
    jpeg_error_mgr mgr; // first: libjpeg hands back a pointer to it
    jmp_buf jump;
    bool endedEarly;
};

[[noreturn]] void OnError(j_common_ptr c) {
    longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1);
}
// Warnings that the entropy-coded data ran out: the file ended, or a marker (often the end
// marker of a cut file) came before the scan's last unit. libjpeg fills the rest with zeros.
void OnMessage(j_common_ptr c, int level) {
    const int code = c->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        reinterpret_cast<JpegErrors*>(c->err)->endedEarly = true;
}
void OnOutput(j_common_ptr) {}
void OnProgress(j_common_ptr c) {
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > MaxScans) OnError(c);
}

struct JpegReader {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    bool created = false;
    ~JpegReader() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// Four CMYK bytes to ARGB. Adobe's files store the inks inverted (255 is no ink).
void PackCmyk(uint32_t* texels, size_t count, bool inverted) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(texels);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = bytes + i * 4;
        uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        const uint32_t r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
        texels[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

// The libjpeg calls. No object with a destructor lives in this frame, so a jump back to its
// start skips nothing that needs cleaning up; the reader and the output belong to the caller.
int Read(JpegReader& r, const uint8_t* data, size_t size, ImageData* out) {
    if (setjmp(r.errors.jump)) return r.errors.endedEarly ? IMAGE_ERROR_TRUNCATED : IMAGE_ERROR_CORRUPT;
    jpeg_create_decompress(&r.cinfo);
    r.created = true;
    r.cinfo.mem->max_memory_to_use = long(ImageMaxDecodedPixels() * WorkBytesPerTexel);
    r.progress.progress_monitor = OnProgress;
    r.cinfo.progress = &r.progress;
    jpeg_mem_src(&r.cinfo, data, (unsigned long)size);
    jpeg_read_header(&r.cinfo, TRUE);
    const uint32_t width = r.cinfo.image_width, height = r.cinfo.image_height;
    if (ImageCheckSize(width, height) != IMAGE_OK) return IMAGE_ERROR_BAD_SIZE;
    const J_COLOR_SPACE source = r.cinfo.jpeg_color_space;
    const bool cmyk = source == JCS_CMYK || source == JCS_YCCK;
    r.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&r.cinfo);
    if (r.cinfo.output_width != width || r.cinfo.output_height != height || r.cinfo.output_components != 4)
        return IMAGE_ERROR_CORRUPT;
    out->pixels.resize(size_t(width) * height);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out->pixels.data());
    while (r.cinfo.output_scanline < height) {
        JSAMPROW row = bytes + size_t(r.cinfo.output_scanline) * width * 4;
        if (jpeg_read_scanlines(&r.cinfo, &row, 1) != 1) return IMAGE_ERROR_CORRUPT;
    }
    if (r.errors.endedEarly) return IMAGE_ERROR_TRUNCATED;
    if (cmyk)
        PackCmyk(out->pixels.data(), out->pixels.size(), r.cinfo.saw_Adobe_marker);
    else
        ImagePackRgba(out->pixels.data(), out->pixels.size());
    const uint32_t format = source == JCS_GRAYSCALE ? GFXFMT_L8 : GFXFMT_X8R8G8B8;
    out->info = ImageInfo{width, height, format, IMAGE_FILE_JPG};
    return IMAGE_OK;
}
} // namespace

int ImageDecodeJpeg(const uint8_t* data, size_t size, ImageData* out) {
    *out = ImageData{};
    JpegReader r;
    r.cinfo.err = jpeg_std_error(&r.errors.mgr);
    r.errors.mgr.error_exit = OnError;
    r.errors.mgr.emit_message = OnMessage;
    r.errors.mgr.output_message = OnOutput;
    int result = Read(r, data, size, out);
    if (result != IMAGE_OK) *out = ImageData{};
    return result;
}
