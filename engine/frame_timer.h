// The frame clock: the frame-time globals every timer, animation and speed reads, and the
// pacing step that measures each pass of the frame loop.
#pragma once

#include <cstdint>

struct CAppWindow;

extern uint32_t FrameMs;
extern float FrameSeconds;
extern uint32_t DrawAccumulator;

void InitFrameTimer(uint32_t framesPerSecond);
void WaitFrame(CAppWindow* app);
void EndFrameTimer();
uint32_t GetFrameMs();
float GetFrameSeconds();
