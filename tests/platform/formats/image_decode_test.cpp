/*
 * Encodes small pictures in memory with the writer functions, decodes them with ImageDecode and
 * compares the result code, header fields and ARGB texels with values worked out from the source
 * texels. Damaged inputs are mostly valid files that were cut short or had a few header bytes
 * overwritten, and a refused file must also leave the pixel list empty. One test watches the
 * memory of the process through Linux's /proc files, to show that a declared length alone does not
 * drive an allocation. The pixel limit is set by a call that takes no image, so the test that
 * lowers it has to raise it again before it ends.
 */
#include "platform/gfx/gfx.h"
#include "platform/formats/image.h"
#include "tools/writers/image_codec_writer.h"
#include "tools/writers/image_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {
// 3 x 2: red, pure green, blue / half-transparent white, black, near-green.
const std::vector<uint32_t> sample = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF000000, 0xFF01FF00};

TEST(ImageDecode, EachFileKindGivesItsSizeAndPixels) {
    struct Row {
        const char* name;
        ImageBytes bytes;
        uint32_t fileType;
        // False for a file without an alpha channel: its texels must come back opaque, so the
        // source texel 0x80FFFFFF is expected as 0xFFFFFFFF.
        bool keepsAlpha;
    } rows[] = {
        {"bmp", WriteBmp24(3, 2, sample), IMAGE_FILE_BMP, false},
        {"png", WritePng32(3, 2, sample), IMAGE_FILE_PNG, true},
        {"tga", WriteTga32(3, 2, sample), IMAGE_FILE_TGA, true},
        {"dds", WriteDdsMasked(3, 2, sample, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), IMAGE_FILE_DDS, true},
    };
    for (const Row& r : rows) {
        ImageData img;
        // This has to be an ASSERT, as does the size check below: after a failed decode the pixel
        // list may be empty and the indexing in the texel loop would read outside it.
        ASSERT_EQ(ImageDecode(r.bytes.data(), r.bytes.size(), &img), IMAGE_OK) << r.name;
        EXPECT_EQ(img.info.width, 3u) << r.name;
        EXPECT_EQ(img.info.height, 2u) << r.name;
        EXPECT_EQ(img.info.fileType, r.fileType) << r.name;
        ASSERT_EQ(img.pixels.size(), 6u) << r.name;
        for (size_t i = 0; i < 6; i++) {
            uint32_t want = r.keepsAlpha ? sample[i] : (sample[i] | 0xFF000000u);
            EXPECT_EQ(img.pixels[i], want) << r.name << " texel " << i;
        }
    }
}

// The key compares the whole ARGB value. Of the six texels only number 1 equals 0xFF00FF00, so the
// call returns 1; number 5 differs by one step of red and must survive.
TEST(ImageDecode, ColorKeyClearsOnlyOpaquePureGreen) {
    ImageBytes png = WritePng32(3, 2, sample);
    ImageData img;
    ASSERT_EQ(ImageDecode(png.data(), png.size(), &img), IMAGE_OK);
    EXPECT_EQ(ImageApplyColorKey(&img, 0xFF00FF00), 1u);
    // A keyed texel loses its colour as well as its alpha: it becomes 0, not 0x0000FF00.
    EXPECT_EQ(img.pixels[1], 0u);
    EXPECT_EQ(img.pixels[5], 0xFF01FF00u);
    // A 16-bit source expands its five and six bits fully, so its green is the key too.
    ImageBytes dds = WriteDdsMasked(3, 2, sample, 16, 0xF800, 0x7E0, 0x1F, 0);
    ASSERT_EQ(ImageDecode(dds.data(), dds.size(), &img), IMAGE_OK);
    EXPECT_EQ(img.info.format, uint32_t(GFXFMT_R5G6B5));
    // The source green 0xFF fills all six bits of the 0x7E0 mask and has to expand to 0xFF again.
    // The alpha mask is 0, so the missing alpha reads as 0xFF; both are needed for the texel to
    // equal the key.
    EXPECT_EQ(img.pixels[1], 0xFF00FF00u);
}

