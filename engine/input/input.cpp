// Player button words from the keyboard, the mouse and the joysticks.
#include "engine/input/input.h"
#include "engine/app_window.h"
#include "engine/frame_timer.h"
#include "platform/window/window.h"

#include <cmath>
#include <cstring>

namespace {
// Keys of logical bits 0..13, in bit order.
const uint8_t KeyboardMap[14] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_Z, DIK_X, DIK_C,
                                 DIK_A,  DIK_S,    DIK_D,    DIK_Q,     DIK_W, DIK_E, DIK_RETURN};

// All state of the module, filled by UpdateInput and read by the getters. Entries of joysticks
// from joystickCount on, and of players from polledPlayers on, are not polled. buttonMaps is
// indexed by joystick number when read, not by player.
struct InputModule {
    CAppWindow* owner;
    bool open;
    uint8_t joystickCount;
    uint8_t polledPlayers;
    uint8_t keys[256];
    uint8_t previousKeys[256];
    InputMouseState mouse;
    InputJoystickState joysticks[INPUT_MAX_JOYSTICKS];
    uint8_t buttonMaps[INPUT_PLAYER_COUNT][INPUT_MAPPED_BUTTONS];
    uint32_t usesKeyboard[INPUT_PLAYER_COUNT];
    CPlayerInput players[INPUT_PLAYER_COUNT];
};
InputModule input;

void NoteRead() {
    if (InputWatch.read) InputWatch.read();
}

// The directions are set after the memset because a direction of 0 means up, not none. Each button
// map starts as the identity, and player 0 alone starts on the keyboard.
void ResetPlayers() {
    std::memset(input.players, 0, sizeof(input.players));
    for (CPlayerInput& player : input.players)
        player.direction = INPUT_NO_DIRECTION;
    for (auto& map : input.buttonMaps)
        for (int i = 0; i < INPUT_MAPPED_BUTTONS; ++i)
            map[i] = static_cast<uint8_t>(i);
    for (uint32_t& flag : input.usesKeyboard)
        flag = 0;
    input.usesKeyboard[0] = 1;
}

// Fills bits 0 to 13 only; UpdateInput adds the two mouse bits above them.
ButtonMask KeyboardBits() {
    ButtonMask bits = 0;
    for (int i = 0; i < 14; ++i)
        if (input.keys[KeyboardMap[i]]) bits |= static_cast<ButtonMask>(1u << i);
    return bits;
}

// A joystick number past the connected ones gives no buttons, which UpdateInput relies on when
// more players want a stick than there are.
ButtonMask JoystickBits(int k) {
    if (k >= INPUT_MAX_JOYSTICKS || k >= input.joystickCount) return 0;
    const InputJoystickState& state = input.joysticks[k];
    ButtonMask bits = 0;
    // Y grows downwards, so a negative value is up. The comparison is strict: -800 sets nothing,
    // -801 sets the bit.
    if (state.y < -INPUT_AXIS_THRESHOLD) bits |= BUTTON_UP;
    if (state.y > INPUT_AXIS_THRESHOLD) bits |= BUTTON_DOWN;
    if (state.x < -INPUT_AXIS_THRESHOLD) bits |= BUTTON_LEFT;
    if (state.x > INPUT_AXIS_THRESHOLD) bits |= BUTTON_RIGHT;
    for (int i = 0; i < INPUT_MAPPED_BUTTONS; ++i) {
        uint8_t button = input.buttonMaps[k][i];
        // AssignJoystickButton stores whatever byte it is given, so the range is checked before
        // indexing.
        if (button < INPUT_JOYSTICK_BUTTONS && state.buttons[button])
            bits |= static_cast<ButtonMask>(BUTTON_0 << i);
    }
    return bits;
}

float AddCapped(float timer, float add) {
    float sum = timer + add;
    return sum > INPUT_TIMER_CAP ? INPUT_TIMER_CAP : sum;
}
} // namespace

void StepPadRow(CPlayerInput* row, ButtonMask before, ButtonMask now, float add) {
    // The previous step's edges are saved before they are overwritten, because the press and
    // release timers restart one step after the edge.
    const ButtonMask lastPressed = row->pressed;
    const ButtonMask lastReleased = row->released;
    // Going from 0x0011 to 0x0012 sets pressed to 0x0002 and released to 0x0001; the button in
    // 0x0010 stays held and gives no edge.
    row->pressed = static_cast<ButtonMask>(now & ~before);
    row->released = static_cast<ButtonMask>(~now & before);
    row->held = now;
    row->notHeld = static_cast<uint16_t>(~now);
    for (int i = 0; i < INPUT_BUTTON_BITS; ++i) {
        const ButtonMask bit = static_cast<ButtonMask>(1u << i);
        // In the step of a press the timer still runs on, so it shows the time since the previous
        // press; the next step sets it to 0.
        row->pressTimers[i] = (lastPressed & bit) ? 0.0f : AddCapped(row->pressTimers[i], add);
        row->releaseTimers[i] = (lastReleased & bit) ? 0.0f : AddCapped(row->releaseTimers[i], add);
        if (now & bit) {
            row->holdTimers[i] = AddCapped(row->holdTimers[i], add);
            row->idleTimers[i] = 0.0f;
        } else {
            row->idleTimers[i] = AddCapped(row->idleTimers[i], add);
            row->holdTimers[i] = 0.0f;
        }
    }
}

