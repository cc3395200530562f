/*
 * Drives a text field through queued window messages and checks the two-byte code page text it
 * stores, its caret, its composition and what it draws. Input is injected into the window's
 * message queue and reaches the field when a loop takes it out and calls HandleWindowMessage, so
 * an injection without delivery changes nothing. That queue outlives a single test, which is why
 * the fixtures empty it first. The typing tests set the field's limits directly and compare bytes.
 * The drawing tests add a font with a fake glyph source and a recording device, then count and
 * inspect the recorded draws.
 */
#include "ui/ime_input.h"

#include "platform/gfx/gfx.h"
#include "platform/window/ime.h"
#include "platform/window/window.h"
#include "tests/support/fake_glyph_source.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/ui_recording_device.h"
#include "ui/font_texture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {
// Hands every waiting window message to the field; the answers in order.
std::vector<uint32_t> Deliver(CImeInput& field) {
    std::vector<uint32_t> answers;
    WindowMessage m;
    // Runs until the queue is empty, because one injected event can turn into several messages; a
    // composition update, for instance, yields two answers.
    while (WindowPeekMessage(&m))
        answers.push_back(field.HandleWindowMessage(nullptr, m.message, m.wParam, m.lParam));
    return answers;
}

// Takes UTF-8, while the field stores the code page: the three bytes E4 B8 AD arrive in the text
// as the two bytes D6 D0. The answers are dropped; tests that need them call Deliver themselves.
void Type(CImeInput& field, const char* utf8) {
    WindowInjectTextInput(utf8);
    Deliver(field);
}

// Queues the press and the release before delivering either, both with the same modifiers, so the
// field sees a complete stroke.
void Key(CImeInput& field, uint32_t vk, uint32_t modifiers = 0) {
    WindowInjectKey(vk, true, modifiers);
    WindowInjectKey(vk, false, modifiers);
    Deliver(field);
}

// Gives each test an initialised, active field. Limits such as bytesPerLine and maxLines are left
// to the test that depends on them.
class ImeInputTest : public ::testing::Test {
  protected:
    CImeInput field;
    void SetUp() override {
        std::vector<uint32_t> drained;
        WindowMessage m;
        // Messages left by an earlier test would otherwise be typed into this field by the first
        // Deliver.
        while (WindowPeekMessage(&m)) {
        }
        field.Init(260);
        field.SetActive(1);
        field.lineHeight = 24;
    }
    // Reads the text through GetText rather than the field's own pointer, with a buffer of the
    // same 260 passed to Init.
    std::string Text() {
        char buffer[260];
        field.GetText(buffer, sizeof buffer);
        return buffer;
    }
    // The field keeps its text three ways: whole, and split at the caret into before and after.
    // The two halves must join to the whole, and cursor is the byte length of the first half, not
    // a count of characters.
    void ExpectHalves() {
        ASSERT_EQ(std::string(field.before) + field.after, std::string(field.text));
        ASSERT_EQ(size_t(field.cursor), strlen(field.before));
    }
};

TEST_F(ImeInputTest, OneLineFieldKeepsResultsThatFitAndDropsTheRestWhole) {
    // The text has to stay below this number of bytes: 12 + 4 = 16 is kept, while 16 + 1 = 17 is
    // refused.
    field.bytesPerLine = 17;
    Type(field, "abcdefghijkl");
    Type(field, "\xE4\xB8\xAD\xE6\x96\x87"); // 2 characters, 4 bytes: 16 in all
    EXPECT_EQ(Text(), "abcdefghijkl\xD6\xD0\xCE\xC4");
    Type(field, "a"); // would make 17
    // Two more bytes would make 18. The character is dropped whole; keeping just its lead byte
    // would leave half a character at the end.
    Type(field, "\xE4\xB8\xAD");
    EXPECT_EQ(Text(), "abcdefghijkl\xD6\xD0\xCE\xC4");
    ExpectHalves();
    // Non-ASCII characters arrive only as results, never as single bytes.
    EXPECT_EQ(field.HandleWindowMessage(nullptr, WMSG_CHAR, 0xD6, 0), 1u);
    // The message was answered with 1, as taken, yet no byte was added.
    EXPECT_EQ(Text().size(), 16u);
}

