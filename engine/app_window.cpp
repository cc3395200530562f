// The application record: construction, system description, window placement, IME and
// screen-saver switches.
#include "engine/app_window.h"
#include "platform/sys/sys.h"
#include "platform/window/window.h"

#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

// Keeps one global record of the window's mode, size and system facts, and passes window requests
// on to the platform layer. The constructor gives each field a start value: active, windowed, and
// with the first frame counted as drawn. SetWindowStyle only records the mode and PlaceWindow
// reads it, so a change of mode shows with the next PlaceWindow call.
CAppWindow AppWindow;

CAppWindow::CAppWindow() {
    windowHandle = nullptr;
    instanceHandle = nullptr;
    active = 1;
    windowed = 1;
    memset(title, 0, sizeof(title));
    memset(programFolder, 0, sizeof(programFolder));
    lastFrameTime = 0;
    framePeriod = 0;
    unusedWord = 0;
    startTime = 0;
    frameSkipLimit = 0;
    frameSkipCounter = 0;
    frameDrawn = 1;
    inputPause = 0;
    clientWidth = 0;
    clientHeight = 0;
    memset(osDescription, 0, sizeof(osDescription));
    osKind = 0;
    totalMemory = 0;
    availableMemory = 0;
}

int CAppWindow::DescribeSystem() {
    // Nothing reads these: the kind keeps its value, the text names the kernel.
    utsname u;
    if (uname(&u) == 0)
        snprintf(osDescription, sizeof(osDescription), "%s (Build %s %s)", u.sysname, u.release, u.version);
    struct sysinfo si;
    if (sysinfo(&si) == 0) {
        // sysinfo counts in units of mem_unit bytes. Widening before the multiply keeps large
        // sizes whole: 1048576 units of 4096 bytes give 4294967296, which no longer fits 32 bits.
        totalMemory = uint64_t(si.totalram) * si.mem_unit;
        availableMemory = uint64_t(si.freeram) * si.mem_unit;
    }
    // The result is 1 even when a query fails; the fields of that query then keep their old
    // values.
    return 1;
}

WindowPlacement ComputeWindowPlacement(int clientWidth, int clientHeight, bool windowed, int screenWidth,
                                       int screenHeight, const WindowFrameMetrics& m) {
    WindowPlacement p;
    // Full screen has no frame, so the outer rectangle is the client area at the screen's origin.
    if (!windowed) {
        p.x = 0;
        p.y = 0;
        p.width = clientWidth;
        p.height = clientHeight;
        return p;
    }
    // The frame counts on both sides, the caption once. A 640x480 client with a 3-pixel frame and
    // a 20-pixel caption gives 646x506, placed at (189, 131) on a 1024x768 screen.
    p.width = clientWidth + 2 * m.frameWidth;
    p.height = clientHeight + m.captionHeight + 2 * m.frameHeight;
    p.x = (screenWidth - p.width) / 2;
    p.y = (screenHeight - p.height) / 2;
    return p;
}

void CAppWindow::PlaceWindow(uint32_t width, uint32_t height) {
    clientWidth = width;
    clientHeight = height;
    // The window system draws the frame itself; only the client size and the mode are ours.
    WindowPlace(int(width), int(height), windowed != 0);
}

void CAppWindow::SetWindowStyle(uint32_t windowedFlag) {
    windowed = windowedFlag;
}

int CAppWindow::SetWorkingDirToExe() {
    std::string folder = SysGetProgramFolder();
    // The size test leaves room for the terminating zero: 259 characters fit, 260 do not. On
    // refusal both programFolder and the working folder stay as they were.
    if (folder.empty() || folder.size() >= sizeof(programFolder)) return 0;
    memcpy(programFolder, folder.c_str(), folder.size() + 1);
    return SysSetCurrentFolder(folder);
}

void CAppWindow::EnableIme(int flag) {
    WindowEnableTextInput(flag != 0);
}

void SetScreenSaverActive(int flag) {
    WindowEnableScreenSaver(flag != 0);
}
