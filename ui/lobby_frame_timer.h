// The lobby's own frame timer: at most one lobby frame per interval, and the lobby's frame
// time in seconds for its animations and scrolling.
#pragma once

#include <cstdint>

class CSystem;

struct LobbyFrameTimerRecord {
    uint32_t lastFrameTime; // milliseconds of the system clock
    uint32_t interval;      // milliseconds
    uint32_t elapsed;       // milliseconds between the last two frames
    float frameSeconds;     // elapsed * 0.001
    uint32_t startTime;
    CSystem* context;
};

extern LobbyFrameTimerRecord LobbyFrameTimer;

// interval = 1000 / framesPerSecond (0 for 0: no waiting); the clock starts now and the C
// library's generator is reseeded with the current time.
void StartFrameTimer(CSystem* context, uint32_t framesPerSecond);
// Sleeps in 1 ms steps until the interval has passed since the last frame, then measures
// the frame. Returns the current millisecond time.
uint32_t WaitForNextFrame();
