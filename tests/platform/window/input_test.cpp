// Raw devices: key codes from SDL scancodes, axis scaling, the injected devices and focus.
#include "platform/window/input.h"
#include "platform/window/input_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

// Checks key mapping, axis scaling and device reads by calling the input functions directly. The
// device tests share global injection state: the one that injects turns injection on before
// opening, and clears it and turns it off after closing, so the last one opens without it.
TEST(InputKeys, ScancodesMapToTheGameKeyCodes) {
    const struct {
        int scancode;
        // The arrows are listed twice, by DIK_ constant and by number, so both rows pass only if
        // DIK_UP is 0xC8 and so on. A scancode without a key code gives 0.
        uint8_t key;
    } rows[] = {
        {SDL_SCANCODE_UP, DIK_UP},       {SDL_SCANCODE_DOWN, DIK_DOWN}, {SDL_SCANCODE_LEFT, DIK_LEFT},
        {SDL_SCANCODE_RIGHT, DIK_RIGHT}, {SDL_SCANCODE_Z, 0x2C},        {SDL_SCANCODE_X, 0x2D},
        {SDL_SCANCODE_C, 0x2E},          {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_S, 0x1F},
        {SDL_SCANCODE_D, 0x20},          {SDL_SCANCODE_Q, 0x10},        {SDL_SCANCODE_W, 0x11},
        {SDL_SCANCODE_E, 0x12},          {SDL_SCANCODE_RETURN, 0x1C},   {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},          {SDL_SCANCODE_0, 0x0B},        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_LSHIFT, 0x2A},     {SDL_SCANCODE_RSHIFT, 0x36},   {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F8, 0x42},         {SDL_SCANCODE_KP_7, 0x47},     {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_4, 0x4B},       {SDL_SCANCODE_KP_6, 0x4D},     {SDL_SCANCODE_KP_1, 0x4F},
        {SDL_SCANCODE_KP_0, 0x52},       {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_DOWN, 0xD0},       {SDL_SCANCODE_LEFT, 0xCB},     {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_AUDIOPLAY, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(KeyCodeFromScancode(row.scancode), row.key) << row.scancode;

    // No two scancodes share a key code.
    int owners[256] = {};
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        if (uint8_t key = KeyCodeFromScancode(s)) {
            // Key code 0 is skipped above because many scancodes may share it. The first owner of
            // a key sees 0 before the increment; a second would see 1 and fail.
            EXPECT_EQ(owners[key]++, 0) << int(key);
        }

    uint8_t sdlState[SDL_NUM_SCANCODES] = {};
    sdlState[SDL_SCANCODE_Z] = 1;
    sdlState[SDL_SCANCODE_KP_ENTER] = 1;
    // Left uninitialised on purpose of the check: the conversion has to write all 256 bytes, or
    // leftovers would upset the sum below.
    uint8_t state[256];
    KeyStateFromScancodes(sdlState, SDL_NUM_SCANCODES, state);
    int down = 0;
    for (uint8_t b : state)
        down += b;
    EXPECT_EQ(down, 2);
    EXPECT_EQ(state[DIK_Z], 1);
    EXPECT_EQ(state[DIK_NUMPADENTER], 1);
}

TEST(InputAxes, SdlAxesScaleToAThousand) {
    const struct {
        int value;
        // The divisor is 32767: 26214 * 1000 / 32767 is 800.01, giving 800. The extra negative
        // step, -32768, gives -1000.03 and still ends at -1000.
        int32_t scaled;
    } rows[] = {{0, 0},       {32767, 1000}, {-32768, -1000}, {-32767, -1000},
                {26214, 800}, {26247, 801},  {16384, 500}};
    for (const auto& row : rows)
        EXPECT_EQ(InputScaleAxis(row.value), row.scaled) << row.value;
}

TEST(InputDevices, NothingIsReadWithoutFocus) {
    InputInjectEnable(true);
    InputInjectReset();
    InputInjectJoystickCount(1);
    ASSERT_EQ(InputOpen(), 1);
    InputInjectKey(DIK_Z, true);
    InputMouseState mouse{5, -3, 1, {1, 1}};
    InputInjectMouse(mouse);
    InputJoystickState stick{};
    stick.x = 1000;
    stick.buttons[3] = 1;
    InputInjectJoystick(0, stick);

    uint8_t keys[256];
    InputMouseState m;
    InputJoystickState j;
    EXPECT_EQ(InputReadKeyboard(keys), 1);
    EXPECT_EQ(keys[DIK_Z], 1);
    EXPECT_EQ(InputReadMouse(&m), 1);
    EXPECT_EQ(m.x, 5);
    EXPECT_EQ(InputReadJoystick(0, &j), 1);
    EXPECT_EQ(j.buttons[3], 1);
    EXPECT_EQ(InputReadJoystick(1, &j), 0);

    // The injected key, mouse and stick stay set. The buffers still hold the earlier values, so
    // the zeros below show that a refused read also clears its output.
    InputInjectFocus(false);
    EXPECT_EQ(InputReadKeyboard(keys), 0);
    EXPECT_EQ(keys[DIK_Z], 0);
    EXPECT_EQ(InputReadMouse(&m), 0);
    EXPECT_EQ(m.buttons[0], 0);
    EXPECT_EQ(InputReadJoystick(0, &j), 0);
    EXPECT_EQ(j.x, 0);
    EXPECT_EQ(j.buttons[3], 0);
    InputClose();
    InputInjectReset();
    InputInjectEnable(false);
}

TEST(InputDevices, OpensWithoutAWindow) {
    ASSERT_EQ(InputOpen(), 1);
    EXPECT_GE(InputGetJoystickCount(), 0);
    uint8_t keys[256];
    // The result is ignored because it depends on the machine's focus and devices.
    InputReadKeyboard(keys);
    InputMouseState m;
    InputReadMouse(&m);
    InputClose();
}
