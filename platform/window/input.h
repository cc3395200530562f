// Keyboard, mouse and joysticks as raw device states, over SDL2.
// Works without a window (the configuration tool reads joysticks only).
// While the game window lacks the input focus every read reports "unavailable".
#pragma once

#include <cstdint>

enum { INPUT_MAX_JOYSTICKS = 16, INPUT_JOYSTICK_BUTTONS = 128, INPUT_AXIS_RANGE = 1000 };

// Relative movement since the last read, and eight buttons (0 left, 1 right, 2 middle, 3-4 extra).
struct InputMouseState {
    int32_t x, y, wheel;
    uint8_t buttons[8];
};

// Axes -1000..1000; hats in hundredths of degrees clockwise from up, 0xFFFFFFFF centred;
// buttons 1 down, 0 up, numbered as the device reports them.
struct InputJoystickState {
    int32_t x, y, z, rx, ry, rz;
    int32_t sliders[2];
    uint32_t pov[4];
    uint8_t buttons[INPUT_JOYSTICK_BUTTONS];
};

// Starts the event and joystick subsystems and opens the attached joysticks in system order
// (at most 16, no hot-plug). 0 when SDL's events cannot be started.
int InputOpen();
void InputClose();
int InputGetJoystickCount();

// Each read fills the state and returns 1, or zeroes it and returns 0 when the device cannot
// be read now (no focus, no such joystick).
int InputReadKeyboard(uint8_t state[256]);
int InputReadMouse(InputMouseState* state);
int InputReadJoystick(int index, InputJoystickState* state);

// An SDL axis value (-32768..32767) scaled to -1000..1000.
int32_t InputScaleAxis(int value);

// Injection for tests: while on, the reads return the injected devices instead of SDL's,
// and InputOpen takes the injected joystick count without touching SDL.
void InputInjectEnable(bool on);
void InputInjectFocus(bool focused);
void InputInjectKey(uint8_t keyCode, bool down);
void InputInjectMouse(const InputMouseState& state);
void InputInjectJoystickCount(int count);
void InputInjectJoystick(int index, const InputJoystickState& state);
// Clears every injected key, button, axis and the joystick count; focus on.
void InputInjectReset();