CInputWatch InputWatch = {};

float DigitalDirection(ButtonMask held) {
    bool up = held & BUTTON_UP, down = held & BUTTON_DOWN;
    bool left = held & BUTTON_LEFT, right = held & BUTTON_RIGHT;
    // Diagonals are tested before single arrows, or they would never be reached. With opposite
    // arrows held, left beats right and up beats down.
    if (left && up) return 315.0f;
    if (left && down) return 225.0f;
    if (right && up) return 45.0f;
    if (right && down) return 135.0f;
    if (left) return 270.0f;
    if (right) return 90.0f;
    if (up) return 0.0f;
    if (down) return 180.0f;
    return INPUT_NO_DIRECTION;
}

float AnalogDirection(int32_t x, int32_t y) {
    // Both axes must be inside, so the dead zone is a square: (249, 249) gives none, (250, 0)
    // gives 90.
    if (std::abs(x) < INPUT_DEAD_ZONE && std::abs(y) < INPUT_DEAD_ZONE) return INPUT_NO_DIRECTION;
    float fx = static_cast<float>(x) * 0.001f;
    float fy = static_cast<float>(y) * 0.001f;
    // atan2 measures from the right, and Y down makes it run clockwise, so adding 90 puts zero at
    // up. (0, -1000) gives -90 + 90 = 0; (-1000, -1000) gives -135 + 90 = -45, then 315.
    float angle = static_cast<float>(std::atan2(fy, fx) * (180.0 / 3.14159265358979323846)) + 90.0f;
    if (angle < 0.0f) angle += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must wrap to 0 to keep the
    // range half open.
    if (angle >= 360.0f) angle -= 360.0f;
    return angle;
}

int InitInput(CAppWindow* owner) {
    input.owner = owner;
    if (!InputOpen()) {
        // "DirectInput8程序生成失败", "错误"
        ShowMessageBox("DirectInput8\xB3\xCC\xD0\xF2\xC9\xFA\xB3\xC9\xCA\xA7\xB0\xDC", "\xB4\xED\xCE\xF3");
        return 0;
    }
    input.open = true;
    int count = InputGetJoystickCount();
    // Clamped while still an int, since a larger count could wrap in the uint8_t.
    input.joystickCount = static_cast<uint8_t>(count > INPUT_MAX_JOYSTICKS ? INPUT_MAX_JOYSTICKS : count);
    // One player more than the sticks leaves room for the keyboard player: two sticks poll three
    // players.
    int polled = input.joystickCount + 1;
    input.polledPlayers = static_cast<uint8_t>(polled > INPUT_PLAYER_COUNT ? INPUT_PLAYER_COUNT : polled);
    std::memset(input.keys, 0, sizeof(input.keys));
    std::memset(input.previousKeys, 0, sizeof(input.previousKeys));
    std::memset(&input.mouse, 0, sizeof(input.mouse));
    std::memset(input.joysticks, 0, sizeof(input.joysticks));
    ResetPlayers();
    return 1;
}

// Clearing open makes a repeated call skip InputClose, and the zero counts stop UpdateInput from
// polling sticks or players.
void ShutdownInput() {
    if (input.open) InputClose();
    input.open = false;
    input.joystickCount = 0;
    input.polledPlayers = 0;
}