// The second byte of 0x8140 is 0x40, which is also a plain ASCII character. Code that looks at
// just the byte before the caret would take it for a character of its own and split the pair.
TEST_F(ImeInputTest, EditingKeysStepOverWholeCharacters) {
    // "a", then characters with lead bytes from both halves of the code page.
    Type(field, "a\xE4\xB8\xAD\xE4\xB8\x82"); // a, 0xD6D0, 0x8140
    // Characters start at bytes 0, 1 and 3 and the text ends at 5, so 0, 1, 3 and 5 are the caret
    // positions expected in the rows below.
    ASSERT_EQ(Text(), "a\xD6\xD0\x81\x40");
    struct Row {
        const char* name;
        std::vector<uint32_t> keys;
        const char* text;
        int32_t cursor;
    } rows[] = {
        {"backspace removes 0x8140 whole", {VKEY_BACK}, "a\xD6\xD0", 3},
        {"backspace removes 0xD6D0 whole", {VKEY_BACK, VKEY_BACK}, "a", 1},
        {"left steps over a character", {VKEY_LEFT}, "a\xD6\xD0\x81\x40", 3},
        {"left twice, then delete", {VKEY_LEFT, VKEY_LEFT, VKEY_DELETE}, "a\x81\x40", 1},
        {"right past the last character goes to the end", {VKEY_LEFT, VKEY_RIGHT}, "a\xD6\xD0\x81\x40", 5},
        {"up on one line goes to the start", {VKEY_UP}, "a\xD6\xD0\x81\x40", 0},
        {"delete at the end does nothing", {VKEY_DELETE}, "a\xD6\xD0\x81\x40", 5},
    };
    for (const Row& row : rows) {
        // SetText also puts the caret at the end, byte 5, and the rows count their key presses
        // from there.
        field.SetText("a\xD6\xD0\x81\x40");
        for (uint32_t k : row.keys)
            Key(field, k);
        EXPECT_EQ(Text(), row.text) << row.name;
        EXPECT_EQ(field.cursor, row.cursor) << row.name;
        ExpectHalves();
    }
    // Right from the start steps one character while it stays inside the text.
    field.SetText("ab\xD6\xD0");
    field.SetCursor(0, 1);
    Key(field, VKEY_RIGHT);
    EXPECT_EQ(field.cursor, 1);
    field.SetCursor(2, 1);
    Key(field, VKEY_RIGHT); // cursor + 1 is the last byte's index: to the end
    EXPECT_EQ(field.cursor, 4);
    // With the caret between "a" and "b", backspace takes "a" and moves the caret back to 0.
    field.SetCursor(1, 1);
    Key(field, VKEY_BACK);
    EXPECT_EQ(Text(), "b\xD6\xD0");
    EXPECT_EQ(field.cursor, 0);
    Key(field, VKEY_BACK); // nothing before the caret
    EXPECT_EQ(Text(), "b\xD6\xD0");
}

