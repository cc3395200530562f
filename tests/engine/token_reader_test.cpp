/*
 * Feeds short texts to CTokenReader and checks the tokens, skipped blocks, quoted strings, numbers
 * and vectors that come out. A load comes first and the separators are set after it; the Load
 * helper does both and pads the text by one byte, since LoadMemory drops the last byte it is given
 * while LoadFile keeps them all. Reads and searches move one shared position forward, so checks on
 * the same reader depend on their order. AllTokens drains what is left, which shows where the call
 * before it stopped.
 */
#include "engine/token_reader.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "tests/support/temp_folder.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
const char kScriptSeparators[] = " \r\n\t,;()";

// Every token up to the end; an empty token shows as "".
std::vector<std::string> AllTokens(CTokenReader& r) {
    std::vector<std::string> out;
    char buf[64];
    // The limit of 100 tokens ends the loop even if the reader never reports the end, so a broken
    // reader fails the test instead of hanging it.
    for (int guard = 0; guard < 100 && r.NextToken(buf, sizeof(buf)) == 0; ++guard)
        out.push_back(buf);
    return out;
}

// Loads text as a pack entry holding it and the line break that ends every file.
void Load(CTokenReader& r, const std::string& text, const char* separators = kScriptSeparators) {
    std::string entry = text + "\n";
    // A failed ASSERT_TRUE leaves only this helper, not the calling test. The tests read on after
    // entry is destroyed, so they depend on the reader not pointing into it.
    ASSERT_TRUE(r.LoadMemory(entry.data(), uint32_t(entry.size())));
    r.SetSeparators(separators);
}

std::string Quoted(CTokenReader& r) {
    // The string belongs to the caller and is released with free. Null is a normal result, shown
    // as "<null>", and free accepts it.
    char* s = r.ReadQuotedString();
    std::string out = s ? s : "<null>";
    free(s);
    return out;
}
} // namespace

TEST(TokenReaderTest, SplitsAtSeparatorsAndSkipsComments) {
    struct Row {
        const char* what;
        std::string text;
        const char* separators;
        std::vector<std::string> tokens;
    };
    // Separators after the last token give one empty token however many there are, while a comment
    // that runs to the end gives none. In the last row only the first fifteen separators count, 0
    // to 9 and a to e, so "xfgay" splits at 'a' but not at 'f' or 'g'.
    const Row rows[] = {
        {"script call", "Name(abc, 12); x", kScriptSeparators, {"Name", "abc", "12", "x"}},
        {"comment to the line end", "x // note\ny", kScriptSeparators, {"x", "y"}},
        {"empty comment swallows the next line", "x //\ny\nz", kScriptSeparators, {"x", "z"}},
        {"comment inside a token is text", "a//b c", kScriptSeparators, {"a//b", "c"}},
        {"comment lines in a row", "// one\n// two\nv", kScriptSeparators, {"v"}},
        {"CR LF lines", "a\r\nb\r\n\r\nc", kScriptSeparators, {"a", "b", "c"}},
        {"no separators: the rest is one token", "a b,c", "", {"a b,c"}},
        {"a text ending in a separator gives one empty token",
         "1 2 3\n\n",
         kScriptSeparators,
         {"1", "2", "3", ""}},
        {"only separators", "  \n", kScriptSeparators, {""}},
        {"only a comment", "// nothing", kScriptSeparators, {}},
        {"separators beyond fifteen are ignored", "xfgay", "0123456789abcdefg", {"xfg", "y"}},
    };
    for (const Row& row : rows) {
        CTokenReader r;
        Load(r, row.text, row.separators);
        EXPECT_EQ(AllTokens(r), row.tokens) << row.what;
    }
}

