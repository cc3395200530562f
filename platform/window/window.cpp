// The game window over SDL2: creation, placement, cursor and the message queue.
#include "platform/window/window.h"
#include "platform/window/ime.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "platform/window/window_internal.h"

#include <SDL.h>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace {
// SDL events, test injections and posted messages all become numbered messages on one queue
// guarded by a mutex, and the caller takes them off one at a time. WindowPeekMessage pumps SDL
// through TranslateEvent, then returns the oldest message, which WindowDispatchMessage passes to
// the window procedure. Typed text is gathered across events and flushed before the next event of
// another kind, so characters keep their place among the keys. WindowCreate starts video, which
// the SDL calls for events, cursor and text input depend on, and WindowDestroy stops it again.
SDL_Window* sdlWindow = nullptr;
WindowProcFn windowProc = nullptr;
// Starts at 0, which counts as shown: one hide gives -1, and two hides need two shows before the
// cursor returns.
int cursorCounter = 0;
// A message and, for a composition message, the strings it carries.
struct QueuedMessage {
    WindowMessage message;
    // Travels with its message, so several compositions waiting in the queue each keep their own
    // text. Null for other messages.
    std::shared_ptr<const ImeStrings> ime;
};
std::mutex queueMutex;
std::deque<QueuedMessage> queue;
bool videoStarted = false;
// Key states as of the last key event translated (GetKeyState's view).
bool keyDown[256] = {};
// A composition is open: editing text arrived and has not ended.
bool composing = false;
// Text input events of one poll, taken as one result.
std::string typedText;

void Post(uint32_t message, uintptr_t wParam, intptr_t lParam, std::shared_ptr<const ImeStrings> ime = nullptr) {
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(QueuedMessage{WindowMessage{message, wParam, lParam}, std::move(ime)});
}

// SDL names letter keys by their lower-case character, while virtual keys use the upper-case one:
// 'a' becomes 0x41. F5 is four past F1 and gives 0x74. A key without a mapping gives 0, and
// TranslateEvent drops its event.
uint32_t VirtualKeyOf(SDL_Keycode key) {
    if (key >= 'a' && key <= 'z') return uint32_t(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return uint32_t(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VKEY_F1 + uint32_t(key - SDLK_F1);
    struct Row {
        SDL_Keycode sdl;
        uint32_t vk;
    };
    static const Row rows[] = {
        {SDLK_BACKSPACE, VKEY_BACK},  {SDLK_TAB, VKEY_TAB},       {SDLK_RETURN, VKEY_RETURN},
        {SDLK_KP_ENTER, VKEY_RETURN}, {SDLK_LSHIFT, VKEY_SHIFT},  {SDLK_RSHIFT, VKEY_SHIFT},
        {SDLK_LCTRL, VKEY_CONTROL},   {SDLK_RCTRL, VKEY_CONTROL}, {SDLK_LALT, VKEY_MENU},
        {SDLK_RALT, VKEY_MENU},       {SDLK_ESCAPE, VKEY_ESCAPE}, {SDLK_SPACE, VKEY_SPACE},
        {SDLK_PAGEUP, VKEY_PRIOR},    {SDLK_PAGEDOWN, VKEY_NEXT}, {SDLK_END, VKEY_END},
        {SDLK_HOME, VKEY_HOME},       {SDLK_LEFT, VKEY_LEFT},     {SDLK_UP, VKEY_UP},
        {SDLK_RIGHT, VKEY_RIGHT},     {SDLK_DOWN, VKEY_DOWN},     {SDLK_INSERT, VKEY_INSERT},
        {SDLK_DELETE, VKEY_DELETE},
    };
    for (const Row& r : rows)
        if (r.sdl == key) return r.vk;
    return 0;
}

// The unsigned type matters: bytes of a multi-byte UTF-8 character must compare as above 0x7E.
// Tab, line feed and an empty string also fail.
bool PrintableAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return !text.empty();
}

// The empty strings are posted before the end message, so the handler sees the composition cleared
// and then closed. Does nothing when no composition is open.
void EndComposition() {
    if (!composing) return;
    composing = false;
    Post(WMSG_IME_COMPOSITION, 0, 0, std::make_shared<const ImeStrings>());
    Post(WMSG_IME_ENDCOMPOSITION, 0, 0);
}

// Typed text arrives as UTF-8. Plain keys give one character message per byte; anything
// else (a finished composition, characters outside ASCII) is one result string in CP936.
void FlushTypedText() {
    if (typedText.empty()) return;
    std::string text;
    // Swapping empties the gathered text at once, so the next flush cannot post it again.
    text.swap(typedText);
    // While a composition is open even plain ASCII goes out as a result string, because the input
    // method produced it and the composition must then be closed.
    if (!composing && PrintableAscii(text)) {
        for (unsigned char c : text)
            Post(WMSG_CHAR, c, 0);
        return;
    }
    auto strings = std::make_shared<ImeStrings>();
    TextUtf8ToCp936(text, strings->result);
    Post(WMSG_IME_COMPOSITION, IME_GCS_RESULTSTR, IME_GCS_RESULTSTR, strings);
    if (composing) {
        composing = false;
        Post(WMSG_IME_ENDCOMPOSITION, 0, 0);
    }
}

// The composition string in CP936 with an attribute byte per byte: the input method's
// selected characters (start and length count characters) are the target clause.
void OnTextEditing(const char* utf8, int start, int length) {
    if (!utf8 || !*utf8) {
        EndComposition();
        return;
    }
    auto strings = std::make_shared<ImeStrings>();
    int index = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; index++) {
        // The lead byte tells the character's length: 0xE4 starts three bytes. Characters are
        // converted one at a time because start and length count characters, not bytes.
        int n = *p < 0x80 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
        int k = 0;
        // Stops at the terminator, so a string cut in mid character is not read past its end.
        while (k < n && p[k])
            k++;
        std::string cp936;
        TextUtf8ToCp936(std::string(reinterpret_cast<const char*>(p), size_t(k)), cp936);
        p += k;
        uint8_t attribute = IME_ATTR_INPUT;
        // With start 1 and length 1 over two characters of two CP936 bytes each, the attributes
        // are two converted bytes, then two target bytes. With length 0 every byte stays plain
        // input.
        if (length > 0) attribute = index >= start && index < start + length ? IME_ATTR_TARGET_CONVERTED : IME_ATTR_CONVERTED;
        strings->composition += cp936;
        strings->attributes.append(cp936.size(), char(attribute));
    }
    // The start message goes out once, ahead of the first composition message; later edits only
    // replace the string.
    if (!composing) {
        composing = true;
        Post(WMSG_IME_STARTCOMPOSITION, 0, 0);
    }
    Post(WMSG_IME_COMPOSITION, 0, IME_GCS_COMPSTR | IME_GCS_COMPATTR, strings);
}

