/*
 * Checks that the name and extension lookups return a pointer into the given text, just past the
 * last backslash or dot. Without a separator they return the whole text, with a trailing one the
 * empty end of it, and null gives null.
 */
#include "engine/helpers/file_name.h"

#include <gtest/gtest.h>
#include <string>

namespace {
TEST(FileNameTest, NamesAndExtensionsTable) {
    struct Row {
        bool extension;
        const char* in;
        const char* want;
    } rows[] = {
        {false, "Texture\\Title\\Title_01.dds", "Title_01.dds"},
        {false, "Title_01.dds", "Title_01.dds"},
        {false, "Texture\\", ""},
        {false, "", ""},
        {false, "\\", ""},
        {false, "a/b/c.txt", "a/b/c.txt"}, // only the backslash separates
        {true, "Bgm_Title.ogg", "ogg"},
        {true, "Bgm_Title", "Bgm_Title"},
        {true, "archive.tar.gz", "gz"},
        {true, "name.", ""},
        {true, "", ""},
        {true, "Data\\v1.2\\readme", "2\\readme"}, // the last dot wherever it is
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        const char* got = r.extension ? GetFileExtension(r.in) : GetFileName(r.in);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::string(got), r.want);
        // The result points into the given text.
        EXPECT_GE(got, r.in);
        EXPECT_LE(got, r.in + std::char_traits<char>::length(r.in));
    }
    // The cast gives the null a type, since GetFileName is called here with both const and
    // writable text.
    EXPECT_EQ(GetFileName(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(GetFileExtension(static_cast<const char*>(nullptr)), nullptr);
    char path[] = "Sound\\Se01.wav";
    char* name = GetFileName(path);
    // "Sound\" is six characters long, so the name starts at offset 6 of the same buffer.
    EXPECT_EQ(name, path + 6);
}
} // namespace
