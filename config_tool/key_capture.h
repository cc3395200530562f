// The key page's rows and the joystick button capture.
#pragma once

#include <cstdint>

enum {
    KEY_ROW_COUNT = 9,
    KEY_SLOT_COUNT = 10,
    KEY_CAPTURE_ROUNDS = 375,  // rounds of polling before the capture gives up
    KEY_CAPTURE_BUTTONS = 12,  // buttons 0-11 of joystick 0 are looked at
    KEY_CAPTURE_SLEEP_MS = 16, // pause between rounds: about six seconds in all
};

// One row of the key page: its "KEY n" label, its change button and the logical button slot it sets.
struct KeyRow {
    uint16_t labelId;
    uint16_t buttonId;
    uint8_t slot;
};
extern const KeyRow KEY_ROWS[KEY_ROW_COUNT];

// Gives a slot of a player's map the joystick button b: a slot that held b takes the slot's old button.
void AssignKeyMapButton(uint8_t map[KEY_SLOT_COUNT], int slot, uint8_t button);
// Every slot back to its own button number: 0, 1, ..., 9.
void ResetKeyMapButtons(uint8_t map[KEY_SLOT_COUNT]);

// Where the capture reads the joystick; tests put their own functions here.
struct JoystickSource {
    int (*count)();
    void (*poll)();
    bool (*buttonDown)(int joystick, int button);
    void (*sleep)(uint32_t ms);
};
// Waits, blocking, for a button of joystick 0: the first one found down, or -1 when time runs out.
int WaitForJoystickButton(const JoystickSource& source);