TEST(ImageDecode, BadInputFailsWithAClearResult) {
    ImageBytes png = WritePng32(3, 2, sample);
    ImageBytes bmp = WriteBmp24(3, 2, sample);
    ImageBytes dds = WriteDdsMasked(3, 2, sample, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    // Starts as a valid one-texel file, so after the edit below it holds far less data than its
    // height asks for. The expected result is the size error, not the truncation error, which
    // means the size is judged before the data is counted.
    ImageBytes huge = WriteDdsMasked(1, 1, {0}, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    huge[12] = 0xFF, huge[13] = 0xFF, huge[14] = 0xFF, huge[15] = 0x7F; // height 2^31 - 1
    ImageBytes hugePng = png;
    // The width is stored high byte first at bytes 16 to 19, so 3 becomes 0x10000003. The checksum
    // of the header chunk is not recomputed, so a decoder may object to the checksum or to the
    // size; the loop below accepts either result.
    hugePng[16] = 0x10; // width 2^28 in the header
    // The cuts fall at chosen places. 40 bytes of the PNG are the 33 of signature and header chunk
    // plus 7 of the 8 that start the next chunk; 20 bytes of the BMP end inside its headers; 60
    // bytes of the DDS end inside its 128-byte header; and dropping one byte from the DDS leaves
    // only the last texel incomplete.
    struct Row {
        const char* name;
        ImageBytes bytes;
        int result;
    } rows[] = {
        {"empty", {}, IMAGE_ERROR_EMPTY},
        {"garbage", ImageBytes(40, 0x5A), IMAGE_ERROR_UNKNOWN_FORMAT},
        {"short garbage", ImageBytes(5, 1), IMAGE_ERROR_UNKNOWN_FORMAT},
        {"png cut", ImageBytes(png.begin(), png.begin() + 40), IMAGE_ERROR_TRUNCATED},
        {"png absurd size", hugePng, IMAGE_ERROR_CORRUPT},
        {"bmp cut", ImageBytes(bmp.begin(), bmp.begin() + 20), IMAGE_ERROR_CORRUPT},
        {"dds cut header", ImageBytes(dds.begin(), dds.begin() + 60), IMAGE_ERROR_TRUNCATED},
        {"dds cut texels", ImageBytes(dds.begin(), dds.end() - 1), IMAGE_ERROR_TRUNCATED},
        {"dds absurd size", huge, IMAGE_ERROR_BAD_SIZE},
    };
    for (const Row& r : rows) {
        ImageData img;
        int got = ImageDecode(r.bytes.data(), r.bytes.size(), &img);
        // A PNG or BMP whose data ends early may be refused by its header or its body.
        if (r.result == IMAGE_ERROR_CORRUPT)
            EXPECT_TRUE(got == IMAGE_ERROR_CORRUPT || got == IMAGE_ERROR_BAD_SIZE) << r.name << ": " << got;
        else
            EXPECT_EQ(got, r.result) << r.name;
        EXPECT_TRUE(img.pixels.empty()) << r.name;
        // The text for a failure must differ from the text for success, so that a logged message
        // cannot hide the error.
        EXPECT_STRNE(ImageResultText(got), "ok") << r.name;
    }
}

// A line "Name: N kB" of the process's status, in kilobytes.
long StatusKilobytes(const char* name) {
    // Stays -1 when the status file cannot be opened or holds no line of that name.
    long value = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // The length serves twice: the first n characters must match and the next one must be the
        // colon, so a name that is only the start of a longer one is not taken. Reading line[n] is
        // in bounds because the n characters before it have just matched.
        const size_t n = std::strlen(name);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, name, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
        std::fclose(f);
    }
    return value;
}

// How far the memory the process holds rose above what it held before, while `run` ran.
template <typename Run> long PeakGrowthKilobytes(Run run) {
    // Writing 5 to this Linux file sets the peak resident size (VmHWM) back to the current one.
    // Without that, a higher peak from an earlier test would be counted as growth of this run.
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    // An EXPECT, because the fatal ASSERT form returns without a value and cannot be used in a
    // function that returns a long.
    EXPECT_NE(f, nullptr) << "the peak cannot be reset";
    if (f) {
        std::fputs("5", f); // the peak starts again from what is held now
        // The text sits in the stream's buffer until the close flushes it, so the file must be
        // closed before the starting size is read.
        std::fclose(f);
    }
    const long before = StatusKilobytes("VmRSS");
    run();
    // Compares the peak, not the current size, with the start, so memory that was taken and
    // released again inside the run still counts.
    return StatusKilobytes("VmHWM") - before;
}

// A chunk before the image data that declares more than the file holds (a text chunk of 2 GB
// in a 41-byte file) is a cut file, refused before anything of that size is allocated.
TEST(ImageDecode, PngChunksLongerThanTheFileAreRefusedUpFront) {
    const ImageBytes png = WritePng32(7, 7, std::vector<uint32_t>(49, 0xFF336699));
    // 33 bytes are the 8 of the signature and the 25 of the header chunk: length 4, type 4, body
    // 13, checksum 4.
    ImageBytes header(png.begin(), png.begin() + 33); // signature and header chunk
    // Appends a chunk that declares `length` bytes but carries only `bodyBytes`, with no checksum
    // after them. The file ends there, so the declared length always reaches beyond it in the rows
    // below.
    auto withChunk = [&](uint32_t length, const char* type, size_t bodyBytes) {
        ImageBytes b = header;
        // PNG lengths are stored high byte first: 0x7FFFFFFF is written as 7F FF FF FF.
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(uint8_t(length >> shift));
        // Copies the four letters of the type and leaves out the string's terminating zero.
        b.insert(b.end(), type, type + 4);
        b.insert(b.end(), bodyBytes, 0x41);
        return b;
    };
    struct Row {
        const char* name;
        ImageBytes bytes;
    } rows[] = {
        {"text of 2 GB", withChunk(0x7FFFFFFF, "tEXt", 0)},
        {"compressed text of 1 GB", withChunk(1u << 30, "zTXt", 64)},
        {"international text of 256 MB", withChunk(256u << 20, "iTXt", 16)},
    };
    // 33 bytes of header, 4 of length and 4 of type, with no body at all.
    ASSERT_EQ(rows[0].bytes.size(), 41u);
    for (const Row& r : rows) {
        ImageData img;
        // The image is declared outside the measured call, so whatever the decoder stored in it is
        // still held when the peak is read.
        const long grew = PeakGrowthKilobytes([&] {
            EXPECT_EQ(ImageDecode(r.bytes.data(), r.bytes.size(), &img), IMAGE_ERROR_TRUNCATED) << r.name;
        });
        // 16 MB leaves room for the decoder's ordinary working memory yet is far below the
        // smallest length declared above, 256 MB.
        EXPECT_LT(grew, 16 * 1024) << r.name;
    }
}

// Every PNG layout other tools write comes out as the same ARGB texels.
TEST(ImageDecode, PngLayouts) {
    // Samples of `sample` in each layout: grey takes the blue byte, 16 bits repeat the byte
    // in the high half and put a marker in the low half, which must be dropped.
    auto channels = [](int n, bool wide) {
        std::vector<uint16_t> out;
        for (uint32_t p : sample) {
            // Splits the ARGB texel into red, green, blue, alpha, the order in which PNG stores
            // its samples.
            const uint32_t c[4] = {p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, p >> 24};
            // Row n - 1 lists the channels for n samples per texel: blue; blue and alpha; red,
            // green, blue; all four. The unlisted entries are 0 and are not reached, because the
            // loop stops at n.
            const int order[4][4] = {{2}, {2, 3}, {0, 1, 2}, {0, 1, 2, 3}};
            for (int i = 0; i < n; i++) {
                const uint32_t v = c[order[n - 1][i]];
                // A wide 0xFF becomes 0xFF5A and must decode to 0xFF. Scaling it down and rounding
                // (65370 / 257) would give 254, so the marker tells dropping the low half from
                // rescaling.
                out.push_back(uint16_t(wide ? v << 8 | 0x5A : v));
            }
        }
        return out;
    };
    auto grey = [](uint32_t v, uint32_t a) { return a << 24 | v << 16 | v << 8 | v; };
    // The expected texels for the full-depth layouts. Layouts without alpha come out with alpha
    // 0xFF; grey with alpha keeps the 0x80 of the fourth texel.
    std::vector<uint32_t> greys, greyAlphas, opaque;
    for (uint32_t p : sample) {
        greys.push_back(grey(p & 0xFF, 0xFF));
        greyAlphas.push_back(grey(p & 0xFF, p >> 24));
        opaque.push_back(p | 0xFF000000u);
    }
    struct Row {
        const char* name;
        PngLayout layout;
        // Short grey samples stretch to the full range: one bit gives 0 or 255, and four bits
        // multiply by 17, so 8 becomes 136. Transparency changes only the alpha: the grey 255 that
        // is marked transparent keeps its 255. A palette may have fewer alpha entries than
        // colours; with {0x80, 0} for four colours, the last two stay opaque.
        std::vector<uint32_t> want;
        // The reported format follows what the file can express, not its bit depth: L8 for plain
        // grey, X8R8G8B8 for colour without alpha, and A8R8G8B8 as soon as there is alpha, a
        // transparent grey or a palette with alpha entries.
        uint32_t format;
    } rows[] = {
        {"grey 1 bit",
         {PNG_LAYOUT_GREY, 1, false, {0, 1, 1, 0, 1, 0}},
         {grey(0, 255), grey(255, 255), grey(255, 255), grey(0, 255), grey(255, 255), grey(0, 255)},
         GFXFMT_L8},
        {"grey 4 bits",
         {PNG_LAYOUT_GREY, 4, false, {0, 1, 15, 8, 2, 3}},
         {grey(0, 255), grey(17, 255), grey(255, 255), grey(136, 255), grey(34, 255), grey(51, 255)},
         GFXFMT_L8},
        {"grey 8", {PNG_LAYOUT_GREY, 8, false, channels(1, false)}, greys, GFXFMT_L8},
        {"grey 16", {PNG_LAYOUT_GREY, 16, false, channels(1, true)}, greys, GFXFMT_L8},
        {"grey 8, one grey transparent",
         {PNG_LAYOUT_GREY, 8, false, channels(1, false), {}, {}, 0xFF},
         {grey(0, 255), grey(0, 255), grey(255, 0), grey(255, 0), grey(0, 255), grey(0, 255)},
         GFXFMT_A8R8G8B8},
        {"grey and alpha 8",
         {PNG_LAYOUT_GREY_ALPHA, 8, false, channels(2, false)},
         greyAlphas,
         GFXFMT_A8R8G8B8},
        {"grey and alpha 16",
         {PNG_LAYOUT_GREY_ALPHA, 16, false, channels(2, true)},
         greyAlphas,
         GFXFMT_A8R8G8B8},
        {"rgb 8", {PNG_LAYOUT_RGB, 8, false, channels(3, false)}, opaque, GFXFMT_X8R8G8B8},
        {"rgb 16", {PNG_LAYOUT_RGB, 16, false, channels(3, true)}, opaque, GFXFMT_X8R8G8B8},
        {"rgba 16", {PNG_LAYOUT_RGBA, 16, false, channels(4, true)}, sample, GFXFMT_A8R8G8B8},
        {"rgba 8 interlaced", {PNG_LAYOUT_RGBA, 8, true, channels(4, false)}, sample, GFXFMT_A8R8G8B8},
        {"palette 2 bits",
         {PNG_LAYOUT_PALETTE, 2, false, {0, 1, 2, 3, 0, 1}, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456}},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456, 0xFFFF0000, 0xFF00FF00},
         GFXFMT_X8R8G8B8},
        {"palette 8 with alpha entries",
         {PNG_LAYOUT_PALETTE,
          8,
          true,
          {0, 1, 2, 3, 0, 1},
          {0xFF0000, 0x00FF00, 0x0000FF, 0x123456},
          {0x80, 0}},
         {0x80FF0000, 0x0000FF00, 0xFF0000FF, 0xFF123456, 0x80FF0000, 0x0000FF00},
         GFXFMT_A8R8G8B8},
    };
    for (const Row& r : rows) {
        ImageBytes bytes = WritePngLayout(3, 2, r.layout);
        ImageData img;
        ASSERT_EQ(ImageDecode(bytes.data(), bytes.size(), &img), IMAGE_OK) << r.name;
        EXPECT_EQ(img.info.fileType, uint32_t(IMAGE_FILE_PNG)) << r.name;
        EXPECT_EQ(img.info.format, r.format) << r.name;
        ASSERT_EQ(img.pixels.size(), 6u) << r.name;
        for (size_t i = 0; i < 6; i++)
            EXPECT_EQ(img.pixels[i], r.want[i]) << r.name << " texel " << i;
    }
}

