/*
 * Builds layered picture documents in memory with a writer, loads them with the reader and checks
 * the headers, resources, layer pixels and exported files. A load walks the sections in file
 * order, each found by the length of the one before, so a length misread early shows up as wrong
 * data later. Many tests put something after the odd case for that reason. A load answers 1 or 0,
 * and what was read before a failure stays in the reader. The export tests compare the written
 * bitmap and surface files byte by byte.
 */
#include "ui/psd_reader.h"
#include "platform/formats/byte_order.h"

#include "tests/support/temp_folder.h"
#include "tools/writers/psd_writer.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Be32(uint32_t v) {
    Bytes out;
    AppendBe32(&out, v);
    return out;
}
// Joins byte runs in order, so an expected file layout can be written down field by field.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

uint32_t Load(CPSDReader& reader, const Bytes& bytes) {
    return reader.LoadBytes(bytes.data(), bytes.size());
}

TEST(PackBits, HeaderRows) {
    // A header of 0x7F followed by the 128 bytes 0 to 127, so the last byte copied must be 127.
    Bytes literal128 = {0x7F};
    for (int i = 0; i < 128; i++)
        literal128.push_back(uint8_t(i));
    // A header n up to 0x7F copies the next n + 1 bytes; one above 0x80 repeats the next byte 257
    // - n times, so 0xFF gives 2 and 0x81 gives 128. In the 0x80 row that byte is skipped alone,
    // and the 0x00 after it copies the single 5. Output stops at whichever runs out first, source
    // or limit.
    struct Row {
        const char* name;
        Bytes source;
        uint32_t limit;
        uint32_t written;
        uint8_t last;
    } rows[] = {
        {"0xFF repeats the next byte twice", {0xFF, 7}, 64, 2, 7},
        {"0x81 repeats it 128 times", {0x81, 9}, 200, 128, 9},
        {"0x80 is nothing", {0x80, 0x00, 5}, 64, 1, 5},
        {"0x7F copies 128 bytes", literal128, 200, 128, 127},
        {"never past the output", {0x81, 9}, 10, 10, 9},
        {"a literal cut by the source", {0x05, 1, 2}, 64, 2, 2},
        {"a repeat without its byte", {0x01, 4, 4, 0xFE}, 64, 2, 4},
    };
    for (const Row& row : rows) {
        // Eight bytes beyond the limit keep a marker, so a write past the end shows.
        Bytes out(row.limit + 8, 0xEE);
        EXPECT_EQ(DecodePackBits(row.source.data(), uint32_t(row.source.size()), out.data(), row.limit),
                  row.written)
            << row.name;
        // Each row writes at least one byte, which this index relies on.
        EXPECT_EQ(out[row.written - 1], row.last) << row.name;
        EXPECT_EQ(out[row.limit], 0xEE) << row.name;
    }
}

TEST(PsdReader, MinimalDocumentSizes) {
    PsdDocSpec doc;
    doc.layers.push_back(FlatPsdLayer("a", 0, 0, 2, 1, {0, 1, 2, -1}));
    doc.layers[0].channels[0].plane = {0, 0};
    Bytes bytes = WritePsd(doc);
    const size_t at = PsdLayerSectionOffset(doc);
    // 26 header bytes, then the 4-byte lengths of two empty sections: colour-mode data and
    // resources.
    EXPECT_EQ(at, 26u + 4 + 4);
    // The inner 88 is 2 for the layer count, 70 for the layer's record and 4 channels of 2
    // compression bytes and 2 samples. The outer 108 adds the inner length field (4), an empty
    // mask section (4) and the additional block (12).
    EXPECT_EQ(Bytes(bytes.begin() + long(at), bytes.begin() + long(at) + 8), Concat({Be32(108), Be32(88)}));
    CPSDReader reader;
    ASSERT_EQ(Load(reader, bytes), 1u);
    EXPECT_EQ(reader.header.width, 16u);
    EXPECT_EQ(reader.bytesPerSample, 1u);
    ASSERT_EQ(reader.LayerCount(), 1u);
    EXPECT_STREQ(reader.Layer(0)->name.text, "a");
    // 2 by 1 pixels at 4 bytes each.
    EXPECT_EQ(reader.Layer(0)->pixelSize, 8u);
}

