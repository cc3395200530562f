/*
 * Builds the head of a mission file as text, lets the token reader parse it from memory and checks
 * the caption, scoring kind and five details that come out. Parse copies the fields into strings
 * before it frees the record and the reader, so the tests compare values that depend on neither.
 */
#include "modes/mission_file_head.h"
#include "engine/token_reader.h"
#include "tools/writers/index_writer.h"

#include <gtest/gtest.h>
#include <string>

namespace {
struct Parsed {
    std::string caption;
    int kind;
    std::string details[5];
};

// Keeps a null text distinguishable from one that was read; a std::string must not be built from
// null.
std::string Text(const char* s) {
    return s ? s : "<null>";
}

Parsed Parse(const std::string& text) {
    CTokenReader r;
    CMissionInfo info{};
    EXPECT_TRUE(r.LoadMemory(text.data(), uint32_t(text.size())));
    EXPECT_EQ(ReadMissionRecord(&r, &info), 1);
    Parsed p{Text(info.caption), info.scoringKind, {}};
    for (int i = 0; i < 5; ++i)
        p.details[i] = Text(info.detailTexts[i]);
    FreeMissionInfo(&info);
    r.Free();
    return p;
}
} // namespace

TEST(MissionFileHeadTest, ReadsCaptionKindAndDetails) {
    Parsed p = Parse(MakeMissionHead({"\xC8\xCE\xCE\xF1 1", 7, {"a", "b c", "d", "e", "f"}}) + "{ 3 1 }\n");
    EXPECT_EQ(p.caption, "\xC8\xCE\xCE\xF1 1"); // 任务 1
    EXPECT_EQ(p.kind, 7);
    EXPECT_EQ(p.details[1], "b c");
    EXPECT_EQ(p.details[4], "f");
}

TEST(MissionFileHeadTest, MissingPartsReadAsNullAndZero) {
    Parsed p = Parse("// head\n\"Only a caption\"\n");
    EXPECT_EQ(p.caption, "Only a caption");
    EXPECT_EQ(p.kind, 0);
    for (const std::string& d : p.details)
        EXPECT_EQ(d, "<null>");
    // An empty quoted caption ends up null, like a missing one.
    Parsed q = Parse("\"\" 300 \"x\"");
    EXPECT_EQ(q.caption, "<null>");
    // The kind keeps the low byte: 300 - 256 = 44.
    EXPECT_EQ(q.kind, 300 & 0xFF);
    EXPECT_EQ(q.details[0], "x");
}

TEST(MissionFileHeadTest, NullRecordReadsNothing) {
    CTokenReader r;
    EXPECT_EQ(ReadMissionRecord(&r, nullptr), 0);
}