// A smooth 16 x 16 picture: red across, green down, blue fixed.
std::vector<uint32_t> Gradient() {
    // Each channel moves in steps of 16 from 8 (x = 0) to 248 (x = 15). Such gentle slopes lose
    // little in JPEG coding, which keeps the tolerance of the comparison small.
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++)
            out.push_back(0xFF000000u | (x * 16 + 8) << 16 | (y * 16 + 8) << 8 | 0x80);
    return out;
}

TEST(ImageDecode, JpegBaselineProgressiveGreyAndCmyk) {
    const std::vector<uint32_t> src = Gradient();
    struct Row {
        const char* name;
        // The CMYK rows are compared with the same RGB source as the colour rows, so the decoder
        // has to convert the inks back to RGB.
        JpegColors colors;
        bool progressive;
        uint32_t format;
    } rows[] = {
        {"colour baseline", JPEG_COLOR, false, GFXFMT_X8R8G8B8},
        {"colour progressive", JPEG_COLOR, true, GFXFMT_X8R8G8B8},
        {"grey baseline", JPEG_GREY, false, GFXFMT_L8},
        {"grey progressive", JPEG_GREY, true, GFXFMT_L8},
        {"adobe cmyk", JPEG_CMYK, false, GFXFMT_X8R8G8B8},
        {"adobe cmyk progressive", JPEG_CMYK, true, GFXFMT_X8R8G8B8},
    };
    for (const Row& r : rows) {
        ImageBytes bytes = WriteJpeg(16, 16, src, r.colors, r.progressive);
        ImageData img;
        ASSERT_EQ(ImageDecode(bytes.data(), bytes.size(), &img), IMAGE_OK) << r.name;
        EXPECT_EQ(img.info.fileType, uint32_t(IMAGE_FILE_JPG)) << r.name;
        EXPECT_EQ(img.info.format, r.format) << r.name;
        ASSERT_EQ(img.info.width, 16u) << r.name;
        ASSERT_EQ(img.info.height, 16u) << r.name;
        ASSERT_EQ(img.pixels.size(), 256u) << r.name;
        // Gathers the largest error over all texels and channels, so a bad decode gives one
        // message with its size and not up to 768 of them.
        int worst = 0;
        for (size_t i = 0; i < 256; i++) {
            const uint32_t got = img.pixels[i], want = src[i];
            EXPECT_EQ(got >> 24, 0xFFu) << r.name << " texel " << i;
            for (int s = 0; s < 24; s += 8) {
                // For a grey file all three decoded channels are compared with the source's green
                // byte; for the others each channel is compared with its own.
                const int w = int(r.colors == JPEG_GREY ? want >> 8 & 0xFF : want >> s & 0xFF);
                worst = std::max(worst, std::abs(int(got >> s & 0xFF) - w));
            }
        }
        // JPEG is lossy, so the channels may differ from the source, by at most 12 of 255.
        EXPECT_LE(worst, 12) << r.name;
    }
}