TEST_F(ImeInputTest, LineBreaksOnlyWhereTheFieldHasLinesLeft) {
    field.multiLine = 1;
    // Two lines leave room for one line feed. Enter needs Shift or Ctrl to type it; without either
    // it adds nothing.
    field.maxLines = 2;
    field.bytesPerLine = 10;
    Type(field, "ab");
    Key(field, VKEY_RETURN); // Enter alone
    EXPECT_EQ(Text(), "ab");
    Key(field, VKEY_RETURN, WINDOW_MOD_SHIFT);
    EXPECT_EQ(Text(), "ab\n");
    Key(field, VKEY_RETURN, WINDOW_MOD_SHIFT); // already two lines
    Key(field, VKEY_RETURN, WINDOW_MOD_CONTROL);
    EXPECT_EQ(Text(), "ab\n");
    // CountLines(1) gives 1 for "ab\n", although the field already refuses another break at this
    // point.
    EXPECT_EQ(field.CountLines(1), 1);
    // Starts again from a single line, so that the limit does not hide whether Ctrl+Enter works.
    field.SetText("ab");
    Key(field, VKEY_RETURN, WINDOW_MOD_CONTROL); // Ctrl+Enter types a line feed
    EXPECT_EQ(Text(), "ab\n");
    Type(field, "cd");
    // The text is "ab\ncd" with the caret at 5, column 2 of the second line. Up goes to column 2
    // of the first line, byte 2, just before the line feed; Down returns to 5.
    Key(field, VKEY_UP);
    EXPECT_EQ(field.cursor, 2);
    Key(field, VKEY_DOWN);
    EXPECT_EQ(field.cursor, 5);
    // A one-line field takes no line break at all.
    field.multiLine = 0;
    // maxLines is still 2, so it is multiLine alone that refuses the break here.
    field.SetText("x");
    Key(field, VKEY_RETURN, WINDOW_MOD_SHIFT);
    EXPECT_EQ(Text(), "x");
}

TEST_F(ImeInputTest, UpAndDownKeepTheColumnAcrossWrappedLines) {
    // Ten letters wrap without line feeds into "abcd", "efgh" and "ij". Moving a line down adds 4
    // to the caret: 1, 5, 9.
    field.bytesPerLine = 4;
    field.maxLines = 3;
    field.SetText("abcdefghij");
    field.SetCursor(1, 1);
    Key(field, VKEY_DOWN);
    EXPECT_EQ(field.cursor, 5);
    Key(field, VKEY_DOWN);
    EXPECT_EQ(field.cursor, 9);
    Key(field, VKEY_DOWN); // no line below: to the end
    EXPECT_EQ(field.cursor, 10);
    // The end, byte 10, is column 2 of the third line, so Up gives 4 + 2 = 6. The column comes
    // from where the caret is now, not from column 1 where the moves began.
    Key(field, VKEY_UP);
    EXPECT_EQ(field.cursor, 6);
}

TEST_F(ImeInputTest, EveryKeyIsTakenWhileActiveAndNoneWhileInactive) {
    // The casts give the braced list a single element type, which the loop needs.
    for (uint32_t vk : {uint32_t(VKEY_F1), uint32_t(VKEY_ESCAPE), uint32_t(VKEY_LEFT), uint32_t('A')}) {
        EXPECT_EQ(field.HandleWindowMessage(nullptr, WMSG_KEYDOWN, vk, 0), 1u) << vk;
    }
    // Releases and system keys are passed on with 0 even while the field is active; only the plain
    // press is taken.
    EXPECT_EQ(field.HandleWindowMessage(nullptr, WMSG_KEYUP, VKEY_F1, 0), 0u);
    EXPECT_EQ(field.HandleWindowMessage(nullptr, WMSG_SYSKEYDOWN, VKEY_F1, 0), 0u);
    Type(field, "abc");
    field.SetActive(0);
    EXPECT_EQ(Text(), ""); // deactivating empties the field
    for (uint32_t message : {uint32_t(WMSG_KEYDOWN), uint32_t(WMSG_CHAR), uint32_t(WMSG_IME_COMPOSITION)})
        EXPECT_EQ(field.HandleWindowMessage(nullptr, message, VKEY_F1, 0), 0u) << message;
    WindowInjectTextInput("q");
    // The expected vector has one element, 0: the message was delivered and declined, which
    // differs from no message at all.
    EXPECT_EQ(Deliver(field), std::vector<uint32_t>{0});
    EXPECT_EQ(Text(), "");
}