// Resource blocks follow one another without an index. A wrong pad byte in one moves the start of
// the next, so the values of the later blocks also test the padding of the earlier ones.
TEST(PsdReader, ResourcesWithOddAndEvenNamesAndSizes) {
    PsdDocSpec doc;
    Bytes resolution = Concat({{0, 72}, {0, 0, 0, 0}, {0, 1}, {0, 96}, {0, 0, 0, 0}, {0, 1}});
    Bytes display(28, 0); // two channels' worth
    display[3] = 5; // the first colour component
    // Six 32-bit fields and two 16-bit ones, 28 bytes in all, then four bytes of picture data.
    Bytes thumbnail = Concat({Be32(1), Be32(1), Be32(1), Be32(4), Be32(4), Be32(4), {0, 24, 0, 1}, {1, 2, 3, 4}});
    doc.resources = {
        {1005, "abc", resolution},          // odd name: no pad byte
        {4000, "", {1, 2, 3}},              // even name: a pad byte; odd size: one more
        {1037, "ab", Be32(30)},             // even name
        {1007, "", display},                // longer than its handler reads
        {1033, "t", thumbnail},             // groups of three stored reversed
        {1034, "", {0, 1}},                 //
        {1046, "", {0, 12}},                //
        {1047, "", {0, 3}},                 //
        {1000, "", {0, 3, 0, 16, 0, 16, 0, 8, 0, 3}},
    };
    CPSDReader reader;
    ASSERT_EQ(Load(reader, WritePsd(doc)), 1u);
    EXPECT_EQ(reader.resolution.present, 1u);
    EXPECT_EQ(reader.resolution.horizontal, 72u);
    EXPECT_EQ(reader.resolution.vertical, 96u);
    EXPECT_EQ(reader.globalAngle, 30u);
    EXPECT_EQ(reader.displayInfo.present, 1u);
    EXPECT_EQ(reader.displayInfo.components[0], 5u);
    ASSERT_EQ(reader.thumbnail.present, 1u);
    ASSERT_EQ(reader.thumbnail.dataSize, 4u);
    // The first three bytes are one group and are reversed; the fourth does not fill a group and
    // stays as it is.
    EXPECT_EQ(Bytes(reader.thumbnail.data, reader.thumbnail.data + 4), (Bytes{3, 2, 1, 4}));
    EXPECT_EQ(reader.rightsFlag, 1u);
    EXPECT_EQ(reader.indexedColourCount, 12u);
    EXPECT_EQ(reader.transparencyIndex, 3u);
    EXPECT_EQ(reader.headerCopy.present, 1u);
    EXPECT_EQ(reader.headerCopy.columns, 16u);
}

