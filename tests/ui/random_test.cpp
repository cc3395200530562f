#include "ui/random.h"

#include <gtest/gtest.h>

namespace {
TEST(Random, FirstValuesOfTheLibraryAndProgramWideGenerators) {
    const uint32_t first[3] = {3701687786u, 458299110u, 2500872618u};
    CRandom random;
    for (uint32_t expected : first)
        EXPECT_EQ(random.Next(), expected);
    // No other test in this program draws from the program-wide generator.
    for (uint32_t expected : first)
        EXPECT_EQ(NextGlobalRandom(), expected);
    // Owners may overwrite the seed words.
    CRandom seeded;
    seeded.x = seeded.y = seeded.z = seeded.w = 1;
    EXPECT_NE(seeded.Next(), first[0]);
}
} // namespace