TEST(TokenReaderTest, FilesKeepEveryByte) {
    TempFolder dir;
    struct Row {
        std::string text;
        std::vector<std::string> tokens;
    };
    const Row rows[] = {
        {"1 2 3", {"1", "2", "3"}},
        {"1 2 3\n", {"1", "2", "3", ""}},
        {"a\r\nb //c\r\nd", {"a", "b", "d"}},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteFileBytes(dir.File("t.txt"), row.text));
        CTokenReader fromFile, fromMemory;
        ASSERT_TRUE(fromFile.LoadFile(dir.File("t.txt").c_str()));
        fromFile.SetSeparators(kScriptSeparators);
        EXPECT_EQ(AllTokens(fromFile), row.tokens) << row.text;
        // From memory the last byte ends the text.
        std::string entry = row.text + "\n";
        ASSERT_TRUE(fromMemory.LoadMemory(entry.data(), uint32_t(entry.size())));
        fromMemory.SetSeparators(kScriptSeparators);
        EXPECT_EQ(AllTokens(fromMemory), row.tokens) << row.text;
    }
    CTokenReader r;
    // Only "1 2 " remains of the five bytes: the '3' is lost and the space before it yields the
    // empty token.
    ASSERT_TRUE(r.LoadMemory("1 2 3", 5));
    r.SetSeparators(" ");
    EXPECT_EQ(AllTokens(r), (std::vector<std::string>{"1", "2", ""}));
    // The ')' left before the end is a separator, so one empty token follows.
    ASSERT_TRUE(r.LoadMemory("Name(abc, 12);", 14));
    r.SetSeparators(kScriptSeparators);
    EXPECT_EQ(AllTokens(r), (std::vector<std::string>{"Name", "abc", "12", ""}));
    EXPECT_FALSE(r.LoadFile(dir.File("missing.txt").c_str()));
    EXPECT_FALSE(r.LoadMemory(nullptr, 4));
    EXPECT_FALSE(r.LoadMemory("x", 0));
}