TEST_F(ImeInputTest, CompositionFromTheInputMethod) {
    Type(field, "x");
    // Two characters composed, the second selected as the clause being converted.
    WindowInjectTextEditing("\xE4\xB8\xAD\xE6\x96\x87", 1, 1);
    // One editing event becomes two messages, and the field takes both.
    EXPECT_EQ(Deliver(field), (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(field.IsComposing(), 1u);
    EXPECT_STREQ(field.composition, "\xD6\xD0\xCE\xC4");
    // There is one attribute per byte, not per character. The first character lies outside the
    // selected clause and gets 2 twice, the second is the clause and gets 1 twice.
    EXPECT_EQ(std::string(field.attributes, 4), std::string("\2\2\1\1", 4));
    EXPECT_EQ(field.GetCompositionLength(), 4u);
    // The total counts text and composition together: 1 + 4 = 5. The text itself stays "x" until
    // the result arrives.
    EXPECT_EQ(field.GetTotalLength(), 5u);
    EXPECT_EQ(Text(), "x");
    // The result goes in whole and ends the composition.
    WindowInjectTextInput("\xE4\xB8\xAD\xE6\x96\x87");
    Deliver(field);
    EXPECT_EQ(Text(), "x\xD6\xD0\xCE\xC4");
    EXPECT_STREQ(field.composition, "");
    EXPECT_STREQ(field.attributes, "");
    EXPECT_EQ(field.IsComposing(), 0u);

    // A composition without a selection draws plain; cancelling it clears it.
    WindowInjectTextEditing("ni", 0, -1);
    Deliver(field);
    EXPECT_STREQ(field.composition, "ni");
    // Without a selection the attributes are zero bytes, so the length is given explicitly; a
    // plain C string comparison would stop at the first one.
    EXPECT_EQ(std::string(field.attributes, 2), std::string("\0\0", 2));
    WindowInjectTextEditing("", 0, 0);
    Deliver(field);
    EXPECT_STREQ(field.composition, "");
    EXPECT_EQ(field.IsComposing(), 0u);
    // An end of composition alone clears what is left too.
    WindowInjectTextEditing("ni", 0, -1);
    Deliver(field);
    // The message clears the composition but is answered with 0, unlike the composition messages
    // above.
    EXPECT_EQ(field.HandleWindowMessage(nullptr, WMSG_IME_ENDCOMPOSITION, 0, 0), 0u);
    EXPECT_STREQ(field.composition, "");
    EXPECT_EQ(field.IsComposing(), 0u);
}

// Taking the text empties text and composition and puts the caret at 0, but leaves the attribute
// bytes behind. They mean something only for as many bytes as the composition has.
TEST_F(ImeInputTest, TakeTextKeepsTheAttributes) {
    Type(field, "hello");
    WindowInjectTextEditing("\xE4\xB8\xAD", 0, 1);
    Deliver(field);
    char out[8];
    field.TakeText(out, sizeof out);
    EXPECT_STREQ(out, "hello");
    EXPECT_STREQ(field.text, "");
    EXPECT_STREQ(field.composition, "");
    EXPECT_EQ(uint8_t(field.attributes[0]), 1);
    EXPECT_EQ(field.cursor, 0);
    // A small buffer gets whole characters only.
    field.SetText("ab\xD6\xD0");
    // Room for three bytes and the terminator: "ab" fits, and the third byte would be half of the
    // next character, so it is left out.
    char small[4];
    field.GetText(small, sizeof small);
    EXPECT_STREQ(small, "ab");
}

// A clone has the same text but a text buffer and a lock of its own, so deleting it must leave the
// original usable.
TEST_F(ImeInputTest, CopiesHaveTheirOwnBuffers) {
    Type(field, "abc");
    CImeInput* copy = field.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->text, "abc");
    EXPECT_NE(copy->text, field.text);
    EXPECT_NE(copy->lock, field.lock);
    EXPECT_STREQ(copy->GetClassName(), "CImeInput");
    EXPECT_EQ(copy->GetClassSize(), 112u);
    delete copy;
    // Without Init the field has no room for text: SetText and InsertText have to return without
    // storing anything.
    CImeInput uninitialised;
    uninitialised.SetText("abc");
    uninitialised.InsertText("abc");
    EXPECT_EQ(uninitialised.GetTotalLength(), 0u);
}

// Adds a font to the field so that drawing produces quads, which each test captures with a
// recording device of its own.
class ImeDrawTest : public GraphicsTest {
  protected:
    FakeGlyphSource fake;
    CFontTexture font;
    CImeInput field;
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_EQ(font.Create(256, 256, GFXFMT_A8R8G8B8, "SIMHEI", 24), 1);
        // The glyph source is replaced after Create has set the font up, so the glyphs come from
        // the fake and not from a system font.
        font.glyphs = fake.Source();
        font.fontHeight = 10;
        field.Init(260);
        field.font = &font;
        field.lineHeight = 24;
        WindowMessage m;
        while (WindowPeekMessage(&m)) {
        }
        field.SetActive(1);
    }
};

