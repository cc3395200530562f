// Packs for tests, written through the pack writer, and helpers to damage them on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestPackEntry {
    std::string name;
    std::string data;
};

std::string MakePackImage(const std::vector<TestPackEntry>& entries);
bool WriteTestPack(const std::string& path, const std::vector<TestPackEntry>& entries);

// Byte positions of directory record i's fields in a pack image.
inline size_t PackNameAt(size_t i) {
    return 4 + i * 268;
}
inline size_t PackSizeAt(size_t i) {
    return 4 + i * 268 + 260;
}
inline size_t PackOffsetAt(size_t i) {
    return 4 + i * 268 + 264;
}
void PutU32At(std::string* image, size_t at, uint32_t value);
void PutU16At(std::string* image, size_t at, uint16_t value);
