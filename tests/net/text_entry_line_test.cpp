// The text entry line: typing, the capacity, cursor moves and deletions over CP936 text.
#include "net/text_entry_line.h"
#include "platform/window/ime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// The input method's result string delivered to the line.
void Result(CTextEntryLine& line, const std::string& text) {
    ImeSetCurrent(ImeStrings{"", "", text});
    line.InsertImeResult(IME_GCS_RESULTSTR);
}

// "你" in CP936: its lead byte lies in 0xA0-0xDF, where a single-byte rule would split it.
const char Ni[] = "\xC4\xE3";

class TextEntryLineTest : public ::testing::Test {
  protected:
    CTextEntryLine line;
    void SetUp() override { ASSERT_EQ(line.Init(TEXT_ENTRY_CAPACITY), 1); }
    void TearDown() override { line.Destroy(); }
    void Type(const std::string& bytes) {
        for (unsigned char c : bytes)
            line.InsertChar(c);
    }
    // The text, with the split at the cursor checked against it.
    std::string Text() {
        EXPECT_EQ(std::string(line.left) + line.right, std::string(line.text));
        EXPECT_EQ(size_t(line.cursor), strlen(line.left));
        return line.text;
    }
};

TEST_F(TextEntryLineTest, TypingInsertsPrintableBytesAndWholeTwoByteCharacters) {
    struct Row {
        std::string typed, text;
    };
    const Row rows[] = {
        {"ab c~", "ab c~"},
        {"a\x01\x1F\x7F\r"
         "b",
         "ab"},                                                     // control bytes are dropped
        {std::string("x") + Ni + "y", std::string("x") + Ni + "y"}, // lead then second byte
        {"\xC4 z", " z"},                                           // a lead without its second byte
        {"\xC4\xC4\xE3", "\xC4\xC4"},                               // a lead byte may be a second byte
    };
    for (const Row& r : rows) {
        line.Clear();
        Type(r.typed);
        EXPECT_EQ(Text(), r.text) << r.typed;
        EXPECT_EQ(size_t(line.cursor), r.text.size());
    }
}

TEST_F(TextEntryLineTest, HoldsAtMostCapacityLessOneAndDropsWhatDoesNotFitWhole) {
    Type(std::string(74, 'a'));
    Type(Ni); // would make 76
    EXPECT_EQ(Text(), std::string(74, 'a'));
    Type("b");
    Type("c");
    EXPECT_EQ(Text(), std::string(74, 'a') + "b");
    line.Clear();
    Result(line, std::string(70, 'x') + Ni + Ni + Ni);
    // Only whole characters within capacity - 2 bytes are taken, and they fit.
    EXPECT_EQ(Text(), std::string(70, 'x') + Ni + Ni);
    Result(line, Ni);
    EXPECT_EQ(Text(), std::string(70, 'x') + Ni + Ni);
    EXPECT_EQ(line.composition[0], 0);
}

TEST_F(TextEntryLineTest, CursorMovesAndDeletionsStepOverWholeCharacters) {
    const std::string text = std::string("a") + Ni + "b"; // bytes: a, lead, second, b
    struct Row {
        const char* op;
        int32_t cursorBefore;
        int32_t cursorAfter;
        std::string after;
    };
    const Row rows[] = {
        {"left", 4, 3, text},    {"left", 3, 1, text},    {"left", 1, 0, text},
        {"right", 0, 1, text},   {"right", 1, 3, text},   {"right", 3, 4, text},
        {"right", 4, 4, text},   {"back", 3, 1, "ab"},    {"back", 4, 3, std::string("a") + Ni},
        {"back", 0, 0, text},    {"forward", 1, 1, "ab"}, {"forward", 0, 0, std::string(Ni) + "b"},
        {"forward", 4, 4, text},
    };
    for (const Row& r : rows) {
        line.Clear();
        Type(text);
        line.MoveCursor(-100);
        for (int i = 0; line.cursor < r.cursorBefore && i < 4; ++i)
            line.MoveCursor(1);
        ASSERT_EQ(line.cursor, r.cursorBefore) << r.op;
        std::string op = r.op;
        if (op == "left") line.MoveCursor(-1);
        if (op == "right") line.MoveCursor(1);
        if (op == "back") line.DeleteBack();
        if (op == "forward") line.DeleteForward();
        EXPECT_EQ(Text(), r.after) << r.op << " at " << r.cursorBefore;
        EXPECT_EQ(line.cursor, r.cursorAfter) << r.op << " at " << r.cursorBefore;
    }
}

