// The game window and its message queue, over SDL2 video.
#pragma once

#include <cstdint>

// Message numbers as the game's window procedure knows them.
enum WindowMessageId : uint32_t {
    WMSG_DESTROY = 0x0002,
    WMSG_ACTIVATE = 0x0006,
    WMSG_CLOSE = 0x0010,
    WMSG_QUIT = 0x0012,
    WMSG_KEYDOWN = 0x0100,
    WMSG_KEYUP = 0x0101,
    WMSG_CHAR = 0x0102,
    WMSG_SYSKEYDOWN = 0x0104,
    WMSG_SYSKEYUP = 0x0105,
    WMSG_IME_STARTCOMPOSITION = 0x010D,
    WMSG_IME_ENDCOMPOSITION = 0x010E,
    WMSG_IME_COMPOSITION = 0x010F,
    WMSG_IME_NOTIFY = 0x0282,
    WMSG_USER = 0x0400,
};

// Virtual key codes the game reads from key messages.
enum VirtualKey : uint32_t {
    VKEY_BACK = 0x08,
    VKEY_TAB = 0x09,
    VKEY_RETURN = 0x0D,
    VKEY_SHIFT = 0x10,
    VKEY_CONTROL = 0x11,
    VKEY_MENU = 0x12,
    VKEY_ESCAPE = 0x1B,
    VKEY_SPACE = 0x20,
    VKEY_PRIOR = 0x21,
    VKEY_NEXT = 0x22,
    VKEY_END = 0x23,
    VKEY_HOME = 0x24,
    VKEY_LEFT = 0x25,
    VKEY_UP = 0x26,
    VKEY_RIGHT = 0x27,
    VKEY_DOWN = 0x28,
    VKEY_INSERT = 0x2D,
    VKEY_DELETE = 0x2E,
    VKEY_F1 = 0x70,
};

struct WindowMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

typedef intptr_t (*WindowProcFn)(uint32_t message, uintptr_t wParam, intptr_t lParam);

struct WindowDesc {
    const char* title; // CP936
    int clientWidth;
    int clientHeight;
    int iconId;
    WindowProcFn proc;
};

// 1 on success. Creates one window, centred, not resizable, and shows it.
int WindowCreate(const WindowDesc* desc);
void WindowDestroy();
// Display size of the screen the window is on (or the first display).
void WindowGetScreenSize(int* width, int* height);
// Client size and mode: windowed is centred with a frame; full screen covers the desktop,
// the back buffer keeping its logical size.
void WindowPlace(int clientWidth, int clientHeight, bool windowed);
// Counter semantics: the cursor shows while the counter is >= 0. Returns the new counter.
int WindowShowCursor(bool show);
void WindowEnableTextInput(bool enable);
// Lets the screen saver run (true) or holds it off (false) for this process only; the desktop's
// own setting is left alone. Nothing before the video system has started.
void WindowEnableScreenSaver(bool enable);

// Takes one message off the queue (pumping the system first). 1 when one was taken.
int WindowPeekMessage(WindowMessage* out);
// Calls the window procedure with the message.
intptr_t WindowDispatchMessage(const WindowMessage* msg);
// Calls the window procedure at once.
intptr_t WindowSendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
void WindowPostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
void WindowPostQuitMessage(int exitCode);
// The default handling: a close request destroys the window (WMSG_DESTROY follows).
intptr_t WindowDefProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Reads system events into the queue without taking any message.
void WindowPumpEvents();
// True while a close request or the quit message waits in the queue, or once a quit signal
// came. Any thread may ask.
bool WindowQuitPending();

// Key state as the window procedure asks for it: bit 0x8000 while the key is down, as of
// the last key message made.
uint16_t WindowGetKeyState(uint32_t vk);

// The events the system delivers, fed in by tests and tools through the same translation:
// a key (with its modifiers), typed text and the input method's composition (start and
// length of the selected part in characters; an empty text ends the composition).
enum WindowModifier : uint32_t { WINDOW_MOD_SHIFT = 1, WINDOW_MOD_CONTROL = 2 };
void WindowInjectKey(uint32_t vk, bool down, uint32_t modifiers);
void WindowInjectTextInput(const char* utf8);
void WindowInjectTextEditing(const char* utf8, int start, int length);

// A modal box with an OK button when a display exists; always also written to stderr.
void ShowMessageBox(const char* text, const char* title);
