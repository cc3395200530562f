// Each player's logical button word with edges, timers and direction, polled once per update.
#pragma once

#include "platform/window/input.h"
#include "platform/window/input_keys.h"

#include <cstdint>

struct CAppWindow;

typedef uint16_t ButtonMask;

enum : ButtonMask {
    BUTTON_UP = 0x0001,
    BUTTON_DOWN = 0x0002,
    BUTTON_LEFT = 0x0004,
    BUTTON_RIGHT = 0x0008,
    BUTTON_0 = 0x0010,
    BUTTON_9 = 0x2000,
    BUTTON_MOUSE_LEFT = 0x4000,
    BUTTON_MOUSE_RIGHT = 0x8000,
};

enum {
    INPUT_PLAYER_COUNT = 16,
    INPUT_BUTTON_BITS = 16,
    INPUT_MAPPED_BUTTONS = 10,
    INPUT_KEYBOARD_INDEX = 0xFF,
    // A stick beyond this (of 1000) sets a direction bit.
    INPUT_AXIS_THRESHOLD = 800,
    // A stick within this of the centre gives no analog direction.
    INPUT_DEAD_ZONE = 250,
};
constexpr float INPUT_TIMER_CAP = 600.0f;
constexpr float INPUT_NO_DIRECTION = -1.0f;

struct CPlayerInput {
    ButtonMask pressed;
    ButtonMask held;
    ButtonMask released;
    uint16_t notHeld;
    // Degrees clockwise from up in [0, 360), or -1.0 for none.
    float direction;
    float pressTimers[INPUT_BUTTON_BITS];
    float releaseTimers[INPUT_BUTTON_BITS];
    float holdTimers[INPUT_BUTTON_BITS];
    float idleTimers[INPUT_BUTTON_BITS];
    // The joystick read at the last poll, or 0xFF for the keyboard.
    uint8_t joystickIndex;
};

// A watcher of the input (the shell's state report for the tests that play the game): each
// entry may be null, and nothing is called until one is installed.
struct CInputWatch {
    // A read of a player's buttons or of the keyboard.
    void (*read)();
    // A poll whose keyboard state differs from the poll before: the keys down now.
    void (*keysChanged)(const uint8_t keys[256]);
};
extern CInputWatch InputWatch;

int InitInput(CAppWindow* owner);
void ShutdownInput();
// One poll of every device and of the polled players; timers advance by the frame seconds.
void UpdateInput();

CPlayerInput* GetPlayerInput(uint8_t player);
void SetPlayerUsesKeyboard(uint8_t player, uint32_t flag);
// Gives logical button `bit` (0x0010..0x2000) of map n the joystick button; the button's old
// holder in that map takes the bit's old button.
void AssignJoystickButton(uint8_t map, uint16_t bit, uint8_t button);
// Entry i of map n: the joystick button of logical button i.
uint8_t GetJoystickButtonMap(uint8_t map, uint8_t entry);

int IsKeyDown(uint8_t key);
int WasKeyDown(uint8_t key);
bool IsKeyPressed(uint8_t key);
int IsAnyKeyDown();
const InputMouseState* GetMouseState();
const InputJoystickState* GetJoystickState(uint8_t joystick);
int IsJoystickButtonDown(uint8_t joystick, uint8_t button);
uint8_t GetJoystickCount();
CAppWindow* GetInputOwner();

// One step of a pad row (a polled player's record, or a network battle's row of a slot) to the
// buttons held now; `before` is the word held at the step before (the row's own held word
// unless something blanked the row since). Sets the pressed and released edges against it and
// the held and not-held words, and runs every timer by `add` seconds (capped at 600): a press
// or release timer restarts one step after its edge, the hold timer counts from the step of
// the press and the idle timer from the step of the release. The direction is the caller's.
void StepPadRow(CPlayerInput* row, ButtonMask before, ButtonMask now, float add);
// The direction of a held word from the arrows: 0 up, 90 right ... or -1.0.
float DigitalDirection(ButtonMask held);
// The direction of a stick (axes -1000..1000, Y down), or -1.0 inside the dead zone.
float AnalogDirection(int32_t x, int32_t y);
