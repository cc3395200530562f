// Writes small images of every kind the readers take into the fuzz corpus folders, and a PNG
// whose text chunk claims 2 GB.
#include "platform/formats/byte_order.h"
#include "tools/writers/image_codec_writer.h"
#include "tools/writers/image_writer.h"

#include <cstdio>
#include <string>

namespace {
bool Save(const std::string& path, const ImageBytes& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: image_seeds <tests/fuzz/corpus folder>\n");
        return 2;
    }
    std::string root = argv[1];
    std::vector<uint32_t> px = {0xFFFF0000, 0xFF00FF00, 0x800000FF, 0x00FFFFFF};
    ImageBytes dxt1 = Dxt1Block(0xF800, 0x07E0, 0x1B1B1B1B);
    ImageBytes dxt5{255, 0, 0x88, 0x88, 0, 0, 0, 0};
    for (uint8_t b : dxt1)
        dxt5.push_back(b);
    ImageBytes dds32 = WriteDdsMasked(2, 2, px, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    ImageBytes dds16 = WriteDdsMasked(2, 2, px, 16, 0xF800, 0x7E0, 0x1F, 0);
    ImageBytes ddsDxt1 = WriteDdsBlocks(4, 4, GetLe32("DXT1"), dxt1);
    ImageBytes ddsDxt5 = WriteDdsBlocks(4, 4, GetLe32("DXT5"), dxt5);
    bool ok = true;
    // The image front's files are the texture target's too.
    auto saveImage = [&](const std::string& name, const ImageBytes& bytes) {
        return Save(root + "/image_fuzz/" + name, bytes) &&
               Save(root + "/texture_create_fuzz/" + name, bytes);
    };
    for (const char* dir : {"/dds_fuzz/", "/image_fuzz/", "/texture_create_fuzz/"}) {
        ok &= Save(root + dir + "a8r8g8b8.dds", dds32);
        ok &= Save(root + dir + "r5g6b5.dds", dds16);
        ok &= Save(root + dir + "dxt1.dds", ddsDxt1);
        ok &= Save(root + dir + "dxt5.dds", ddsDxt5);
    }
    ok &= saveImage("small.bmp", WriteBmp24(2, 2, px));
    ok &= saveImage("small.png", WritePng32(2, 2, px));
    ok &= saveImage("small.tga", WriteTga32(2, 2, px));
    // The layouts other tools write: palette with alpha entries, 16-bit grey, interlaced,
    // and JPEG baseline, progressive, grey and CMYK.
    ok &= saveImage(
        "palette.png",
        WritePngLayout(2, 2,
                       {PNG_LAYOUT_PALETTE, 4, false, {0, 1, 2, 1}, {0xFF0000, 0x00FF00, 0x0000FF}, {0x80}}));
    ok &= saveImage("grey16.png",
                    WritePngLayout(2, 2, {PNG_LAYOUT_GREY, 16, false, {0, 0x1234, 0xFFFF, 0x8000}}));
    ok &= saveImage("interlaced.png",
                    WritePngLayout(3, 3, {PNG_LAYOUT_RGBA, 8, true, std::vector<uint16_t>(36, 0x7F)}));
    std::vector<uint32_t> gradient;
    for (uint32_t i = 0; i < 64; i++)
        gradient.push_back(0xFF000000u | i * 4 << 16 | (255 - i * 4) << 8 | 0x40);
    ok &= saveImage("baseline.jpg", WriteJpeg(8, 8, gradient, JPEG_COLOR, false));
    ok &= saveImage("progressive.jpg", WriteJpeg(8, 8, gradient, JPEG_COLOR, true));
    ok &= saveImage("grey.jpg", WriteJpeg(8, 8, gradient, JPEG_GREY, true));
    ok &= saveImage("cmyk.jpg", WriteJpeg(8, 8, gradient, JPEG_CMYK, false));
    // A 7 x 7 header, then a text chunk whose length says 2 GB in a file of 41 bytes.
    ImageBytes longText = WritePng32(7, 7, std::vector<uint32_t>(49, 0xFF336699));
    longText.resize(33);
    const uint8_t chunk[8] = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't'};
    longText.insert(longText.end(), chunk, chunk + 8);
    ok &= saveImage("long_text_chunk.png", longText);
    return ok ? 0 : 1;
}
