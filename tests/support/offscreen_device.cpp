// Window and device made once per program.
#include "tests/support/offscreen_device.h"
#include "engine/app_window.h"
#include "engine/graphics/app_window_create.h"
#include "engine/graphics/device.h"

#include <cstdlib>

bool StartOffscreenDevice(int width, int height) {
    static bool started = false;
    if (started) return true;
    // The final 0 keeps a driver the environment already names. SDL reads the variable when its
    // video starts, so it is set before the window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    AppWindow.windowed = 1;
    if (!CreateAppWindow(&AppWindow, nullptr, "QZV", width, height, 101, nullptr)) return false;
    if (!InitGraphics(&AppWindow, 0, 0, 0)) return false;
    // Set only after both steps succeed, so a failed call is tried again.
    started = true;
    return true;
}
