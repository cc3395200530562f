// Frame pacing and the two draw gates.
#include "engine/app_window.h"
#include "engine/frame_timer.h"
#include "platform/sys/sys.h"

// Measures and paces each pass of the frame loop and says whether it may draw. InitFrameTimer sets
// the period and the first time stamp, then WaitFrame updates FrameMs and FrameSeconds once a
// pass. Both IsFrameDue gates add FrameMs to the same accumulator, so asking twice in a pass
// counts its time twice.
uint32_t FrameMs = 0;
float FrameSeconds = 0.0f;
uint32_t DrawAccumulator = 0;

void InitFrameTimer(uint32_t framesPerSecond) {
    // Whole milliseconds: 60 gives 16. A rate of 0 gives a period of 0, with which WaitFrame never
    // sleeps.
    AppWindow.framePeriod = framesPerSecond ? 1000u / framesPerSecond : 0u;
    AppWindow.lastFrameTime = SysGetMilliseconds();
    AppWindow.startTime = AppWindow.lastFrameTime;
}

void WaitFrame(CAppWindow* app) {
    uint32_t now = SysGetMilliseconds();
    // Unsigned subtraction stays right when the millisecond counter wraps past zero between two
    // passes.
    FrameMs = now - app->lastFrameTime;
    // With a limit of 2, two passes are skipped and the third is drawn.
    if (app->frameSkipCounter >= app->frameSkipLimit) {
        app->frameDrawn = 1;
        app->frameSkipCounter = 0;
    } else {
        app->frameDrawn = 0;
        ++app->frameSkipCounter;
    }
    while (FrameMs < app->framePeriod) {
        SysSleep(1);
        now = SysGetMilliseconds();
        FrameMs = now - app->lastFrameTime;
        // Having to wait means the loop is ahead of time, so the frame is drawn even if a skip was
        // chosen above.
        app->frameDrawn = 1;
        app->frameSkipCounter = 0;
    }
    app->lastFrameTime = now;
    FrameSeconds = float(FrameMs) * 0.001f;
}

void EndFrameTimer() {}

uint32_t GetFrameMs() {
    return FrameMs;
}
float GetFrameSeconds() {
    return FrameSeconds;
}

namespace {
uint32_t GateAnswer(uint32_t gateMs) {
    DrawAccumulator += FrameMs;
    if (DrawAccumulator >= gateMs) {
        DrawAccumulator = 0;
        return 1;
    }
    return 0;
}
} // namespace

uint32_t CAppWindow::IsFrameDue60() {
    return GateAnswer(17);
}
uint32_t CAppWindow::IsFrameDue30() {
    return GateAnswer(34);
}
