// The window's message queue as the start-up's waits see it.
#include "platform/window/window.h"

#include <gtest/gtest.h>

namespace {
// Takes messages until none is left. A successful peek has to remove its message, or this loop
// would not end. The queue is shared by the tests, so they drain it first to keep leftovers out of
// their own counts.
void Drain() {
    WindowMessage m;
    while (WindowPeekMessage(&m)) {
    }
}

TEST(WindowQueueTest, QuitIsPendingWhileACloseOrTheQuitMessageWaits) {
    Drain();
    EXPECT_FALSE(WindowQuitPending());
    struct Row {
        uint32_t message;
        bool pending;
    };
    const Row rows[] = {{WMSG_KEYDOWN, false}, {WMSG_CHAR, false}, {WMSG_CLOSE, true}, {WMSG_QUIT, true}};
    for (const Row& r : rows) {
        // Posted first so that the message under test is second in the queue: looking at the front
        // message alone would miss the close or quit.
        WindowPostMessage(WMSG_ACTIVATE, 1, 0);
        WindowPostMessage(r.message, 0, 0);
        EXPECT_EQ(WindowQuitPending(), r.pending) << r.message;
        // Only while it waits: once taken, nothing is pending any more.
        Drain();
        EXPECT_FALSE(WindowQuitPending()) << r.message;
    }
}
} // namespace

#include "platform/window/ime.h"
#include "tests/support/raw_device_fixture.h"

#include <SDL.h>
#include <cstring>
#include <string>
#include <vector>

namespace {
// The window layer over real system events: text input and the input method's composition
// become character and composition messages, with the composition's strings readable while
// each message is handled.
class WindowTextTest : public RawDeviceTest {
  protected:
    // A message left from an earlier test would shift the indexes that the tests check.
    void SetUp() override { Drain(); }

    // Owns copies of the strings, because the input method's buffers follow the message being
    // handled and have moved on by the time a test looks.
    struct Taken {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        std::string composition, attributes, result;
    };
    // Pumps and empties the queue, reading the strings straight after each peek, before the next
    // one can replace them.
    static std::vector<Taken> Take() {
        std::vector<Taken> out;
        WindowMessage m;
        while (WindowPeekMessage(&m)) {
            Taken t{m.message, m.wParam, m.lParam, {}, {}, {}};
            char buffer[512];
            if (m.message == WMSG_IME_COMPOSITION) {
                // The returned count is the length, so no terminator is needed, and a count of 0
                // gives an empty string without reading the uninitialised buffer.
                t.composition.assign(buffer, ImeGetCompositionString(IME_GCS_COMPSTR, buffer, sizeof buffer));
                t.attributes.assign(buffer, ImeGetCompositionString(IME_GCS_COMPATTR, buffer, sizeof buffer));
                t.result.assign(buffer, ImeGetCompositionString(IME_GCS_RESULTSTR, buffer, sizeof buffer));
            }
            out.push_back(t);
        }
        return out;
    }
    static void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event is zeroed and one byte is held back, so text that is too long is cut but stays
        // terminated.
        strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
};

TEST_F(WindowTextTest, PlainTypingIsCharacterMessages) {
    PushText("ab");
    std::vector<Taken> t = Take();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].message, uint32_t(WMSG_CHAR));
    EXPECT_EQ(t[0].wParam, uintptr_t('a'));
    EXPECT_EQ(t[1].wParam, uintptr_t('b'));
}

TEST_F(WindowTextTest, ALongResultSplitOverEventsIsOneResult) {
    // Eleven characters of three UTF-8 bytes each arrive as two events.
    const std::string first = "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
                              "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD";
    // SDL's text field holds 32 bytes with its terminator. Ten characters take 30 bytes and fit;
    // the eleventh would need 33, so it goes in a second event.
    PushText(first.c_str());
    PushText("\xE6\x96\x87");
    std::vector<Taken> t = Take();
    // Both events are queued before the first peek, which lets the window layer join them into one
    // message.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].message, uint32_t(WMSG_IME_COMPOSITION));
    EXPECT_EQ(uint32_t(t[0].lParam), uint32_t(IME_GCS_RESULTSTR));
    std::string expected;
    for (int i = 0; i < 10; i++)
        expected += "\xD6\xD0";
    expected += "\xCE\xC4";
    // Each three-byte UTF-8 character becomes two bytes in the game's encoding, so 33 bytes go in
    // and 22 come out.
    EXPECT_EQ(t[0].result, expected);
}

TEST_F(WindowTextTest, CompositionStartsUpdatesAndEnds) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    strcpy(e.edit.text, "\xE4\xB8\xAD\xE6\x96\x87");
    e.edit.start = 0;
    // Start 0 and length 1 select the first of the two characters. Attributes are given per
    // converted byte, not per character, so the expected string is 1, 1 for the selected character
    // and 2, 2 for the other.
    e.edit.length = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    strcpy(e.edit.text, "");
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::vector<Taken> t = Take();
    // The first event yields the start and an update, the second an empty update and the end.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].message, uint32_t(WMSG_IME_STARTCOMPOSITION));
    EXPECT_EQ(t[1].message, uint32_t(WMSG_IME_COMPOSITION));
    EXPECT_EQ(uint32_t(t[1].lParam), uint32_t(IME_GCS_COMPSTR | IME_GCS_COMPATTR));
    EXPECT_EQ(t[1].composition, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(t[1].attributes, std::string("\1\1\2\2", 4));
    // The ending composition message carries nothing; the strings of each message stay
    // with it even when later ones wait behind it.
    EXPECT_EQ(t[2].message, uint32_t(WMSG_IME_COMPOSITION));
    EXPECT_EQ(t[2].lParam, 0);
    EXPECT_EQ(t[2].composition, "");
    EXPECT_EQ(t[3].message, uint32_t(WMSG_IME_ENDCOMPOSITION));
    EXPECT_EQ(ImeGetCandidateList(0, nullptr, 0), 0u);
}

TEST_F(WindowTextTest, KeyStateAndControlEnter) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // No scancode is set, so the key must be recognised from the keysym alone.
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LCTRL | KMOD_LSHIFT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::vector<Taken> t = Take();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].message, uint32_t(WMSG_KEYDOWN));
    EXPECT_EQ(t[1].message, uint32_t(WMSG_CHAR));
    // With Control held, Enter arrives as a line feed.
    EXPECT_EQ(t[1].wParam, uintptr_t('\n'));
    // No Shift key event was pushed: the state comes from the modifier bits carried by the Enter
    // event. 0x8000 is the high bit, meaning held down.
    EXPECT_EQ(WindowGetKeyState(VKEY_SHIFT), 0x8000);
    EXPECT_EQ(WindowGetKeyState(VKEY_RETURN), 0x8000);
    e.type = SDL_KEYUP;
    e.key.keysym.mod = 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The messages are not needed, but the key-up takes effect only when the queue is pumped.
    Take();
    EXPECT_EQ(WindowGetKeyState(VKEY_SHIFT), 0);
    EXPECT_EQ(WindowGetKeyState(VKEY_RETURN), 0);
}
} // namespace