TEST(PsdReader, LayersDecodeToBlueGreenRedAlpha) {
    PsdDocSpec doc;
    // Left 2, top 3, right 12 and bottom 23 make 10 by 20 pixels: 200 pixels, 800 bytes.
    PsdLayerSpec big = FlatPsdLayer("big", 2, 3, 12, 23, {-1, 0, 1, 2});
    // Each sample depends on both its channel and its position, so a swapped channel or a shifted
    // row cannot match by chance.
    for (PsdChannelSpec& ch : big.channels)
        for (size_t i = 0; i < ch.plane.size(); i++)
            ch.plane[i] = uint8_t(ch.id * 40 + 100 + int(i % 7));
    big.channels[1].compression = 1; // red as PackBits
    big.opacity = 128;
    big.name = "fifth"; // five bytes: padded to eight with its length byte
    // An extra block after the name. The reader has to move past it by its length to find the next
    // layer.
    big.tagged = Concat({Be32(0x3842494D), Be32(0x6C756E69), Be32(4), {0, 0, 0, 0}});
    doc.layers.push_back(big);
    doc.layers.push_back(FlatPsdLayer("rgb", 0, 0, 3, 2, {0, 1, 2}));
    doc.layers.push_back(FlatPsdLayer("", 0, 0, 0, 0, {}));
    // The count is stored negative; the reader has to use its magnitude and still find three
    // layers.
    doc.negativeLayerCount = true;
    CPSDReader reader;
    ASSERT_EQ(Load(reader, WritePsd(doc)), 1u);
    ASSERT_EQ(reader.LayerCount(), 3u);
    const tag_PSD_LAYER_INFO* l = reader.Layer(0);
    EXPECT_STREQ(l->name.text, "fifth");
    EXPECT_EQ(l->left, 2);
    EXPECT_EQ(l->bottom, 23);
    ASSERT_EQ(l->pixelSize, 800u);
    for (uint32_t i = 0; i < 200; i++) {
        const uint8_t* px = l->pixels + i * 4;
        ASSERT_EQ(px[0], uint8_t(2 * 40 + 100 + int(i % 7))) << i;  // blue
        ASSERT_EQ(px[1], uint8_t(1 * 40 + 100 + int(i % 7))) << i;  // green
        ASSERT_EQ(px[2], uint8_t(0 * 40 + 100 + int(i % 7))) << i;  // red
        // Opacity scales alpha in whole numbers: for the first pixel 60 * 128 / 255 = 30. The
        // colour bytes above are not scaled.
        const uint8_t alpha = uint8_t(-40 + 100 + int(i % 7));
        ASSERT_EQ(px[3], uint8_t(alpha * 128 / 255)) << i;
    }
    // Without a transparency channel a pixel is 3 bytes: 3 * 2 * 3 = 18.
    EXPECT_EQ(reader.Layer(1)->pixelSize, 18u);
    EXPECT_EQ(reader.Layer(2)->pixelSize, 0u);
}

TEST(PsdReader, CanvasOutputPlacesTheLayer) {
    PsdDocSpec doc;
    doc.width = 4;
    doc.height = 3;
    // On the 4 by 3 canvas this layer covers row 1, columns 1 and 2.
    doc.layers.push_back(FlatPsdLayer("a", 1, 1, 3, 2, {0, 1, 2, -1}, 0x40));
    // A layer with channels that have no byte in its pixels (red and transparency of a
    // two-channel layer) leaves those pixels as they start.
    doc.layers.push_back(FlatPsdLayer("b", 0, 0, 1, 1, {0, -1}, 0x40));
    CPSDReader reader;
    // Has to be set before loading, because the layers are placed while they are decoded. With 0
    // each picture has the size of the canvas, not of its layer.
    reader.layerSizedOutput = 0;
    ASSERT_EQ(Load(reader, WritePsd(doc)), 1u);
    const tag_PSD_LAYER_INFO* l = reader.Layer(0);
    ASSERT_EQ(l->pixelSize, 4u * 3 * 4);
    for (uint32_t y = 0; y < 3; y++)
        for (uint32_t x = 0; x < 4; x++) {
            const bool inside = y == 1 && (x == 1 || x == 2);
            for (uint32_t b = 0; b < 4; b++)
                EXPECT_EQ(l->pixels[(y * 4 + x) * 4 + b], inside ? 0x40 : 0) << x << "," << y << " byte " << b;
        }
    const tag_PSD_LAYER_INFO* two = reader.Layer(1);
    // The pixel size still follows the layer's own channel count, here two, even though the
    // picture is canvas-sized.
    ASSERT_EQ(two->pixelSize, 4u * 3 * 2);
    // The byte no channel writes is 0xFF here, where the four-channel picture above has 0 outside
    // its layer.
    EXPECT_EQ(two->pixels[0], 0xFF);
}

