/*
 * Checks the writer and reader of short strings kept in a byte buffer as a length byte, the text
 * and a NUL, where the length counts the text and the NUL. Both functions take the buffer's size
 * and an offset, return the bytes used and advance the offset by that many; 0 means refusal and
 * leaves the offset alone. The tests first pin the exact bytes, then run texts through both
 * functions, and then cover long texts and input that must be refused.
 */
#include "net/net_string.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
TEST(NetStringTest, WritesLengthTextAndNul) {
    uint8_t buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    uint32_t offset = 0;
    // One length byte, three of text and the NUL make 5.
    EXPECT_EQ(WriteNetString(buffer, sizeof buffer, "abc", &offset), 5u);
    EXPECT_EQ(offset, 5u);
    // The sixth byte must still hold the 0xEE fill, which shows that nothing is written past the
    // NUL.
    const uint8_t want[] = {4, 'a', 'b', 'c', 0, 0xEE};
    EXPECT_EQ(std::memcmp(buffer, want, sizeof want), 0);

    // A second string follows at the advanced offset; the empty text takes two bytes.
    EXPECT_EQ(WriteNetString(buffer, sizeof buffer, "", &offset), 2u);
    EXPECT_EQ(offset, 7u);
    // The length of an empty text is 1, for its NUL, so a length of 0 never comes from the writer.
    EXPECT_EQ(buffer[5], 1);
    EXPECT_EQ(buffer[6], 0);
}

TEST(NetStringTest, ReadsWhatWasWritten) {
    const uint8_t bytes[] = {4, 'a', 'b', 'c', 0, 1, 0};
    char dest[8];
    uint32_t offset = 0;
    EXPECT_EQ(ReadNetString(dest, sizeof dest, bytes, sizeof bytes, &offset), 5u);
    EXPECT_EQ(offset, 5u);
    EXPECT_STREQ(dest, "abc");
    EXPECT_EQ(ReadNetString(dest, sizeof dest, bytes, sizeof bytes, &offset), 2u);
    EXPECT_EQ(offset, 7u);
    EXPECT_STREQ(dest, "");
}

TEST(NetStringTest, RoundTripsUpToTheLongestText) {
    for (uint32_t n : {0u, 1u, 40u, 125u, 126u}) {
        SCOPED_TRACE(n);
        std::string text(n, 'x');
        // The buffer has no spare byte: 126 characters need 128, with a length byte of 127, the
        // largest positive value of a signed byte.
        std::vector<uint8_t> buffer(n + 2);
        uint32_t w = 0, r = 0;
        ASSERT_EQ(WriteNetString(buffer.data(), uint32_t(buffer.size()), text.c_str(), &w), n + 2);
        char dest[127];
        ASSERT_EQ(ReadNetString(dest, sizeof dest, buffer.data(), uint32_t(buffer.size()), &r), n + 2);
        EXPECT_EQ(r, w);
        EXPECT_EQ(std::string(dest), text);
    }
}

// Longer texts are cut to 126 bytes, and a two-byte CP936 character is never split.
TEST(NetStringTest, LongTextsAreCutWholeCharacters) {
    // kept counts text bytes. With 125 plain bytes a two-byte character would end at byte 127, so
    // it is dropped whole; after 124 it ends at 126 and stays.
    struct Row {
        const char* name;
        std::string text;
        uint32_t kept;
    } rows[] = {
        {"plain", std::string(300, 'y'), 126},
        {"character across the limit", std::string(125, 'y') + "\xD6\xD0" + "zz", 125},
        {"character just inside", std::string(124, 'y') + "\xD6\xD0" + "zz", 126},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        uint8_t buffer[200];
        uint32_t offset = 0;
        ASSERT_EQ(WriteNetString(buffer, sizeof buffer, r.text.c_str(), &offset), r.kept + 2);
        EXPECT_EQ(buffer[0], r.kept + 1);
        EXPECT_EQ(std::memcmp(buffer + 1, r.text.data(), r.kept), 0);
        EXPECT_EQ(buffer[1 + r.kept], 0);
    }
}

TEST(NetStringTest, WriterRefusesWhatDoesNotFit) {
    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    struct Row {
        const char* text;
        uint32_t size, offset;
        uint32_t result;
    } rows[] = {
        {"abcdef", 8, 0, 8},                    // exactly fits
        {"abcdefg", 8, 0, 0},                   // one byte short
        {"abc", 8, 4, 0},                       // fits only from an earlier offset
        {"", 8, 6, 2},                          // the empty string at the very end
        {"", 8, 7, 0},           {"", 8, 9, 0}, // offset already past the end
        {"", 8, 0xFFFFFFFFu, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.text << " at " << r.offset);
        uint32_t offset = r.offset;
        EXPECT_EQ(WriteNetString(buffer, r.size, r.text, &offset), r.result);
        // A refusal returns 0, so the same sum also proves that the offset did not move. For the
        // offset 0xFFFFFFFF, adding the 2 bytes needed would wrap to 1 in 32 bits and seem to fit.
        EXPECT_EQ(offset, r.offset + r.result);
    }
    uint32_t offset = 0;
    EXPECT_EQ(WriteNetString(nullptr, 8, "a", &offset), 0u);
    EXPECT_EQ(WriteNetString(buffer, 8, nullptr, &offset), 0u);
    EXPECT_EQ(WriteNetString(buffer, 8, "a", nullptr), 0u);
}

// Received bytes are not trusted: each bad length byte leaves the offset and empties dest.
TEST(NetStringTest, ReaderRejectsBadStrings) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t destSize, offset;
        uint32_t result;
    } rows[] = {
        {"good", {3, 'h', 'i', 0}, 8, 0, 4},
        {"zero length", {0, 'h', 'i', 0}, 8, 0, 0},
        {"negative length", {0x80, 'h', 'i', 0}, 8, 0, 0},
        {"length 0xFF", {0xFF, 'h', 'i', 0}, 8, 0, 0},
        {"runs past the buffer", {5, 'h', 'i', 0}, 8, 0, 0},
        {"no NUL at the end", {3, 'h', 'i', '!'}, 8, 0, 0},
        {"longer than dest", {3, 'h', 'i', 0}, 2, 0, 0},
        {"fills dest exactly", {3, 'h', 'i', 0}, 3, 0, 4},
        {"offset at the end", {3, 'h', 'i', 0}, 8, 4, 0},
        {"offset beyond the end", {3, 'h', 'i', 0}, 8, 0xFFFFFFF0u, 0},
        {"empty buffer", {}, 8, 0, 0},
        {"NUL inside is kept", {3, 0, 'i', 0}, 8, 0, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        char dest[8];
        // The fill makes a terminator written on refusal visible, since dest[0] would otherwise
        // stay 'Z'.
        std::memset(dest, 'Z', sizeof dest);
        uint32_t offset = r.offset;
        EXPECT_EQ(ReadNetString(dest, r.destSize, r.bytes.data(), uint32_t(r.bytes.size()), &offset),
                  r.result);
        if (r.result) {
            EXPECT_EQ(offset, r.offset + r.result);
            // The result also counts the length byte, which is not copied to dest: for "hi" it is
            // 4, and the NUL lands at dest[2].
            EXPECT_EQ(dest[r.result - 2], 0);
        } else {
            EXPECT_EQ(offset, r.offset);
            EXPECT_EQ(dest[0], 0);
        }
    }
}
} // namespace
