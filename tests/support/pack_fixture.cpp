/*
 * Builds pack images in memory from names and data strings, writes them to disk, and overwrites
 * single fields of an image at a byte position.
 */
#include "tests/support/pack_fixture.h"
#include "platform/formats/byte_order.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/pack_writer.h"

std::string MakePackImage(const std::vector<TestPackEntry>& entries) {
    std::vector<PackWriterEntry> list;
    for (const TestPackEntry& e : entries)
        list.push_back({e.name, std::vector<uint8_t>(e.data.begin(), e.data.end())});
    std::vector<uint8_t> image;
    // A failed build comes back as an empty string, which WriteTestPack takes as failure and
    // writes nothing.
    if (!BuildPackImage(list, &image)) return std::string();
    return std::string(image.begin(), image.end());
}

bool WriteTestPack(const std::string& path, const std::vector<TestPackEntry>& entries) {
    std::string image = MakePackImage(entries);
    return !image.empty() && WriteFileBytes(path, image);
}

void PutU32At(std::string* image, size_t at, uint32_t value) {
    // A field past the end grows the image with zero bytes: position 10 in a 12-byte image makes
    // it 14 long.
    if (image->size() < at + 4) image->resize(at + 4);
    PutLe32(&(*image)[at], value);
}

void PutU16At(std::string* image, size_t at, uint16_t value) {
    if (image->size() < at + 2) image->resize(at + 2);
    PutLe16(&(*image)[at], value);
}