TEST(ImageDecode, DamagedJpegFailsWithAClearResult) {
    const std::vector<uint32_t> src = Gradient();
    const ImageBytes baseline = WriteJpeg(16, 16, src, JPEG_COLOR, false);
    const ImageBytes progressive = WriteJpeg(16, 16, src, JPEG_COLOR, true);
    // The frame header (SOF0 or SOF2) holds the height, then the width.
    auto frameSize = [](ImageBytes bytes, uint16_t width, uint16_t height) {
        // Starts after the two signature bytes and stops while bytes i + 5 to i + 8, written
        // below, are still inside the file. The lambda takes its bytes by value, so the intact
        // picture can serve the other rows.
        for (size_t i = 2; i + 9 < bytes.size(); i++)
            if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
                // After the marker come two bytes of length and one of precision, then both sizes
                // with the high byte first: a width of 60000 is written as EA 60.
                bytes[i + 5] = uint8_t(height >> 8), bytes[i + 6] = uint8_t(height);
                bytes[i + 7] = uint8_t(width >> 8), bytes[i + 8] = uint8_t(width);
                break;
            }
        return bytes;
    };
    ImageBytes badTable = baseline;
    // Looks for the first table marker, FF C4. Two length bytes follow it, so the byte that names
    // the table's class (high half) and slot (low half) is at i + 4.
    for (size_t i = 2; i + 4 < badTable.size(); i++)
        if (badTable[i] == 0xFF && badTable[i + 1] == 0xC4) {
            badTable[i + 4] = 0x7F; // a Huffman table of an impossible class and slot
            break;
        }
    // The lossless row is a complete, well-formed frame header: its length of 11 matches its
    // content, for a 16 x 16 picture with one component. Only the frame kind C3 is unsupported,
    // which is why it counts as corrupt and not as truncated.
    struct Row {
        const char* name;
        ImageBytes bytes;
        int result;
    } rows[] = {
        {"signature only", {0xFF, 0xD8, 0xFF}, IMAGE_ERROR_TRUNCATED},
        {"baseline cut", ImageBytes(baseline.begin(), baseline.begin() + long(baseline.size() * 2 / 3)),
         IMAGE_ERROR_TRUNCATED},
        {"progressive cut",
         ImageBytes(progressive.begin(), progressive.begin() + long(progressive.size() / 2)),
         IMAGE_ERROR_TRUNCATED},
        {"too wide", frameSize(baseline, 60000, 16), IMAGE_ERROR_BAD_SIZE},
        {"no height", frameSize(progressive, 16, 0), IMAGE_ERROR_CORRUPT},
        {"bad huffman table", badTable, IMAGE_ERROR_CORRUPT},
        {"garbage after the signature",
         {0xFF, 0xD8, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55},
         IMAGE_ERROR_TRUNCATED},
        {"lossless frame",
         {0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 8, 0, 16, 0, 16, 1, 1, 0x11, 0},
         IMAGE_ERROR_CORRUPT},
    };
    for (const Row& r : rows) {
        ImageData img;
        EXPECT_EQ(ImageDecode(r.bytes.data(), r.bytes.size(), &img), r.result) << r.name;
        EXPECT_TRUE(img.pixels.empty()) << r.name;
    }
}