TEST(TokenReaderTest, LoadingAgainReplacesTheText) {
    CTokenReader r;
    Load(r, "first text here");
    char buf[16];
    r.NextToken(buf, sizeof(buf));
    // One token has been read by now, so this also checks that a load puts the position back to
    // the start.
    Load(r, "second");
    EXPECT_EQ(AllTokens(r), std::vector<std::string>{"second"});
    // Free drops the separators along with the text, so a reader used again needs SetSeparators as
    // well as a load.
    r.Free();
    EXPECT_EQ(r.NextToken(buf, sizeof(buf)), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(r.separatorCount, 0);
}

TEST(TokenReaderTest, PeekDoesNotMove) {
    CTokenReader r;
    Load(r, "one two");
    char a[16], b[16], c[16];
    EXPECT_EQ(r.PeekToken(a, sizeof(a)), 0);
    EXPECT_EQ(r.PeekToken(b, sizeof(b)), 0);
    EXPECT_EQ(r.NextToken(c, sizeof(c)), 0);
    EXPECT_STREQ(a, "one");
    EXPECT_STREQ(b, "one");
    EXPECT_STREQ(c, "one");
    EXPECT_EQ(AllTokens(r), std::vector<std::string>{"two"});
}

TEST(TokenReaderTest, BlocksAndSearches) {
    CTokenReader r;
    Load(r, "{ a { b } c } d");
    // Nested braces are counted: the depth goes 1, 2, 1, 0, and the skip ends behind the brace
    // that brings it to 0, leaving "d".
    EXPECT_EQ(r.SkipBlock(), 0);
    EXPECT_EQ(AllTokens(r), std::vector<std::string>{"d"});

    Load(r, "no braces here");
    EXPECT_EQ(r.SkipBlock(), -1);

    // Braces inside a comment do not count.
    Load(r, "{ // }\n x } y");
    EXPECT_EQ(r.SkipBlock(), 0);
    EXPECT_EQ(AllTokens(r), std::vector<std::string>{"y"});

    // A block that never closes runs to the end.
    Load(r, "{ a { b");
    // A result of 0 therefore means that an opening brace was found, not that the block was
    // closed.
    EXPECT_EQ(r.SkipBlock(), 0);
    EXPECT_EQ(AllTokens(r), std::vector<std::string>{});

    Load(r, "abc (x) // (y\n(z)");
    EXPECT_EQ(r.SkipPast("("), 0);
    EXPECT_EQ(AllTokens(r).front(), "x");
    Load(r, "a // (\n b");
    EXPECT_EQ(r.FindAny("("), -1);
    Load(r, "a;b");
    EXPECT_EQ(r.FindAny(";,"), 0);
    // FindAny stops on the character it found, here the ';' at index 1, whereas SkipPast ends
    // behind it.
    EXPECT_EQ(r.position, 1u);
}

TEST(TokenReaderTest, SearchesOutsideTextsPassOverQuotedTexts) {
    struct Row {
        const char* what;
        std::string text;
        std::vector<std::string> afterBlock; // tokens after SkipBlockOutsideTexts
        std::vector<std::string> afterPast;  // tokens after SkipPastOutsideTexts("{(")
    };
    const Row rows[] = {
        {"no texts", "a { b } c", {"c"}, {"b", "}", "c"}},
        {"a closing brace in a text", "{ \"x } y\" z } w", {"w"}, {"\"x", "}", "y\"", "z", "}", "w"}},
        {"an opening brace in a text before the block", "\"{\" { a } b", {"b"}, {"a", "}", "b"}},
        {"a bracket in a text", "\"(x)\" (y)", {}, {"y)"}},
        {"slashes in a text are no comment", "\"a // b\" { c } d", {"d"}, {"c", "}", "d"}},
        {"a quote in a comment opens no text", "// \"\n{ a } b", {"b"}, {"a", "}", "b"}},
        {"a text that never closes", "\"open { a } b", {}, {}},
    };
    for (const Row& row : rows) {
        CTokenReader r;
        Load(r, row.text);
        // A search that finds nothing uses up the text, so the row with brackets but no braces
        // expects no tokens afterwards.
        r.SkipBlockOutsideTexts();
        EXPECT_EQ(AllTokens(r), row.afterBlock) << row.what;
        // Only the space separates here, so brackets stay visible in the tokens: past the second
        // '(' of "(x)" (y) the rest reads as "y)".
        Load(r, row.text, " ");
        r.SkipPastOutsideTexts("{(");
        EXPECT_EQ(AllTokens(r), row.afterPast) << row.what;
    }
    // The plain searches still find braces and brackets inside texts.
    CTokenReader r;
    // SkipBlock takes the brace inside the quotes as the closing one, so the rest starts at y".
    Load(r, "{ \"x } y\" z } w");
    EXPECT_EQ(r.SkipBlock(), 0);
    EXPECT_EQ(AllTokens(r), (std::vector<std::string>{"y\"", "z", "}", "w"}));
    EXPECT_EQ(r.SkipPastOutsideTexts("{"), -1);
    EXPECT_EQ(r.SkipBlockOutsideTexts(), -1);
}

TEST(TokenReaderTest, QuotedStrings) {
    struct Row {
        std::string text;
        std::vector<std::string> strings;
    };
    // Empty quotes give null just like a text without quotes, but they are still consumed, so the
    // next call returns "x". CR LF inside quotes becomes a single line feed.
    const Row rows[] = {
        {"\"hi\r\nthere\"", {"hi\nthere", "<null>"}},
        {"\"\" \"x\"", {"<null>", "x"}},
        {"// \"hidden\"\n\"shown\"", {"shown"}},
        {"\"a // not a comment\"", {"a // not a comment"}},
        {"\"unterminated", {"unterminated", "<null>"}},
        {"no quotes", {"<null>"}},
        {"\"", {"<null>"}},
    };
    for (const Row& row : rows) {
        CTokenReader r;
        Load(r, row.text);
        for (const std::string& expected : row.strings)
            EXPECT_EQ(Quoted(r), expected) << row.text;
    }
    // A NUL inside the quotes ends the string but not the quoted text.
    CTokenReader r;
    // The length of 10 is given because a string built from the literal alone would end at the
    // NUL.
    Load(r, std::string("\"a\0b\" next", 10));
    EXPECT_EQ(Quoted(r), "a");
    EXPECT_EQ(AllTokens(r), std::vector<std::string>{"next"});
    // An unterminated text runs to the end, leaving nothing to read.
    Load(r, "\"open");
    EXPECT_EQ(Quoted(r), "open");
    EXPECT_EQ(AllTokens(r), std::vector<std::string>{});
}

TEST(TokenReaderTest, OverLongTokensAndStringsAreCut) {
    CTokenReader r;
    std::string longToken(300, 'k');
    Load(r, longToken + " next");
    char small[8];
    EXPECT_EQ(r.NextToken(small, sizeof(small)), 0);
    // Eight bytes hold seven characters and the terminator. The other 293 are discarded with the
    // token, so the next read starts at "next".
    EXPECT_STREQ(small, "kkkkkkk");
    EXPECT_EQ(AllTokens(r), std::vector<std::string>{"next"});

    // Number readers take at most their own length of characters.
    Load(r, "1234567890123456 99999999999999999999999 -99999999999999999999 7");
    // ReadByte does not narrow its result to a byte. The characters beyond the eleventh are
    // skipped, so the following ReadInt starts at the second number.
    EXPECT_EQ(r.ReadByte(), 2147483647); // the first 11 characters, saturated
    EXPECT_EQ(r.ReadInt(), 2147483647);
    EXPECT_EQ(r.ReadInt(), -2147483647 - 1);
    EXPECT_EQ(r.ReadWord(), 7);

    std::string text(600, 'q');
    Load(r, "\"" + text + "\" \"after\"");
    // The 88 characters beyond the limit of 512 are passed over up to the closing quote; otherwise
    // the next call would not find "after".
    EXPECT_EQ(Quoted(r), std::string(512, 'q'));
    EXPECT_EQ(Quoted(r), "after");

    // A cut never ends inside a two-byte character.
    std::string wide = std::string(511, 'a') + "\xD6\xD0" + "b";
    Load(r, "\"" + wide + "\"");
    EXPECT_EQ(Quoted(r), std::string(511, 'a'));
}

TEST(TokenReaderTest, Numbers) {
    struct Row {
        const char* text;
        int asInt;
        float asFloat;
    };
    // The integer reader stops at the first character that is not a decimal digit, so "0x10" gives
    // 0 and "1e3" gives 1, while the float reader takes hexadecimal and exponents. A float too
    // large becomes infinity.
    const Row rows[] = {
        {"42", 42, 42.0f},  {"-7", -7, -7.0f}, {"0x10", 0, 16.0f},  {"12abc", 12, 12.0f},
        {"3.75", 3, 3.75f}, {"abc", 0, 0.0f},  {"1e3", 1, 1000.0f}, {"1e999", 1, HUGE_VALF},
    };
    for (const Row& row : rows) {
        CTokenReader r;
        // The text is written twice because each read consumes one token.
        Load(r, std::string(row.text) + " " + row.text + "\n");
        EXPECT_EQ(r.ReadInt(), row.asInt) << row.text;
        EXPECT_EQ(r.ReadFloat(), row.asFloat) << row.text;
    }
    // Past the end every number reads as 0.
    CTokenReader r;
    Load(r, "5");
    EXPECT_EQ(r.ReadInt(), 5);
    EXPECT_EQ(r.ReadFloat(), 0.0f);
    // A caller cannot tell the end from a real 0 by the value alone.
    EXPECT_EQ(r.ReadInt(), 0);
}

TEST(TokenReaderTest, VectorsAndMatrices) {
    CTokenReader r;
    // The comma and semicolon are separators, so the vector readers never see them.
    std::string text = "1 2 3 , 4 5 6 7 ;";
    for (int i = 0; i < 16; ++i)
        text += " " + std::to_string(i * 0.5);
    Load(r, text);
    CkldVector3 v3;
    CkldVector4 v4;
    CkldMatrix m;
    r.ReadVector3(&v3);
    r.ReadVector4(&v4);
    r.ReadMatrix(&m);
    EXPECT_EQ(v3.x, 1.0f);
    EXPECT_EQ(v3.z, 3.0f);
    EXPECT_EQ(v4.x, 4.0f);
    EXPECT_EQ(v4.w, 7.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], float(i) * 0.5f) << i;
    // A missing tail reads as zeros.
    Load(r, "9");
    // v3 still holds 1, 2, 3 from before, so the zeros show that missing components are written
    // and not left as they were.
    r.ReadVector3(&v3);
    EXPECT_EQ(v3.x, 9.0f);
    EXPECT_EQ(v3.y, 0.0f);
    EXPECT_EQ(v3.z, 0.0f);
}
