#include "engine/sound/mem_file.h"

#include <gtest/gtest.h>

namespace {
TEST(MemFile, ReadsWholeElementsAndSeeksWithinTheBytes) {
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CMemFile* f = MemFileOpen(bytes, 10);
    ASSERT_NE(f, nullptr);
    uint8_t out[16] = {};
    const struct {
        int64_t seek;
        int whence;
        uint32_t size, count;
        int64_t read, positionAfter;
    } rows[] = {
        {0, 0, 4, 2, 2, 8},            // two whole elements
        {0, 0, 4, 3, 2, 10},           // ten bytes: two whole elements of four
        {-3, 2, 1, 10, 3, 10},         // from the end
        {5, 1, 1, 1, 0, 10},           // clamped to the end: nothing left
        {-20, 1, 1, 1, 1, 1},          // clamped to the start
        {2, 0, 0x80000000u, 4, 0, 10}, // the product does not wrap to a small number
    };
    for (const auto& r : rows) {
        ASSERT_EQ(MemFileSeek(f, r.seek, r.whence), 0);
        EXPECT_EQ(MemFileRead(out, r.size, r.count, f), r.read) << r.seek;
        EXPECT_EQ(MemFileTell(f), r.positionAfter) << r.seek;
    }
    MemFileSeek(f, 7, 0);
    MemFileRead(out, 1, 3, f);
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(MemFileRead(nullptr, 1, 1, f), -1);
    EXPECT_EQ(MemFileRead(out, 1, 1, nullptr), -1);
    EXPECT_EQ(MemFileSeek(nullptr, 0, 0), -1);
    EXPECT_EQ(MemFileTell(nullptr), -1);
    EXPECT_EQ(MemFileClose(f), 0);
    EXPECT_EQ(MemFileClose(nullptr), -1);
    EXPECT_EQ(MemFileOpenFile("/no/such/file", "rb"), nullptr);
}
} // namespace
