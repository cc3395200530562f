/*
 * Table tests for two text helpers: counting the lines a text needs at a given width in bytes, and
 * cutting the bare title out of a file path.
 */
#include "ui/text_lines.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// A two-byte character is not split: at width 4, "abc" plus one stays on one line though it ends
// at byte 5.
TEST(CountWrappedLines, Rows) {
    struct Row {
        const char* name;
        const char* text;
        uint32_t width;
        uint32_t lines;
    } rows[] = {
        {"empty", "", 4, 1},
        {"null", nullptr, 4, 1},
        {"exactly one line", "abcd", 4, 1},
        {"one byte over", "abcde", 4, 2},
        {"two parts and one LF", "ab\ncd", 4, 2},
        {"LF right at the wrap counts twice", "abcd\n", 4, 3},
        {"two-byte character on the last column stays", "abc\xD6\xD0", 4, 1},
        {"two-byte character after a full line wraps", "abcd\xD6\xD0", 4, 2},
        {"three two-byte characters in width 4", "\xD6\xD0\xCE\xC4\xD7\xD6", 4, 2},
        {"lead byte at the very end", "ab\xD6", 2, 2},
        {"width 0 wraps before every character", "abc", 0, 4},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CountWrappedLines(row.text, row.width), row.lines) << row.name;
}

// The last dot ends the title unless it leads the name, so "a.b.c" gives "a.b" but ".hidden" stays
// whole.
TEST(ExtractFileTitle, Rows) {
    struct Row {
        const char* path;
        const char* title;
    } rows[] = {
        {"Data\\Scene\\Lobby01.psd", "Lobby01"}, {"plain", "plain"}, {".hidden", ".hidden"},
        {"folder\\.hidden", ".hidden"},          {"a.b.c", "a.b"},   {"\\root", "\\root"},
        {"tmp/linux/file.sce", "file"},          {"folder\\", ""},
    };
    for (const Row& row : rows) {
        char out[64];
        ASSERT_EQ(ExtractFileTitle(row.path, out, sizeof out), 1) << row.path;
        EXPECT_STREQ(out, row.title) << row.path;
    }
    // Room for three letters and the NUL: the title is cut and the call still returns 1.
    char small[4];
    ASSERT_EQ(ExtractFileTitle("folder\\longname.bmp", small, sizeof small), 1);
    EXPECT_STREQ(small, "lon");
    EXPECT_EQ(ExtractFileTitle(nullptr, small, sizeof small), 0);
    EXPECT_EQ(ExtractFileTitle("a", nullptr, 4), 0);
}
} // namespace
