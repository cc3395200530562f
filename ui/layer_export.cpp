// Writing decoded Photoshop pictures as .bmp and .dds files. Names come from the document,
// so they are made safe first: no folder separators or other characters a file name cannot
// hold, and the file goes only into the reader's export folder.
#include "platform/formats/byte_order.h"
#include "platform/sys/text.h"
#include "ui/psd_reader.h"
#include "ui/scene_record.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Bytes of each row: width x channels rounded up to a multiple of 4, the rest zero.
uint64_t RowStride(uint32_t width, uint32_t channels) {
    // Three channels at width 5 give 15 bytes, rounded up to 16. The sum is 64-bit so that
    // TooLarge can test the size before it is narrowed.
    return (uint64_t(width) * channels + 3) & ~uint64_t(3);
}

void AppendRows(CSceneWriter& w, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels,
                bool bottomUp) {
    // Source rows are tightly packed, one byte per channel; only the output is padded, by 0 to 3
    // bytes a row.
    const size_t row = size_t(width) * channels, pad = size_t(RowStride(width, channels) - row);
    const uint8_t zeros[4] = {};
    for (uint32_t i = 0; i < height; i++) {
        const uint32_t y = bottomUp ? height - 1 - i : i;
        w.Bytes(pixels + size_t(y) * row, row);
        w.Bytes(zeros, pad);
    }
}

void U16(CSceneWriter& w, uint16_t v) {
    uint8_t b[2];
    PutLe16(b, v);
    w.Bytes(b, 2);
}

// A name as a file name: every character that could lead elsewhere (separators, drive
// colons, wildcards, control bytes) becomes '_'; two-byte characters stay whole.
std::string SafeFileName(const char* name) {
    std::string out;
    for (size_t i = 0; name[i]; i++) {
        const uint8_t b = uint8_t(name[i]);
        // Tested before the forbidden characters because the second byte of a CP936 pair can be
        // 0x5C or 0x7C, which alone would read as a backslash or a bar. Replacing it would break
        // the character.
        if (TextIsLeadByte(b) && name[i + 1]) {
            out += name[i];
            out += name[++i];
        } else if (b < 0x20 || b == 0x7F || strchr("/\\:*?\"<>|", b)) {
            out += '_';
        } else {
            out += char(b);
        }
    }
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

std::string WithExtension(const char* name, const char* extension) {
    std::string n = name ? name : "";
    if (n.find(extension) == std::string::npos) n += extension;
    return n;
}

// Opens the file under the UTF-8 form of the name, while the entry added to images keeps the CP936
// form. The result tells only whether the file was written: failing to make or append the entry
// still returns 1.
uint32_t WriteExport(CPSDReader* r, const std::string& fileName, const CSceneWriter& image) {
    std::string utf8;
    TextCp936ToUtf8(fileName, utf8);
    std::string folder = r->exportFolder.Text();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    FILE* f = fopen((folder + utf8).c_str(), "wb");
    if (!f) return 0;
    const bool written = image.WriteTo(f);
    // fclose comes first in the test so the file is closed even after a failed write. Its own
    // result counts too, since buffered bytes may only reach the disk then.
    if (fclose(f) != 0 || !written) return 0;
    tag_KLDIMAGEDATA* item = NewImageData(fileName.c_str(), image.bytes.data(), uint32_t(image.bytes.size()));
    // Setting at index count appends. When the list cannot grow, nothing else holds the item, so
    // it is freed here.
    if (item && !r->images.SetAt(item, r->images.count)) FreeImageData(item);
    return 1;
}

bool TooLarge(uint32_t width, uint32_t height, uint32_t channels) {
    // The 256 bytes of slack leave room for either header (54 bytes for BMP, 128 for DDS), so the
    // 32-bit total file size cannot wrap.
    return RowStride(width, channels) * height > UINT32_MAX - 256;
}
} // namespace

uint32_t CPSDReader::ExportBmp(const char* name, const uint8_t* pixels, uint32_t width, uint32_t height,
                               uint32_t channels) {
    // An empty picture counts as success, though no file is written and no entry is added.
    if (width == 0 || height == 0) return 1;
    if (!pixels || TooLarge(width, height, channels)) return 0;
    const uint32_t imageBytes = uint32_t(RowStride(width, channels) * height);
    uint32_t ppmX = 3780, ppmY = 3780;
    if (resolution.present) {
        // Converts pixels per inch to pixels per metre, dropping the fraction: 72 becomes 2834.
        // Multiplying before dividing keeps the precision.
        ppmX = uint32_t(resolution.horizontal) * 10000 / 254;
        ppmY = uint32_t(resolution.vertical) * 10000 / 254;
    }
    CSceneWriter w;
    w.Bytes("BM", 2);
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
    w.U32(54 + imageBytes);
    w.U32(0);
    w.U32(54);
    w.U32(40);
    w.U32(width);
    w.U32(height);
    U16(w, 1);
    U16(w, uint16_t(header.depth * channels));
    w.U32(0);
    w.U32(imageBytes);
    w.U32(ppmX);
    w.U32(ppmY);
    w.U32(0);
    w.U32(0);
    // The positive height in the header declares the bottom row first, so the rows are written in
    // reverse.
    AppendRows(w, pixels, width, height, channels, true);
    return WriteExport(this, SafeFileName(WithExtension(name, ".bmp").c_str()), w);
}

uint32_t CPSDReader::ExportDds(const char* name, const uint8_t* pixels, uint32_t width, uint32_t height,
                               uint32_t channels) {
    if (width == 0 || height == 0) return 1;
    if (!pixels || TooLarge(width, height, channels)) return 0;
    const bool alpha = channels == 4;
    CSceneWriter w;
    w.Bytes("DDS ", 4);
    w.U32(124);
    // Marks caps, height, width and pixel format as valid (0x1, 0x2, 0x4 and 0x1000).
    w.U32(0x1007);
    w.U32(height);
    w.U32(width);
    w.U32(uint32_t(RowStride(width, channels)));
    w.U32(0);
    w.U32(0);
    for (int i = 0; i < 11; i++)
        w.U32(0);
    w.U32(32);
    // 64 declares uncompressed RGB; adding 1 declares that the alpha mask below is valid.
    w.U32(alpha ? 65 : 64);
    w.U32(0);
    w.U32(channels * 8);
    // Read as little-endian pixels, these masks put blue in the first byte, then green, red and,
    // with four channels, alpha.
    w.U32(0x00FF0000);
    w.U32(0x0000FF00);
    w.U32(0x000000FF);
    w.U32(alpha ? 0xFF000000 : 0);
    w.U32(0x1000);
    for (int i = 0; i < 4; i++)
        w.U32(0);
    AppendRows(w, pixels, width, height, channels, false);
    return WriteExport(this, SafeFileName(WithExtension(name, ".dds").c_str()), w);
}
