#include "config_tool/key_capture.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KeyCapture, AssignSwapsWithTheSlotThatHeldTheButton) {
    struct Row {
        int slot;
        uint8_t button;
        uint8_t expected[KEY_SLOT_COUNT];
    };
    const Row rows[] = {
        {9, 3, {0, 1, 2, 9, 4, 5, 6, 7, 8, 3}},   // the menu row takes the attack row's button
        {3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},   // its own button: nothing moves
        {0, 11, {11, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // a button no slot holds
        {2, 8, {0, 1, 8, 3, 4, 5, 6, 7, 2, 9}},   // slot 8 has no row but takes part in the swap
    };
    for (const Row& row : rows) {
        uint8_t map[KEY_SLOT_COUNT];
        ResetKeyMapButtons(map);
        AssignKeyMapButton(map, row.slot, row.button);
        EXPECT_EQ(0, memcmp(map, row.expected, KEY_SLOT_COUNT))
            << "slot " << row.slot << " button " << int(row.button);
    }
}

TEST(KeyCapture, RowsCoverEverySlotButEight) {
    bool seen[KEY_SLOT_COUNT] = {};
    for (const KeyRow& row : KEY_ROWS)
        seen[row.slot] = true;
    for (int s = 0; s < KEY_SLOT_COUNT; ++s)
        EXPECT_EQ(seen[s], s != 8) << s;
}

namespace {
struct FakePad {
    int pressAtRound = -1; // round from which the button is down
    int button = 0;
    int polls = 0;
    uint32_t slept = 0;
} pad;

int PadCount() {
    return 1;
}
void PadPoll() {
    ++pad.polls;
}
bool PadButtonDown(int joystick, int button) {
    return joystick == 0 && pad.pressAtRound >= 0 && pad.polls > pad.pressAtRound && button == pad.button;
}
void PadSleep(uint32_t ms) {
    pad.slept += ms;
}
const JoystickSource PAD = {PadCount, PadPoll, PadButtonDown, PadSleep};
} // namespace

TEST(KeyCapture, WaitTakesTheFirstButtonOrGivesUp) {
    pad = {};
    pad.pressAtRound = 10;
    pad.button = 7;
    EXPECT_EQ(WaitForJoystickButton(PAD), 7);
    EXPECT_EQ(pad.polls, 11);

    pad = {};
    pad.pressAtRound = 0;
    pad.button = 12; // beyond the twelve buttons looked at
    EXPECT_EQ(WaitForJoystickButton(PAD), -1);
    EXPECT_EQ(pad.polls, KEY_CAPTURE_ROUNDS);
    EXPECT_EQ(pad.slept, uint32_t(KEY_CAPTURE_ROUNDS * KEY_CAPTURE_SLEEP_MS));
}