// Shared by real and injected keys: updates the key table, then posts the message.
void OnKey(uint32_t vk, bool down, bool shift, bool control, bool alt) {
    keyDown[VKEY_SHIFT] = shift;
    keyDown[VKEY_CONTROL] = control;
    // Shift and Control follow the event's modifier flags instead of the key itself, so releasing
    // the left Shift while the right one is held leaves Shift down.
    if (vk < 256 && vk != VKEY_SHIFT && vk != VKEY_CONTROL) keyDown[vk] = down;
    // When Alt itself is released the modifier flags no longer include it; this still makes its
    // release a WMSG_SYSKEYUP.
    alt = alt || vk == VKEY_MENU;
    uint32_t msg = down ? (alt ? WMSG_SYSKEYDOWN : WMSG_KEYDOWN) : (alt ? WMSG_SYSKEYUP : WMSG_KEYUP);
    Post(msg, vk, 0);
    // Ctrl+Enter types a line feed.
    if (down && !alt && control && vk == VKEY_RETURN) Post(WMSG_CHAR, '\n', 0);
}

void TranslateEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        Post(WMSG_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Post(WMSG_ACTIVATE, 1, 0);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Post(WMSG_ACTIVATE, 0, 0);
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Post(WMSG_CLOSE, 0, 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint32_t vk = VirtualKeyOf(e.key.keysym.sym);
        if (!vk) break;
        const uint16_t mod = e.key.keysym.mod;
        OnKey(vk, e.type == SDL_KEYDOWN, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0);
        break;
    }
    case SDL_TEXTINPUT:
        // Only gathered here; WindowPumpEvents decides when the text is complete.
        typedText += e.text.text;
        break;
    case SDL_TEXTEDITING:
        OnTextEditing(e.edit.text, e.edit.start, e.edit.length);
        break;
    case SDL_TEXTEDITING_EXT:
        OnTextEditing(e.editExt.text, e.editExt.start, e.editExt.length);
        // The extended event owns a heap string that its receiver must free, after OnTextEditing
        // has copied what it needs.
        SDL_free(e.editExt.text);
        break;
    default:
        break;
    }
}

bool StartVideo() {
    if (videoStarted) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    videoStarted = true;
    return true;
}
} // namespace

SDL_Window* WindowGetSdlWindow() {
    return sdlWindow;
}

void WindowPumpEvents() {
    if (SysQuitSignalled()) {
        // Static, so repeated pumping posts one quit message for the signal. This comes before the
        // video check and works without a window.
        static bool posted = false;
        if (!posted) {
            posted = true;
            WindowPostQuitMessage(0);
        }
    }
    // SDL wants events polled on the thread that started video; calls from other threads stop
    // here.
    if (!videoStarted || !SysIsMainThread()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Consecutive text events join into one string, but any other event flushes it first. Text
        // followed by a key press is therefore queued in that order.
        if (e.type != SDL_TEXTINPUT) FlushTypedText();
        TranslateEvent(e);
    }
    FlushTypedText();
}

// Takes a virtual key, so VirtualKeyOf is skipped. Alt is not among the modifiers; only VKEY_MENU
// itself gives the system key messages.
void WindowInjectKey(uint32_t vk, bool down, uint32_t modifiers) {
    OnKey(vk, down, (modifiers & WINDOW_MOD_SHIFT) != 0, (modifiers & WINDOW_MOD_CONTROL) != 0, false);
}