TEST(PsdReader, ChannelsLongerThanTheirLayerAndUnknownCompressions) {
    PsdDocSpec doc;
    PsdLayerSpec l = FlatPsdLayer("masked", 0, 0, 2, 2, {0, 1, 2, -2}, 9);
    // The layer has 4 pixels but this channel stores 64 samples. The reader must move on by the
    // channel's stored length, not by the layer's rectangle.
    l.channels[3].plane = Bytes(64, 0x77); // a mask of its own, larger rectangle
    l.channels[1].compression = 2;         // zip: passed over whole
    l.channels[1].plane = Bytes(10, 0x55);
    doc.layers.push_back(l);
    // Follows the odd channels so that a reader that lost its place would get this layer wrong.
    doc.layers.push_back(FlatPsdLayer("after", 0, 0, 1, 1, {0}, 3));
    CPSDReader reader;
    ASSERT_EQ(Load(reader, WritePsd(doc)), 1u);
    ASSERT_EQ(reader.LayerCount(), 2u);
    EXPECT_EQ(reader.Layer(0)->pixels[2], 9); // red
    // With one channel a pixel is one byte, and red belongs in the third. The sample 3 has nowhere
    // to go and the byte keeps its starting value.
    EXPECT_EQ(reader.Layer(1)->pixels[0], 0xFF);
    EXPECT_EQ(reader.Layer(1)->pixelSize, 1u);
}

TEST(PsdReader, DamagedDocumentsFailCleanly) {
    // Builds a new document each time, so each variant below differs from the good one in just one
    // respect.
    auto doc = [] {
        PsdDocSpec d;
        d.layers.push_back(FlatPsdLayer("a", 0, 0, 2, 2, {0, 1, 2, -1}));
        return d;
    };
    // Works on its own copy of the bytes, so the good document can serve row after row.
    auto edit = [](Bytes b, size_t at, Bytes with) {
        for (size_t i = 0; i < with.size(); i++)
            b[at + i] = with[i];
        return b;
    };
    const Bytes good = WritePsd(doc());
    const size_t section = PsdLayerSectionOffset(doc());
    PsdDocSpec badBlend = doc();
    badBlend.layers[0].blendSignature = 0x3842494E;
    PsdDocSpec badMerge = doc();
    badMerge.mergedCompression = 2;
    PsdDocSpec negative = doc();
    // The right edge is 2, so the width would come out as -3.
    negative.layers[0].left = 5;
    PsdDocSpec wide = doc();
    wide.layers[0].right = 40000;
    PsdDocSpec longChannel = doc();
    longChannel.layers[0].channels[0].lengthOverride = 1 << 30;
    PsdDocSpec noInfo = doc();
    noInfo.additionalInfo = false;
    PsdDocSpec large = doc();
    large.additionalSignature = 0x38423634;
    PsdDocSpec otherInfo = doc();
    otherInfo.additionalSignature = 0x41424344;
    PsdDocSpec resources = doc();
    resources.resources = {{1005, "", Bytes(16, 0)}};
    Bytes overrun = WritePsd(resources);
    // Offset 33 is the lowest byte of the big-endian resource length, which starts at 26 + 4. The
    // block itself is unchanged, so it now reaches 2 bytes beyond its section.
    overrun[26 + 4 + 3] -= 2; // the resource section ends inside the block
    struct Row {
        const char* name;
        Bytes bytes;
        uint32_t loads;
    } rows[] = {
        {"good", good, 1},
        {"signature", edit(good, 0, {'8', 'B', 'P', 'X'}), 0},
        {"version 2", edit(good, 4, {0, 2}), 0},
        {"a reserved byte", edit(good, 9, {1}), 0},
        {"colour-mode data past the end", edit(good, 26, {0x7F, 0, 0, 0}), 0},
        {"resources past the end", edit(good, 30, {0x7F, 0, 0, 0}), 0},
        {"resources that do not end with their section", overrun, 0},
        {"layer section length 0", edit(good, section, {0, 0, 0, 0}), 0},
        {"layer section past the end", edit(good, section, {0x7F, 0, 0, 0}), 0},
        {"blend signature", WritePsd(badBlend), 0},
        {"merged compression 2", WritePsd(badMerge), 0},
        {"right before left", WritePsd(negative), 0},
        {"wider than a document can be", WritePsd(wide), 0},
        {"a channel past the end", WritePsd(longChannel), 0},
        {"no additional block", WritePsd(noInfo), 1},
        {"a large additional block", WritePsd(large), 1},
        {"something else after the mask", WritePsd(otherInfo), 0},
        {"canvas too large", edit(good, 14, {0, 0, 0x80, 0}), 0},
        {"empty", {}, 0},
    };
    // The last row passes an empty vector, whose data pointer may be null; the size of 0 has to be
    // enough to refuse it.
    for (const Row& row : rows) {
        CPSDReader reader;
        EXPECT_EQ(Load(reader, row.bytes), row.loads) << row.name;
    }
    // Every cut of a good document fails without reading past its bytes.
    for (size_t n = 0; n < good.size(); n++) {
        Bytes cut(good.begin(), good.begin() + long(n));
        CPSDReader reader;
        EXPECT_EQ(reader.LoadBytes(cut.data(), cut.size()), 0u) << n;
    }
    // What was read before a failure stays.
    CPSDReader partial;
    // The merged image comes after the layers, so its bad compression is met when the layer is
    // already stored. A caller therefore has to go by the answer and not by whether layers are
    // present.
    ASSERT_EQ(Load(partial, WritePsd(badMerge)), 0u);
    EXPECT_EQ(partial.LayerCount(), 1u);
}

