// Raw device states over SDL2, with an injected set of devices for tests.
#include "platform/window/input.h"
#include "platform/window/input_keys.h"
#include "platform/window/window_internal.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace {
// These two flags record which subsystems InputOpen started, so that InputClose shuts down just
// those.
bool sdlStarted = false;
bool joysticksStarted = false;
int joystickCount = 0;
// With real devices the first joystickCount entries are open and the rest null.
SDL_Joystick* joysticks[INPUT_MAX_JOYSTICKS];
// Summed up by WatchWheel until InputReadMouse takes it. Atomic because SDL may run an event watch
// on a different thread from the reader.
std::atomic<int32_t> wheelMovement{0};

// Stands in for the real devices while on is set. Values stay until injected again, so injected
// mouse movement is reported by each read rather than used up.
struct InjectedDevices {
    bool on = false;
    bool focused = true;
    uint8_t keys[256] = {};
    InputMouseState mouse = {};
    int joystickCount = 0;
    InputJoystickState joysticks[INPUT_MAX_JOYSTICKS] = {};
};
InjectedDevices injected;

// Collects wheel movement from the event queue whoever pumps it.
int WatchWheel(void*, SDL_Event* e) {
    if (e->type == SDL_MOUSEWHEEL) wheelMovement += e->wheel.y;
    return 0;
}

// Devices read as unavailable while the game window exists without the input focus.
bool HasFocus() {
    if (injected.on) return injected.focused;
    SDL_Window* window = WindowGetSdlWindow();
    if (!window) return true;
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// Hundredths of a degree clockwise from up, so right is 9000 for 90 degrees. A centred hat needs a
// value of its own because 0 already means up.
uint32_t HatAngle(uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 0xFFFFFFFFu;
    }
}

// A zeroed pov would read as a hat pushed up, so the hats are set to the centred value after the
// memset.
void ClearJoystickState(InputJoystickState* state) {
    std::memset(state, 0, sizeof(*state));
    for (uint32_t& pov : state->pov)
        pov = 0xFFFFFFFFu;
}
} // namespace

int32_t InputScaleAxis(int value) {
    // SDL axes run from -32768 to 32767. The product is taken in 64 bits so it cannot overflow.
    // 32767 maps exactly to INPUT_AXIS_RANGE, while -32768 can land just past the negative end,
    // which the clamp catches.
    int32_t scaled = static_cast<int32_t>(static_cast<int64_t>(value) * INPUT_AXIS_RANGE / 32767);
    if (scaled > INPUT_AXIS_RANGE) scaled = INPUT_AXIS_RANGE;
    if (scaled < -INPUT_AXIS_RANGE) scaled = -INPUT_AXIS_RANGE;
    return scaled;
}

int InputOpen() {
    // Closing first lets InputOpen be called again without adding a second event watch or losing
    // open joystick handles.
    InputClose();
    // Injection must be enabled before this call for SDL to be left alone.
    if (injected.on) {
        joystickCount = injected.joystickCount;
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return 0;
    sdlStarted = true;
    SDL_AddEventWatch(WatchWheel, nullptr);
    // Joysticks are optional: without the subsystem there are none.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
        joysticksStarted = true;
        int attached = SDL_NumJoysticks();
        for (int i = 0; i < attached && joystickCount < INPUT_MAX_JOYSTICKS; ++i) {
            SDL_Joystick* joystick = SDL_JoystickOpen(i);
            // A joystick that will not open ends the scan, which leaves no holes in the array.
            if (!joystick) break;
            joysticks[joystickCount++] = joystick;
        }
    }
    return 1;
}

