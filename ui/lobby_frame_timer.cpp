/*
 * Caps the frame rate by sleeping. StartFrameTimer stores the shortest frame time and the first
 * time stamp in LobbyFrameTimer; each WaitForNextFrame then measures from the previous stamp, so
 * the start must come first.
 */
#include "ui/lobby_frame_timer.h"

#include "platform/sys/sys.h"

LobbyFrameTimerRecord LobbyFrameTimer{};

void StartFrameTimer(CSystem* context, uint32_t framesPerSecond) {
    // The system timer resolution is already 1 ms here.
    LobbyFrameTimer.interval = framesPerSecond ? 1000 / framesPerSecond : 0;
    LobbyFrameTimer.lastFrameTime = LobbyFrameTimer.startTime = SysGetMilliseconds();
    SysSrand(SysGetMilliseconds());
    LobbyFrameTimer.context = context;
}

uint32_t WaitForNextFrame() {
    uint32_t now = SysGetMilliseconds();
    // Unsigned subtraction keeps the difference right when the millisecond counter wraps past
    // zero.
    uint32_t elapsed = now - LobbyFrameTimer.lastFrameTime;
    while (elapsed < LobbyFrameTimer.interval) {
        SysSleep(1);
        now = SysGetMilliseconds();
        elapsed = now - LobbyFrameTimer.lastFrameTime;
    }
    LobbyFrameTimer.elapsed = elapsed;
    LobbyFrameTimer.frameSeconds = float(double(elapsed) * 0.001);
    LobbyFrameTimer.lastFrameTime = now;
    return now;
}
