// The key page's rows and the joystick button capture.
#include "config_tool/key_capture.h"

// Ties each row of the key page to a button slot and edits a player's ten-slot map, with the new
// button coming from a polling wait. Slot 8 has no row.
const KeyRow KEY_ROWS[KEY_ROW_COUNT] = {
    {1033, 1042, 3}, {1034, 1043, 0}, {1035, 1044, 1}, {1036, 1045, 2}, {1037, 1046, 4},
    {1038, 1047, 5}, {1039, 1048, 7}, {1040, 1049, 6}, {1041, 1050, 9},
};

void AssignKeyMapButton(uint8_t map[KEY_SLOT_COUNT], int slot, uint8_t button) {
    if (slot < 0 || slot >= KEY_SLOT_COUNT) return;
    // Saved before the overwrite to make a swap: from the reset map, giving slot 2 button 5 leaves
    // slot 5 with button 2.
    uint8_t previous = map[slot];
    for (int i = 0; i < KEY_SLOT_COUNT; ++i) {
        if (i != slot && map[i] == button) map[i] = previous;
    }
    map[slot] = button;
}

void ResetKeyMapButtons(uint8_t map[KEY_SLOT_COUNT]) {
    for (int i = 0; i < KEY_SLOT_COUNT; ++i)
        map[i] = uint8_t(i);
}

int WaitForJoystickButton(const JoystickSource& source) {
    for (int round = 0; round < KEY_CAPTURE_ROUNDS; ++round) {
        source.poll();
        for (int b = 0; b < KEY_CAPTURE_BUTTONS; ++b) {
            // The lowest number wins, and a button already held counts at once.
            if (source.buttonDown(0, b)) return b;
        }
        source.sleep(KEY_CAPTURE_SLEEP_MS);
    }
    return -1;
}
