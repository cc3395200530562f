// Drives the title scene's update in-process: injected keys and joystick buttons, a fixed
// frame time, the scene's sounds loaded into their slots on a silent mixer.
#pragma once

#include "engine/input/input.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

class TitleTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Input again with this many joysticks (buttons up).
    static void StartInput(int joysticks);
    // One update of `ms` with exactly these keys down, then the menu draw's ring step.
    static void Frame(std::initializer_list<uint8_t> keys = {}, uint32_t ms = 17);
    // A key down for one frame, then a frame with it up.
    static void Press(uint8_t key);
    // Frames with these keys down until the scene is at the sub-state and step; false when
    // it is not there after `limit` frames.
    static bool RunTo(uint8_t subState, uint8_t step, std::initializer_list<uint8_t> keys = {},
                      int limit = 2000);
    // Straight to the idle menu (sub-state 1, step 2, both alphas 255) on `cursor`.
    static void StartAtMenu(uint8_t cursor = 0);
    static void SetJoystickButton(int joystick, int button, bool down);

    // The menu sounds (10 cursor, 11 decide, 12 cancel) started since the last call.
    static std::vector<uint16_t> TakeMenuSounds();
    static bool Playing(uint16_t id);
    // True when the quit message was posted since the last call (the queue is drained).
    static bool TakeQuit();
};
