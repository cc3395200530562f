// What a lobby screen reads of one frame's input: player 0's newly pressed buttons and the
// keys the text rows and the room's lobby tab use.
#pragma once

#include <cstdint>

enum : uint16_t {
    LOBBY_UP = 0x0001,
    LOBBY_DOWN = 0x0002,
    LOBBY_LEFT = 0x0004,
    LOBBY_RIGHT = 0x0008,
    LOBBY_CONFIRM = 0x0010,
    LOBBY_CANCEL = 0x0020,
    LOBBY_MENU = 0x2000,
};

struct CLobbyInput {
    uint16_t pressed = 0;      // player 0's buttons pressed this frame
    bool enterPressed = false; // Return or keypad Enter pressed this frame
    bool enterHeld = false;    // either of them down
    bool shiftHeld = false;    // either Shift key down
    bool f1Pressed = false;
};

// The current frame's input.
CLobbyInput ReadLobbyInput();