TEST_F(ImeDrawTest, TheCaretBlinksThirtyDrawsOnAndThirtyOff) {
    UiRecordingDevice rec;
    std::vector<uint32_t> colours;
    // 120 draws are two full blink cycles. The count moves on before the colour is chosen, so draw
    // i is number i + 1: draws 0 to 28 show the caret, 29 to 58 hide it, and 59 shows it again.
    for (int i = 0; i < 120; i++) {
        rec.draws.clear();
        field.DrawCaret(0, 0, 10, 1.0f, 0xFFFFFFFF);
        // A hidden caret is still one draw, with colour 0, so the number of draws does not change
        // with the blink.
        ASSERT_EQ(rec.draws.size(), 1u);
        colours.push_back(rec.draws[0].textured[0].colour);
    }
    for (int i = 0; i < 120; i++)
        EXPECT_EQ(colours[size_t(i)], (i + 1) / 30 % 2 == 0 ? 0xFFFFFFFFu : 0u) << i;
}

TEST_F(ImeDrawTest, TextCaretAndTargetClause) {
    UiRecordingDevice rec;
    field.SetText("ab");
    // The caret stands between "a" and "b", and the composition is drawn there, ahead of the "b".
    field.SetCursor(1, 1);
    WindowInjectTextEditing("\xE4\xB8\xAD\xE6\x96\x87", 1, 1);
    WindowMessage m;
    while (WindowPeekMessage(&m))
        field.HandleWindowMessage(nullptr, m.message, m.wParam, m.lParam);
    field.Draw(100, 50, 10, 1.0f, 0xFFFFFFFF);
    // a, caret, first composed character, second composed character and its box over it, b.
    std::vector<uint32_t> formats;
    for (const RecordedDraw& d : rec.draws)
        formats.push_back(d.fvf);
    // The vertex format tells glyph and caret quads from plain boxes. The one coloured draw is at
    // index 4, after the character it covers, so the order matters as well as the count.
    EXPECT_EQ(formats, (std::vector<uint32_t>{kTexturedVertexFormat, kTexturedVertexFormat, kTexturedVertexFormat,
                                              kTexturedVertexFormat, kColourVertexFormat, kTexturedVertexFormat}));
    EXPECT_EQ(rec.draws[4].coloured[0].colour, 0x800000FFu);
    EXPECT_EQ(rec.draws[0].textured[0].x, 100.0f);
    // Nothing while inactive or without a font.
    rec.draws.clear();
    field.font = nullptr;
    field.Draw(0, 0, 10, 1, 0xFFFFFFFF);
    EXPECT_TRUE(rec.draws.empty());
}

