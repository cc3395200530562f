/*
 * Checks conversion between code page 936 and UTF-8, and the byte-level rules for lead bytes and
 * single characters. The string converters return 1 for clean input and 0 when something had to be
 * replaced, but fill the output either way.
 */
#include "platform/sys/text.h"

#include <gtest/gtest.h>

namespace {
TEST(TextTest, Cp936AndUtf8RoundTrip) {
    struct Row {
        const char* cp936;
        const char* utf8;
    };
    // The first row is 12 bytes, two for each of six characters, and becomes 18 in UTF-8. ASCII is
    // the same in both.
    const Row rows[] = {
        {"\xD3\xCE\xCF\xB7\xC6\xF4\xB6\xAF\xCA\xA7\xB0\xDC", "游戏启动失败"},
        {"\xB4\xED\xCE\xF3", "错误"},
        {"Ver1.70+", "Ver1.70+"},
        {"", ""},
    };
    for (const Row& r : rows) {
        std::string utf8, back;
        EXPECT_EQ(TextCp936ToUtf8(r.cp936, utf8), 1);
        EXPECT_EQ(utf8, r.utf8);
        EXPECT_EQ(TextUtf8ToCp936(utf8, back), 1);
        EXPECT_EQ(back, r.cp936);
    }
}

TEST(TextTest, CutAndInvalidInputIsReplacedNotOverrun) {
    std::string out;
    EXPECT_EQ(TextCp936ToUtf8(std::string("AB\xD3"), out), 0); // a lone lead byte at the end
    EXPECT_EQ(out, "AB?");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(TextUtf8ToCp936(std::string("a\xFF"
                                          "b"),
                              out),
              0);
    EXPECT_EQ(out, "a?b");
}

TEST(TextTest, LeadBytesAndCharacterDecoding) {
    EXPECT_FALSE(TextIsLeadByte(0x80));
    EXPECT_TRUE(TextIsLeadByte(0x81));
    EXPECT_TRUE(TextIsLeadByte(0xFE));
    EXPECT_FALSE(TextIsLeadByte(0xFF));
    EXPECT_FALSE(TextIsLeadByte('A'));
    struct Row {
        const char* s;
        size_t available;
        uint32_t code;
        int length;
    };
    // Bad input gives 0xFFFD with length 1, so a caller can step on by one byte. In "\xD3\x00" the
    // zero is no valid second byte and is left for the next call; available is explicit because
    // strlen would stop there.
    const Row rows[] = {
        {"A", 1, 'A', 1},           {"\xD3\xCE", 2, 0x6E38, 2}, // 游
        {"\xD3", 1, 0xFFFD, 1},                                 // cut
        {"\xD3\x00", 2, 0xFFFD, 1}, {"\x80", 1, 0xFFFD, 1},
    };
    for (const Row& r : rows) {
        // Starts at a value no row expects, so a length left unwritten is noticed.
        int len = -1;
        EXPECT_EQ(TextDecodeChar(r.s, r.available, &len), r.code);
        EXPECT_EQ(len, r.length);
    }
}
} // namespace