// A scan cut short and followed by the end-of-image marker (half a picture, then FFD9) is as
// damaged as a file that simply ends: the decoder's zero fill must not pass for the picture.
TEST(ImageDecode, JpegScanCutShortBeforeItsEndMarkerFails) {
    std::vector<uint32_t> texels;
    for (uint32_t y = 0; y < 768; y++)
        for (uint32_t x = 0; x < 768; x++)
            texels.push_back(0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF));
    // The bytes up to half way through the last scan, then the end marker.
    auto halfScan = [](const ImageBytes& file) {
        // Keeps the last scan marker found, since a progressive file has several scans. Inside
        // coded data an FF byte is followed by 00 or a restart marker, so FF DA there is not
        // mistaken for a scan.
        size_t scan = 0;
        for (size_t i = 2; i + 1 < file.size(); i++)
            if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i;
        // Keeps everything before the last scan and half of what follows: with the scan at 1000 in
        // a file of 9000 bytes, the first 5000 stay.
        ImageBytes cut(file.begin(), file.begin() + long(scan + (file.size() - scan) / 2));
        cut.push_back(0xFF);
        cut.push_back(0xD9);
        return cut;
    };
    struct Row {
        const char* name;
        ImageBytes whole;
    } rows[] = {
        {"baseline", WriteJpeg(768, 768, texels, JPEG_COLOR, false)},
        {"progressive", WriteJpeg(768, 768, texels, JPEG_COLOR, true)},
        {"grey", WriteJpeg(768, 768, texels, JPEG_GREY, false)},
    };
    for (const Row& r : rows) {
        ImageData img;
        // The whole file must decode first. That ties the later failure to the cut, and it fills
        // the image with pixels.
        ASSERT_EQ(ImageDecode(r.whole.data(), r.whole.size(), &img), IMAGE_OK) << r.name;
        const ImageBytes cut = halfScan(r.whole);
        EXPECT_EQ(ImageDecode(cut.data(), cut.size(), &img), IMAGE_ERROR_TRUNCATED) << r.name;
        // The image still held the whole picture from the call above, so this shows that a failed
        // decode empties what an earlier one left.
        EXPECT_TRUE(img.pixels.empty()) << r.name;
    }
}

} // namespace