TEST_F(ImeDrawTest, CandidatePagesFollowTheSelection) {
    UiRecordingDevice rec;
    // A block of twenty one-letter candidates "a".."t".
    auto block = [](uint32_t count, uint32_t selection, uint32_t pageSize) {
        // The block is a header, then one 4-byte offset per candidate, then the zero-terminated
        // strings.
        std::vector<uint8_t> b(sizeof(CImeCandidateListHeader) + 4 * count);
        for (uint32_t i = 0; i < count; i++) {
            // Offsets count from the start of the block, so the block's size before the letter is
            // added is the letter's offset.
            uint32_t offset = uint32_t(b.size());
            memcpy(b.data() + sizeof(CImeCandidateListHeader) + 4 * i, &offset, 4);
            b.push_back(uint8_t('a' + i));
            b.push_back(0);
        }
        // The header is written last because it holds the total size, known only once the strings
        // are in.
        CImeCandidateListHeader h{uint32_t(b.size()), 0, count, selection, 0, pageSize};
        memcpy(b.data(), &h, sizeof h);
        return b;
    };
    // The page is the one holding the selection: 11 / 9 = 1, so it starts at index 9, the letter
    // "j". With 12 candidates that page has 3 rows. The box follows the text passed to
    // DrawCandidateList, here "k" at index 10, and not the selected index.
    struct Row {
        const char* name;
        uint32_t count, selection, pageSize;
        size_t rows;
        char firstCandidate;
        size_t boxes; // the highlighted "k" is on the page
    } rows[] = {
        {"selection 11 of a page of 9: indices 9 to 17", 20, 11, 9, 9, 'j', 1},
        {"the last page is shorter", 12, 11, 9, 3, 'j', 1},
        {"the first page", 20, 0, 9, 9, 'a', 0},
        {"no page size draws nothing", 20, 11, 0, 0, 0, 0},
    };
    field.candidateDisplay = 1;
    for (const Row& row : rows) {
        std::vector<uint8_t> b = block(row.count, row.selection, row.pageSize);
        // The field frees this block in FreeCandidateList, so it has to come from the matching
        // aligned allocator.
        field.candidates = static_cast<uint8_t*>(AllocAligned(b.size(), 16));
        memcpy(field.candidates, b.data(), b.size());
        rec.draws.clear();
        field.DrawCandidateList(10, 10, 10, 1.0f, 0xFF000000, "k", &font);
        size_t quads = 0, boxes = 0;
        for (const RecordedDraw& d : rec.draws) {
            // Only boxes in the highlight colour are counted, so other coloured draws do not
            // disturb the result.
            if (!d.textured.empty()) quads++;
            if (!d.coloured.empty() && d.coloured[0].colour == 0xFF8080FF) boxes++;
        }
        // A label and a candidate per row.
        EXPECT_EQ(quads, row.rows * 2) << row.name;
        EXPECT_EQ(boxes, row.boxes) << row.name;
        if (row.rows) {
            EXPECT_NE(font.FindEntry(std::string(1, row.firstCandidate).c_str()), nullptr) << row.name;
        }
        field.FreeCandidateList();
    }
    // Not drawn unless the display is switched on.
    field.candidateDisplay = 0;
    std::vector<uint8_t> b = block(3, 0, 9);
    field.candidates = static_cast<uint8_t*>(AllocAligned(b.size(), 16));
    memcpy(field.candidates, b.data(), b.size());
    rec.draws.clear();
    field.DrawCandidateList(10, 10, 10, 1.0f, 0xFF000000, nullptr, &font);
    EXPECT_TRUE(rec.draws.empty());
    // Candidate notifications read what the system gives: no list here.
    EXPECT_EQ(field.HandleWindowMessage(nullptr, WMSG_IME_NOTIFY, IME_NOTIFY_OPENCANDIDATE, 0), 1u);
    // The block assigned above is gone as well: the notification replaces the old list even when
    // there is no new one.
    EXPECT_EQ(field.candidates, nullptr);
}
} // namespace
