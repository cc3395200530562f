/*
 * Checks that a copied string has a buffer of its own, and that clearing one leaves a null pointer
 * and length 0, which Text() still reads as an empty string.
 */
#include "ui/kld_string.h"

#include <gtest/gtest.h>

namespace {
TEST(KldString, CopySetAndClear) {
    tag_KLDSTRING a;
    EXPECT_EQ(a.text, nullptr);
    EXPECT_EQ(a.length, 0u);
    ASSERT_EQ(a.Set("Texture01"), 1);
    EXPECT_STREQ(a.text, "Texture01");
    EXPECT_EQ(a.length, 9u);

    tag_KLDSTRING b;
    ASSERT_EQ(b.Copy(a), 1);
    EXPECT_STREQ(b.text, "Texture01");
    EXPECT_NE(b.text, a.text);

    // A source without text copies its length only.
    tag_KLDSTRING empty;
    empty.length = 5;
    ASSERT_EQ(b.Copy(empty), 1);
    // The text that b held before is dropped, not kept.
    EXPECT_EQ(b.text, nullptr);
    EXPECT_EQ(b.length, 5u);

    EXPECT_EQ(a.Clear(), 1);
    EXPECT_EQ(a.text, nullptr);
    EXPECT_EQ(a.length, 0u);
    EXPECT_STREQ(a.Text(), "");
}
} // namespace
