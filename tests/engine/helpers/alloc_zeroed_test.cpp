/*
 * Checks that a request for zero bytes gives null, and that blocks from one byte to 1 MiB are zero
 * throughout and can be released with std::free.
 */
#include "engine/helpers/alloc_zeroed.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {
TEST(AllocZeroedTest, ZeroSizeGivesNullAndBlocksAreZero) {
    EXPECT_EQ(AllocZeroed(0), nullptr);
    for (uint32_t size : {1u, 7u, 4096u, 1u << 20}) {
        unsigned char* p = static_cast<unsigned char*>(AllocZeroed(size));
        ASSERT_NE(p, nullptr);
        for (uint32_t i = 0; i < size; ++i)
            ASSERT_EQ(p[i], 0) << size << " at " << i;
        std::free(p);
    }
}
} // namespace
