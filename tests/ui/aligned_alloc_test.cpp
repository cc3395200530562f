/*
 * Checks that AllocAligned gives aligned, zeroed blocks and turns down requests it cannot meet.
 */
#include "ui/aligned_alloc.h"

#include <gtest/gtest.h>

namespace {
TEST(AlignedAlloc, BlocksAreAlignedAndZeroFilledForEverySize) {
    // Size 0 must give a block too, not null.
    for (size_t size : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(4096)}) {
        SCOPED_TRACE(size);
        // Dirty the heap first so a block that is not cleared shows.
        void* dirty = malloc(size + 64);
        memset(dirty, 0xA5, size + 64);
        free(dirty);
        auto* p = static_cast<unsigned char*>(AllocAligned(size, 16));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        for (size_t i = 0; i < size; i++)
            ASSERT_EQ(p[i], 0) << "byte " << i;
        FreeAligned(p);
    }
    FreeAligned(nullptr);
}

TEST(AlignedAlloc, RefusesImpossibleRequests) {
    // 3 is not a power of two.
    EXPECT_EQ(AllocAligned(16, 3), nullptr);
    // Adding the alignment would wrap: SIZE_MAX - 8 + 16 is 7.
    EXPECT_EQ(AllocAligned(SIZE_MAX - 8, 16), nullptr);
}
} // namespace