void WindowInjectTextInput(const char* utf8) {
    typedText += utf8 ? utf8 : "";
    FlushTypedText();
}

void WindowInjectTextEditing(const char* utf8, int start, int length) {
    OnTextEditing(utf8, start, length);
}

// The table changes when events are translated, not when messages are taken, so it can be ahead of
// the message being handled. Codes from 256 up read as released.
uint16_t WindowGetKeyState(uint32_t vk) {
    return vk < 256 && keyDown[vk] ? 0x8000 : 0;
}

// Looks through the queue without removing anything and without pumping, so a close request still
// waiting inside SDL is not seen yet.
bool WindowQuitPending() {
    if (SysQuitSignalled()) return true;
    std::lock_guard<std::mutex> lock(queueMutex);
    for (const QueuedMessage& m : queue)
        if (m.message.message == WMSG_CLOSE || m.message.message == WMSG_QUIT) return true;
    return false;
}

int WindowCreate(const WindowDesc* desc) {
    if (sdlWindow) return 0;
    if (!StartVideo()) {
        fprintf(stderr, "QZV: no display: %s\n", SDL_GetError());
        return 0;
    }
    windowProc = desc->proc;
    sdlWindow =
        SDL_CreateWindow(TextToUtf8(desc->title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         desc->clientWidth, desc->clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!sdlWindow) {
        fprintf(stderr, "QZV: the window cannot be created: %s\n", SDL_GetError());
        return 0;
    }
    // Compositions come to the game to draw, also when they are long.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // SDL turns text input on by itself when video starts on a desktop; it stays off until
    // WindowEnableTextInput asks for it.
    SDL_StopTextInput();
    SysSetMainThreadPump(WindowPumpEvents);
    return 1;
}

// The pump is withdrawn before the subsystems stop. Clearing the pointer lets WindowCreate run
// again; queued messages and the window procedure stay.
void WindowDestroy() {
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    sdlWindow = nullptr;
    SysSetMainThreadPump(nullptr);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted = false;
}

void WindowGetScreenSize(int* width, int* height) {
    SDL_DisplayMode mode;
    int display = sdlWindow ? SDL_GetWindowDisplayIndex(sdlWindow) : 0;
    // The display index is negative when SDL cannot tell, and the first display is used then.
    // Without video both sizes are 0.
    if (videoStarted && SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 0;
        *height = 0;
    }
}

void WindowPlace(int clientWidth, int clientHeight, bool windowed) {
    if (!sdlWindow) return;
    if (windowed) {
        // Full screen is left first, so that the size and the centring apply to the framed window.
        SDL_SetWindowFullscreen(sdlWindow, 0);
        SDL_SetWindowSize(sdlWindow, clientWidth, clientHeight);
        SDL_SetWindowPosition(sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        SDL_SetWindowSize(sdlWindow, clientWidth, clientHeight);
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_ShowWindow(sdlWindow);
}

int WindowShowCursor(bool show) {
    cursorCounter += show ? 1 : -1;
    if (videoStarted) SDL_ShowCursor(cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCounter;
}

void WindowEnableTextInput(bool enable) {
    if (!videoStarted) return;
    if (enable)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Asks SDL itself instead of videoStarted, so video started outside this module counts too.
void WindowEnableScreenSaver(bool enable) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (enable)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

int WindowPeekMessage(WindowMessage* out) {
    WindowPumpEvents();
    QueuedMessage taken;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (queue.empty()) return 0;
        taken = std::move(queue.front());
        queue.pop_front();
    }
    // The strings are handed over after the lock is released and before the message is returned,
    // so they are in place when the caller handles it.
    if (taken.ime) ImeSetCurrent(*taken.ime);
    *out = taken.message;
    return 1;
}

intptr_t WindowDispatchMessage(const WindowMessage* msg) {
    return WindowSendMessage(msg->message, msg->wParam, msg->lParam);
}

// Bypasses the queue and runs the procedure on the calling thread, so its result can be returned.
intptr_t WindowSendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (windowProc) return windowProc(message, wParam, lParam);
    return WindowDefProc(message, wParam, lParam);
}

void WindowPostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Post(message, wParam, lParam);
}

void WindowPostQuitMessage(int exitCode) {
    Post(WMSG_QUIT, uintptr_t(exitCode), 0);
}

// WMSG_DESTROY goes through WindowSendMessage so that the game's procedure sees it; the SDL window
// itself is released by WindowDestroy.
intptr_t WindowDefProc(uint32_t message, uintptr_t, intptr_t) {
    if (message == WMSG_CLOSE) WindowSendMessage(WMSG_DESTROY, 0, 0);
    return 0;
}

void ShowMessageBox(const char* text, const char* title) {
    std::string utf8Text = TextToUtf8(text);
    std::string utf8Title = TextToUtf8(title);
    // Written before the box opens, since the box blocks until it is dismissed.
    fprintf(stderr, "%s: %s\n", utf8Title.c_str(), utf8Text.c_str());
    const char* driver = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    // Offscreen and dummy drivers have nobody to click the box.
    if (driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Title.c_str(), utf8Text.c_str(), sdlWindow);
}