void InputClose() {
    for (int i = 0; i < INPUT_MAX_JOYSTICKS; ++i) {
        // Joysticks are closed while their subsystem is still running.
        if (joysticks[i]) SDL_JoystickClose(joysticks[i]);
        joysticks[i] = nullptr;
    }
    joystickCount = 0;
    if (joysticksStarted) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    joysticksStarted = false;
    if (sdlStarted) {
        SDL_DelEventWatch(WatchWheel, nullptr);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    sdlStarted = false;
    wheelMovement = 0;
}

int InputGetJoystickCount() {
    return joystickCount;
}

int InputReadKeyboard(uint8_t state[256]) {
    // A key held down as the focus goes is reported as up, so it cannot seem stuck to the caller.
    if (!HasFocus()) {
        std::memset(state, 0, 256);
        return 0;
    }
    if (injected.on) {
        std::memcpy(state, injected.keys, 256);
        return 1;
    }
    if (!sdlStarted) {
        std::memset(state, 0, 256);
        return 0;
    }
    int count = 0;
    const uint8_t* scancodes = SDL_GetKeyboardState(&count);
    KeyStateFromScancodes(scancodes, count, state);
    return 1;
}

int InputReadMouse(InputMouseState* state) {
    std::memset(state, 0, sizeof(*state));
    bool focused = HasFocus();
    if (injected.on) {
        if (!focused) return 0;
        *state = injected.mouse;
        return 1;
    }
    if (!sdlStarted) return 0;
    int dx = 0, dy = 0;
    // SDL's relative movement and the wheel sum are both emptied by reading them. This happens
    // before the focus test, so movement made while another window had the focus is dropped
    // instead of arriving as one jump later.
    uint32_t buttons = SDL_GetRelativeMouseState(&dx, &dy);
    int32_t wheel = wheelMovement.exchange(0);
    if (!focused) return 0;
    state->x = dx;
    state->y = dy;
    state->wheel = wheel;
    state->buttons[0] = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) ? 1 : 0;
    state->buttons[1] = (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) ? 1 : 0;
    state->buttons[2] = (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) ? 1 : 0;
    state->buttons[3] = (buttons & SDL_BUTTON(SDL_BUTTON_X1)) ? 1 : 0;
    state->buttons[4] = (buttons & SDL_BUTTON(SDL_BUTTON_X2)) ? 1 : 0;
    return 1;
}

int InputReadJoystick(int index, InputJoystickState* state) {
    // Done before any test, so a failed read also leaves a neutral state with centred hats.
    ClearJoystickState(state);
    if (index < 0 || index >= joystickCount || !HasFocus()) return 0;
    if (injected.on) {
        *state = injected.joysticks[index];
        return 1;
    }
    SDL_Joystick* joystick = joysticks[index];
    if (!joystick) return 0;
    // Fetches fresh values, so the read does not depend on events having been pumped.
    SDL_JoystickUpdate();
    int32_t* axes[6] = {&state->x, &state->y, &state->z, &state->rx, &state->ry, &state->rz};
    int axisCount = SDL_JoystickNumAxes(joystick);
    // Axes 0 to 5 fill x to rz in order, and 6 and 7 go to sliders[0] and sliders[1]; further axes
    // are ignored.
    for (int a = 0; a < axisCount && a < 8; ++a) {
        int32_t value = InputScaleAxis(SDL_JoystickGetAxis(joystick, a));
        if (a < 6)
            *axes[a] = value;
        else
            state->sliders[a - 6] = value;
    }
    int hatCount = SDL_JoystickNumHats(joystick);
    // Hats the device lacks keep the centred value from ClearJoystickState.
    for (int h = 0; h < hatCount && h < 4; ++h)
        state->pov[h] = HatAngle(SDL_JoystickGetHat(joystick, h));
    int buttonCount = SDL_JoystickNumButtons(joystick);
    for (int b = 0; b < buttonCount && b < INPUT_JOYSTICK_BUTTONS; ++b)
        state->buttons[b] = SDL_JoystickGetButton(joystick, b) ? 1 : 0;
    return 1;
}

// Switches the source of later reads. The reported joystick count follows at the next InputOpen or
// InputInjectJoystickCount.
void InputInjectEnable(bool on) {
    injected.on = on;
}
void InputInjectFocus(bool focused) {
    injected.focused = focused;
}
void InputInjectKey(uint8_t keyCode, bool down) {
    injected.keys[keyCode] = down ? 1 : 0;
}
void InputInjectMouse(const InputMouseState& state) {
    injected.mouse = state;
}
void InputInjectJoystickCount(int count) {
    // Clamped because InputReadJoystick uses the count as its bound for indexing the arrays.
    injected.joystickCount = count < 0 ? 0 : (count > INPUT_MAX_JOYSTICKS ? INPUT_MAX_JOYSTICKS : count);
    if (injected.on) joystickCount = injected.joystickCount;
}
void InputInjectJoystick(int index, const InputJoystickState& state) {
    if (index >= 0 && index < INPUT_MAX_JOYSTICKS) injected.joysticks[index] = state;
}
void InputInjectReset() {
    // Carried over the reset, so a test can clear its devices without falling back to the real
    // ones. The focus goes back to true.
    bool on = injected.on;
    injected = InjectedDevices();
    injected.on = on;
    for (InputJoystickState& joystick : injected.joysticks)
        ClearJoystickState(&joystick);
}