void UpdateInput() {
    // Must come before the new read, as IsKeyPressed and the keysChanged test compare the two
    // arrays.
    std::memcpy(input.previousKeys, input.keys, sizeof(input.keys));
    InputReadKeyboard(input.keys);
    if (InputWatch.keysChanged && std::memcmp(input.previousKeys, input.keys, sizeof(input.keys)) != 0)
        InputWatch.keysChanged(input.keys);
    InputReadMouse(&input.mouse);
    for (int j = 0; j < input.joystickCount; ++j)
        InputReadJoystick(j, &input.joysticks[j]);

    // The mouse buttons go to each polled player, whether on the keyboard or a stick.
    ButtonMask mouseBits = 0;
    if (input.mouse.buttons[0]) mouseBits |= BUTTON_MOUSE_LEFT;
    if (input.mouse.buttons[1]) mouseBits |= BUTTON_MOUSE_RIGHT;
    float add = GetFrameSeconds();
    // Counts sticks apart from players, so keyboard players use none up: with player 0 on the
    // keyboard, player 1 reads stick 0. Changing a player's keyboard flag therefore shifts the
    // sticks of those after it.
    int k = 0;
    for (int p = 0; p < input.polledPlayers; ++p) {
        CPlayerInput& player = input.players[p];
        ButtonMask now;
        if (input.usesKeyboard[p]) {
            now = static_cast<ButtonMask>(KeyboardBits() | mouseBits);
            player.joystickIndex = INPUT_KEYBOARD_INDEX;
        } else {
            now = static_cast<ButtonMask>(JoystickBits(k) | mouseBits);
            player.joystickIndex = static_cast<uint8_t>(k);
            ++k;
        }
        // Runs before the direction is set, because DigitalDirection needs the held word of this
        // poll.
        StepPadRow(&player, player.held, now, add);
        // A joystick record takes the stick's angle; the keyboard (or no stick) the arrows'.
        const InputJoystickState* stick =
            player.joystickIndex == INPUT_KEYBOARD_INDEX ? nullptr : GetJoystickState(player.joystickIndex);
        player.direction = stick ? AnalogDirection(stick->x, stick->y) : DigitalDirection(player.held);
    }
}

// Points into the live record, which the next UpdateInput changes in place. A player that is not
// polled still gets a record rather than null.
CPlayerInput* GetPlayerInput(uint8_t player) {
    NoteRead();
    return player < INPUT_PLAYER_COUNT ? &input.players[player] : nullptr;
}

// Takes effect at the next UpdateInput; InitInput sets the flags back to their defaults.
void SetPlayerUsesKeyboard(uint8_t player, uint32_t flag) {
    if (player < INPUT_PLAYER_COUNT) input.usesKeyboard[player] = flag;
}

void AssignJoystickButton(uint8_t map, uint16_t bit, uint8_t button) {
    if (map >= INPUT_PLAYER_COUNT) return;
    int j = -1;
    // Needs an exact match, so a word with several bits set names no entry.
    for (int i = 0; i < INPUT_MAPPED_BUTTONS; ++i)
        if (bit == (BUTTON_0 << i)) j = i;
    // Only the ten button bits name an entry.
    if (j < 0) return;
    uint8_t* entries = input.buttonMaps[map];
    uint8_t old = entries[j];
    // Swaps so that no button is lost: in an identity map, giving bit 0x0010 button 3 sets entry 3
    // to the old button 0 and entry 0 to 3.
    for (int i = 0; i < INPUT_MAPPED_BUTTONS; ++i)
        if (i != j && entries[i] == button) entries[i] = old;
    entries[j] = button;
}

// Out-of-range arguments also give 0, which callers can't tell from joystick button 0.
uint8_t GetJoystickButtonMap(uint8_t map, uint8_t entry) {
    if (map >= INPUT_PLAYER_COUNT || entry >= INPUT_MAPPED_BUTTONS) return 0;
    return input.buttonMaps[map][entry];
}

int IsKeyDown(uint8_t key) {
    NoteRead();
    return input.keys[key];
}
int WasKeyDown(uint8_t key) {
    NoteRead();
    return input.previousKeys[key];
}
// True from the poll that first sees the key down until the next one, so reading it twice in
// between gives the same answer.
bool IsKeyPressed(uint8_t key) {
    NoteRead();
    return input.keys[key] && !input.previousKeys[key];
}

int IsAnyKeyDown() {
    NoteRead();
    for (int i = 0; i < 255; ++i)
        if (input.keys[i]) return 1;
    return 0;
}

// Unlike the key and player getters, the mouse and joystick ones do not notify InputWatch.
const InputMouseState* GetMouseState() {
    return &input.mouse;
}

const InputJoystickState* GetJoystickState(uint8_t joystick) {
    if (joystick >= INPUT_MAX_JOYSTICKS || joystick >= input.joystickCount) return nullptr;
    return &input.joysticks[joystick];
}

int IsJoystickButtonDown(uint8_t joystick, uint8_t button) {
    const InputJoystickState* state = GetJoystickState(joystick);
    if (!state || button >= INPUT_JOYSTICK_BUTTONS) return 0;
    return state->buttons[button];
}

uint8_t GetJoystickCount() {
    return input.joystickCount;
}
CAppWindow* GetInputOwner() {
    return input.owner;
}