TEST(PsdReader, PicturesLargerThanTheLimitAreRefused) {
    PsdDocSpec doc;
    doc.layers.push_back(FlatPsdLayer("a", 0, 0, 64, 64, {0, 1, 2, -1}));
    const Bytes bytes = WritePsd(doc);
    // The layer needs 64 * 64 * 4 = 16384 bytes, one more than allowed here.
    PsdSetMaxPictureBytes(64 * 64 * 4 - 1);
    CPSDReader small;
    EXPECT_EQ(Load(small, bytes), 0u);
    // The limit belongs to no single reader, so it must be put back or later tests would load
    // under it. 0 restores the normal one.
    PsdSetMaxPictureBytes(0);
    CPSDReader normal;
    EXPECT_EQ(Load(normal, bytes), 1u);
}

TEST(PsdReader, LoadFileAndCopies) {
    TempFolder folder;
    PsdDocSpec doc;
    doc.layers.push_back(FlatPsdLayer("a", 0, 0, 2, 2, {0, 1, 2}));
    const Bytes bytes = WritePsd(doc);
    const std::string path = folder.File("doc.psd");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    CPSDReader reader;
    EXPECT_EQ(reader.LoadFile(folder.File("missing.psd").c_str()), 0u);
    CPSDReader loaded;
    ASSERT_EQ(loaded.LoadFile(path.c_str()), 1u);
    EXPECT_STREQ(loaded.path.text, path.c_str());
    auto* copy = static_cast<CPSDReader*>(loaded.Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->LayerCount(), 1u);
    EXPECT_NE(copy->Layer(0), loaded.Layer(0));
    // The layer records and their pixels are both copied, so either reader can be destroyed first.
    EXPECT_NE(copy->Layer(0)->pixels, loaded.Layer(0)->pixels);
    // 12 bytes are the whole picture: 2 by 2 pixels of three channels.
    EXPECT_EQ(memcmp(copy->Layer(0)->pixels, loaded.Layer(0)->pixels, 12), 0);
    EXPECT_STREQ(copy->GetClassName(), "CPSDReader");
    EXPECT_EQ(copy->GetClassSize(), 264u);
    DestroyObject(copy);
}

