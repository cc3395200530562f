// Key capture's joystick: joystick 0 of the platform's input, read without a game window.
#pragma once

#include "config_tool/key_capture.h"

// Opens the joysticks; 0 when the input layer cannot start (the tool then finds no joystick).
int StartToolJoysticks();
void StopToolJoysticks();
const JoystickSource& ToolJoystickSource();
