// Key capture's joystick over the platform's input.
#include "config_tool/tool_joystick.h"

#include "platform/window/input.h"
#include "platform/sys/sys.h"

namespace {
// Adapts the platform's input layer to the function table that key capture reads.
// StartToolJoysticks must succeed before Count can report a joystick. Poll takes a snapshot into
// lastRead and ButtonDown answers from it, so a fresh state needs a new Poll.
bool opened = false;
InputJoystickState lastRead;

int Count() {
    return opened ? InputGetJoystickCount() : 0;
}
void Poll() {
    InputReadJoystick(0, &lastRead);
}
bool ButtonDown(int joystick, int button) {
    return joystick == 0 && button >= 0 && button < INPUT_JOYSTICK_BUTTONS && lastRead.buttons[button] != 0;
}

const JoystickSource SOURCE = {Count, Poll, ButtonDown, SysSleep};
} // namespace

int StartToolJoysticks() {
    // A repeated start does not open the layer twice, so one stop is enough to close it.
    if (!opened) opened = InputOpen() != 0;
    lastRead = InputJoystickState{};
    return opened ? 1 : 0;
}

void StopToolJoysticks() {
    if (opened) InputClose();
    opened = false;
}

const JoystickSource& ToolJoystickSource() {
    return SOURCE;
}