TEST_F(TextEntryLineTest, TypingAtTheCursorGoesBetweenLeftAndRight) {
    Type("ac");
    line.MoveCursor(-1);
    Type(Ni);
    Type("b");
    EXPECT_EQ(Text(), std::string("a") + Ni + "bc");
    EXPECT_EQ(line.cursor, 4);
}

TEST_F(TextEntryLineTest, TakeTextEmptiesTheLineAndCutsToWholeCharacters) {
    Type(std::string("name") + Ni);
    char out[TEXT_ENTRY_CAPACITY];
    memset(out, 'z', sizeof(out));
    line.TakeText(out, sizeof(out));
    EXPECT_EQ(std::string(out), std::string("name") + Ni);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(line.cursor, 0);

    Type(std::string("abcd") + Ni);
    char small[6];
    line.TakeText(small, sizeof(small));
    EXPECT_EQ(std::string(small), "abcd");
}

TEST(TextEntryLineEmptyTest, WithoutBuffersNothingHappensUntilClearMakesThem) {
    CTextEntryLine line;
    line.InsertChar('a');
    Result(line, "b");
    line.DeleteBack();
    line.DeleteForward();
    line.MoveCursor(1);
    char out[4] = "zz";
    line.TakeText(out, sizeof(out));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(line.text, nullptr);
    line.Clear();
    EXPECT_EQ(line.capacity, uint32_t(TEXT_ENTRY_LINE_SIZE));
    line.InsertChar('a');
    EXPECT_STREQ(line.text, "a");
    line.Destroy();
    EXPECT_EQ(line.text, nullptr);
}
} // namespace

namespace {
TEST(TextEntryLineImeTest, TheCompositionWaitsBesideTheTextUntilTheResultComes) {
    CTextEntryLine line;
    ASSERT_EQ(line.Init(TEXT_ENTRY_CAPACITY), 1);
    line.InsertChar('a');
    // "中文" being composed, the second character the clause being converted.
    ImeSetCurrent(ImeStrings{"\xD6\xD0\xCE\xC4", std::string("\0\0\1\1", 4), ""});
    line.InsertImeResult(IME_GCS_COMPSTR | IME_GCS_COMPATTR);
    EXPECT_STREQ(line.text, "a");
    EXPECT_STREQ(line.composition, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(line.compositionAttributes[2], IME_ATTR_TARGET_CONVERTED);
    EXPECT_EQ(line.GetLength(), 5u);
    EXPECT_EQ(line.GetCompositionLength(), 4u);
    // Attributes alone leave the composition string as it is.
    ImeSetCurrent(ImeStrings{"zz", std::string("\1\1\0\0", 4), ""});
    line.InsertImeResult(IME_GCS_COMPATTR);
    EXPECT_STREQ(line.composition, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(line.compositionAttributes[0], IME_ATTR_TARGET_CONVERTED);
    // The result goes in at the cursor and both lines are cleared.
    ImeSetCurrent(ImeStrings{"", "", "\xD6\xD0\xCE\xC4"});
    line.InsertImeResult(IME_GCS_RESULTSTR);
    EXPECT_STREQ(line.text, "a\xD6\xD0\xCE\xC4");
    EXPECT_EQ(line.cursor, 5);
    EXPECT_EQ(line.GetCompositionLength(), 0u);
    EXPECT_EQ(line.compositionAttributes[0], 0);
    // A composition then its end without a result (flags 0): nothing stays of it.
    ImeSetCurrent(ImeStrings{"ni", std::string("\0\0", 2), ""});
    line.InsertImeResult(IME_GCS_COMPSTR);
    char taken[TEXT_ENTRY_CAPACITY];
    line.TakeText(taken, sizeof taken);
    EXPECT_EQ(line.GetLength(), 2u) << "only the composition is left after the text was taken";
    line.InsertImeResult(0);
    EXPECT_EQ(line.GetLength(), 0u);
    line.Destroy();
}

TEST(TextEntryLineImeTest, ACompositionLongerThanTheLineIsCutToWholeCharacters) {
    CTextEntryLine line;
    ASSERT_EQ(line.Init(TEXT_ENTRY_CAPACITY), 1);
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "\xD6\xD0";
    many = "x" + many; // 81 bytes; at most 74 are read, and 74 would split a character
    ImeSetCurrent(ImeStrings{many, std::string(many.size(), '\1'), ""});
    line.InsertImeResult(IME_GCS_COMPSTR | IME_GCS_COMPATTR);
    EXPECT_EQ(line.GetCompositionLength(), 73u);
    line.Destroy();
}
} // namespace