// A file that cannot be opened gives no bytes, so the size check in the test reports it.
Bytes FileBytes(const std::string& path) {
    Bytes out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    // An int, because a byte of 0xFF has to stay distinct from the end-of-file value.
    int c;
    while ((c = fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    fclose(f);
    return out;
}

Bytes Le32(uint32_t v) {
    Bytes out;
    AppendLe32(&out, v);
    return out;
}

TEST(LayerExport, BitmapAndSurfaceFilesByteForByte) {
    TempFolder folder;
    CPSDReader reader;
    // Nothing is loaded here, so the depth the export needs is set by hand.
    reader.header.depth = 8;
    reader.exportFolder.Set(folder.Path().c_str());
    Bytes pixels(3 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8_t(i + 1);
    ASSERT_EQ(reader.ExportBmp("sky", pixels.data(), 3, 2, 4), 1u);
    Bytes bmp = FileBytes(folder.File("sky.bmp"));
    // 54 header bytes and two rows of 12.
    ASSERT_EQ(bmp.size(), 78u);
    // Without a resolution in the document, the density is 3780 pixels per metre both ways, about
    // 96 to the inch.
    const Bytes header = Concat({{'B', 'M'}, Le32(78), Le32(0), Le32(54), Le32(40), Le32(3), Le32(2), {1, 0, 32, 0},
                                 Le32(0), Le32(24), Le32(3780), Le32(3780), Le32(0), Le32(0)});
    EXPECT_EQ(Bytes(bmp.begin(), bmp.begin() + 54), header);
    // Rows bottom first.
    EXPECT_EQ(bmp[54], 13);
    // The pixels hold 1 to 24. The file begins with the bottom row, whose first byte is 13, and
    // the top row follows 12 bytes later.
    EXPECT_EQ(bmp[66], 1);
    ASSERT_EQ(reader.images.count, 1u);
    EXPECT_STREQ(reader.images.items[0]->name.text, "sky.bmp");
    EXPECT_EQ(reader.images.items[0]->size, 78u);

    // Three channels: rows padded to 12 with zeros; the resolution sets the density.
    reader.resolution.present = 1;
    reader.resolution.horizontal = 72;
    reader.resolution.vertical = 300;
    // The name already ends in .bmp and does not get the extension twice.
    ASSERT_EQ(reader.ExportBmp("rgb.bmp", pixels.data(), 3, 2, 3), 1u);
    Bytes rgb = FileBytes(folder.File("rgb.bmp"));
    ASSERT_EQ(rgb.size(), 78u);
    // Dots per inch become pixels per metre, cut to a whole number: 72 / 0.0254 = 2834.6 gives
    // 2834, and 300 gives 11811.
    EXPECT_EQ(Bytes(rgb.begin() + 38, rgb.begin() + 46), Concat({Le32(2834), Le32(11811)}));
    // Three pixels take 9 bytes; the remaining 3 fill the row to a multiple of four.
    EXPECT_EQ(Bytes(rgb.begin() + 54 + 9, rgb.begin() + 54 + 12), (Bytes{0, 0, 0}));
    EXPECT_EQ(rgb[28], 24);

    ASSERT_EQ(reader.ExportDds("sky", pixels.data(), 3, 2, 4), 1u);
    Bytes dds = FileBytes(folder.File("sky.dds"));
    // The 128 are a 4-byte mark and a header of 124; rows of 12 bytes follow without padding.
    ASSERT_EQ(dds.size(), 128u + 24);
    Bytes expected = Concat({{'D', 'D', 'S', ' '}, Le32(124), Le32(0x1007), Le32(2), Le32(3), Le32(12), Le32(0),
                             Le32(0)});
    for (int i = 0; i < 11; i++)
        expected = Concat({expected, Le32(0)});
    expected = Concat({expected, Le32(32), Le32(65), Le32(0), Le32(32), Le32(0xFF0000), Le32(0xFF00), Le32(0xFF),
                       Le32(0xFF000000), Le32(0x1000), Le32(0), Le32(0), Le32(0), Le32(0)});
    EXPECT_EQ(Bytes(dds.begin(), dds.begin() + 128), expected);
    EXPECT_EQ(dds[128], 1); // rows top first
    EXPECT_STREQ(reader.images.items[2]->name.text, "sky.dds");

    // An empty picture writes nothing.
    EXPECT_EQ(reader.ExportDds("none", pixels.data(), 0, 2, 4), 1u);
    EXPECT_EQ(reader.images.count, 3u);
}

TEST(LayerExport, NamesNeverLeaveTheExportFolder) {
    TempFolder folder;
    const std::string inside = folder.File("out/");
    std::filesystem::create_directories(inside);
    CPSDReader reader;
    reader.exportFolder.Set(inside.c_str());
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // Slashes, backslashes and colons each become an underscore while dots stay, so a name cannot
    // name another folder. The last row shows that code page names are converted to UTF-8, and
    // that the 0x5C after a complete two-byte character is treated as a backslash of its own.
    struct Row {
        const char* name;
        const char* file;
    } rows[] = {
        {"..\\..\\escape", ".._.._escape.bmp"},
        {"../up", ".._up.bmp"},
        {"/etc/passwd", "_etc_passwd.bmp"},
        {"C:\\Windows\\x", "C__Windows_x.bmp"},
        {"..", "...bmp"},
        {"", ".bmp"},
        {"\xD6\xD0\x5C", "\xE4\xB8\xAD_.bmp"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(reader.ExportBmp(row.name, pixel, 1, 1, 4), 1u) << row.name;
        EXPECT_TRUE(std::filesystem::exists(inside + row.file)) << row.name;
    }
    // Counts everything beside the export folder; one stray file would make it 1.
    size_t outside = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        if (e.path().filename() != "out") outside++;
    EXPECT_EQ(outside, 0u);
    // A folder that does not exist takes no file and keeps no image.
    reader.exportFolder.Set(folder.File("missing/").c_str());
    const uint32_t before = reader.images.count;
    EXPECT_EQ(reader.ExportBmp("a", pixel, 1, 1, 4), 0u);
    // The image is listed only if its file could be written.
    EXPECT_EQ(reader.images.count, before);
}

TEST(LayerExport, ExportOptionsWriteLayersAndTheMergedImage) {
    TempFolder folder;
    PsdDocSpec doc;
    doc.width = 2;
    doc.height = 1;
    doc.layers.push_back(FlatPsdLayer("hills", 0, 0, 2, 1, {0, 1, 2, -1}));
    // Stored plane by plane: red 10 and 11, green 20 and 21, blue 30 and 31.
    doc.merged = {10, 11, 20, 21, 30, 31}; // raw red, green, blue planes
    const std::string path = folder.File("art.psd");
    const Bytes bytes = WritePsd(doc);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    CPSDReader reader;
    // The flags and the folder must be set before loading, because the files are written during
    // the load.
    reader.exportBmp = reader.exportDds = 1;
    reader.exportFolder.Set(folder.Path().c_str());
    ASSERT_EQ(reader.LoadFile(path.c_str()), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder.File("hills.bmp")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("hills.dds")));
    // The merged image takes its name from the document, art.psd, where a layer's file takes the
    // layer's name.
    Bytes merged = FileBytes(folder.File("art.bmp"));
    // One row of two 3-byte pixels, 6 bytes, padded to 8.
    ASSERT_EQ(merged.size(), 54u + 8);
    // The raw merged image comes out red, green, blue.
    EXPECT_EQ(Bytes(merged.begin() + 54, merged.begin() + 60), (Bytes{10, 20, 30, 11, 21, 31}));
    // A .bmp and a .dds each for the layer and for the merged image.
    EXPECT_EQ(reader.images.count, 4u);
}
} // namespace
