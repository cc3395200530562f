/*
 * Encodes test images in memory, PNG through libpng and JPEG through libjpeg, and returns the
 * file's bytes. For PNG, all rows are packed to the bit depth first and handed over as pointers,
 * and the library's output arrives piecewise in AppendPng. For JPEG, rows are converted from ARGB
 * words one at a time and compressed into a buffer the library allocates, which is then copied. An
 * error in either library ends the program, so callers get no failure result.
 */
#include "tools/writers/image_codec_writer.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>

namespace {
void AppendPng(png_structp png, png_bytep data, size_t n) {
    ImageBytes* out = static_cast<ImageBytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void FlushPng(png_structp) {}
// libpng requires that an error callback does not return; aborting meets that without a setjmp
// around the write.
[[noreturn]] void FixtureError(png_structp, png_const_charp message) {
    fprintf(stderr, "PNG fixture: %s\n", message); // a fixture the test got wrong
    abort();
}

int Channels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    // Grey and palette images both have one sample per texel.
    default:
        return 1;
    }
}

// One row of samples packed at the bit depth: below 8 bits the first sample takes the high
// bits of a byte, 16-bit samples are big-endian.
std::vector<png_byte> PackRow(const uint16_t* samples, size_t count, int depth) {
    std::vector<png_byte> row;
    if (depth >= 8) {
        for (size_t i = 0; i < count; i++) {
            if (depth == 16) row.push_back(png_byte(samples[i] >> 8));
            row.push_back(png_byte(samples[i]));
        }
        return row;
    }
    // Rounds up to whole bytes: 5 samples of 2 bits are 10 bits and take 2 bytes, the unused low
    // bits staying zero.
    row.assign((count * size_t(depth) + 7) / 8, 0);
    for (size_t i = 0; i < count; i++) {
        size_t bit = i * size_t(depth);
        // At depth 2, sample 1 starts at bit 2 and moves left by 8 - 2 - 2 = 4. A sample beyond
        // the depth's range would spill into its neighbour's bits.
        row[bit / 8] |= png_byte(samples[i] << (8 - depth - int(bit % 8)));
    }
    return row;
}
} // namespace

ImageBytes WritePngLayout(uint32_t width, uint32_t height, const PngLayout& layout) {
    ImageBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FixtureError, nullptr);
    png_infop info = png_create_info_struct(png);
    const size_t perRow = size_t(width) * size_t(Channels(layout.colorType));
    std::vector<std::vector<png_byte>> rows;
    // Reads height times perRow samples, so the layout has to supply at least that many.
    for (uint32_t y = 0; y < height; y++)
        rows.push_back(PackRow(layout.samples.data() + y * perRow, perRow, layout.bitDepth));
    // These point into rows, so both vectors must stay unchanged until png_write_png has run.
    std::vector<png_bytep> rowPointers;
    for (auto& r : rows)
        rowPointers.push_back(r.data());
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (uint32_t c : layout.palette)
        palette.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_color_16 grey{};
    // Zero is a usable transparent grey, which is why a negative value stands for none.
    if (layout.transparentGrey >= 0) grey.gray = png_uint_16(layout.transparentGrey);
    if (!layout.paletteAlpha.empty() || layout.transparentGrey >= 0)
        png_set_tRNS(png, info, layout.paletteAlpha.empty() ? nullptr : layout.paletteAlpha.data(),
                     int(layout.paletteAlpha.size()), layout.transparentGrey >= 0 ? &grey : nullptr);
    png_set_rows(png, info, rowPointers.data());
    // The identity transform writes the packed rows as they are. Adam7 images also take full rows
    // here; libpng splits them into passes.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

ImageBytes WriteJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, JpegColors colors,
                     bool progressive, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors); // a fixture the test got wrong ends the program
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = colors == JPEG_GREY ? 1 : colors == JPEG_COLOR ? 3 : 4;
    c.in_color_space = colors == JPEG_GREY ? JCS_GRAYSCALE : colors == JPEG_COLOR ? JCS_RGB : JCS_CMYK;
    // The input colour space must be set before this call, since the defaults are chosen from it;
    // for CMYK they include the Adobe marker. Quality and progression come after it, or the
    // defaults would overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(c.input_components));
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const uint32_t p = argb[size_t(y) * width + x];
            const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            JSAMPLE* s = row.data() + size_t(x) * size_t(c.input_components);
            if (colors == JPEG_GREY) {
                s[0] = JSAMPLE(g);
            } else if (colors == JPEG_COLOR) {
                s[0] = JSAMPLE(r), s[1] = JSAMPLE(g), s[2] = JSAMPLE(b);
            } else {
                // Inverted inks: the reader multiplies each by the key to get the colour back.
                const uint32_t k = r > g ? (r > b ? r : b) : (g > b ? g : b);
                // k is the largest channel. Red 200, green 100, blue 50 give k = 200 and inks 255,
                // 127, 63; black has k = 0 and skips the division.
                s[0] = JSAMPLE(k ? r * 255 / k : 0), s[1] = JSAMPLE(k ? g * 255 / k : 0);
                s[2] = JSAMPLE(k ? b * 255 / k : 0), s[3] = JSAMPLE(k);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    // The library sets buffer and size while finishing, so the copy cannot be made earlier.
    // Destroying the compressor does not release that buffer, hence the separate free.
    ImageBytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    free(buffer);
    return out;
}