TEST(ImageDecode, CompressedFilesAboveThePixelLimitAreRefused) {
    // 16 x 16 is 256 pixels, so the limits 255 and 256 used below lie just under and exactly at
    // the size of the picture.
    std::vector<uint32_t> argb(16 * 16, 0xFF112233);
    struct Row {
        const char* name;
        ImageBytes bytes;
    } rows[] = {
        {"png", WritePng32(16, 16, argb)},
        {"jpeg", WriteJpeg(16, 16, argb, JPEG_COLOR, false)},
        {"progressive jpeg", WriteJpeg(16, 16, argb, JPEG_COLOR, true)},
        {"bmp", WriteBmp24(16, 16, argb)},
        {"tga", WriteTga32(16, 16, argb)},
    };
    for (const Row& r : rows) {
        ImageData img;
        // The limit stays in force for later calls until it is set again, so every row sets both
        // values itself.
        ImageSetMaxDecodedPixels(255);
        // The checks in this loop are EXPECTs on purpose: an ASSERT would leave the test at once
        // and skip the reset at its end.
        EXPECT_EQ(ImageDecode(r.bytes.data(), r.bytes.size(), &img), IMAGE_ERROR_BAD_SIZE) << r.name;
        EXPECT_TRUE(img.pixels.empty()) << r.name;
        // The limit is inclusive: a picture of exactly that many pixels is accepted.
        ImageSetMaxDecodedPixels(256);
        EXPECT_EQ(ImageDecode(r.bytes.data(), r.bytes.size(), &img), IMAGE_OK) << r.name;
    }
    // Opens the limit up to the square of the largest side for tests that run later in the same
    // process. The cast makes the product 64 bits wide, so it cannot overflow an int.
    ImageSetMaxDecodedPixels(uint64_t(IMAGE_MAX_SIDE) * IMAGE_MAX_SIDE);
}
