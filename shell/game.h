// The game's entry, initialisation, frame loop and shut-down.
#pragma once

#include <cstdint>

#include "engine/app_window.h"
#include "engine/frame_timer.h"

// Start-up, loop and shut-down: -1 when a start-up step fails, else 0 after the quit message.
int WinMain(void* instance, void* prevInstance, const char* commandLine, int showFlag);
intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Packs, settings, the splash, every fixed resource, shots, the entry line, render target 0,
// the key press on the splash, the opening movie, then the first scene; 1 or 0. A quit asked
// for while the splash waits for its key ends the start-up early with 1: the frame loop then
// takes the quit and the game shuts down in order.
int InitGame(int firstScene, CAppWindow* app);
// Character and stage records, missions, address lists, shots, the entry line, the packs
// and the loading lock, in that order.
void ReleaseGameData();
int RestoreShaderState();
// 1 when the device has vertex and pixel shaders 2.0 or later.
int HasShader20();

// One pass of the frame loop: 0 when the quit message was taken.
int RunFramePass();
// The loop until the quit message.
void RunFrameLoop();

uint32_t IsDrawDue();
uint32_t GetDrawDue();
uint8_t GetShaderLevel();
extern uint8_t ShaderLevel;
extern uint32_t DrawDueFlag;

// The start-up failure message and the title of every message box.
extern const char StartupFailedText[];
extern const char ErrorTitle[];
// The opening movie, opened into movie player 0 when the settings ask for it.
extern const char OpeningMoviePath[];
