// The engine services that the entry starts, drives each frame and stops.
// One table, so the order of start-up and shut-down can be watched from tests.
#pragma once

#include "engine/app_window.h"
#include "platform/window/window.h"

struct GameServiceTable {
    int (*CreateWindow)(CAppWindow* app, WindowProcFn proc);
    int (*InitGraphics)(CAppWindow* app);
    int (*InitSound)();
    int (*InitInput)();
    int (*InitMoviePlayer)();
    int (*InitEffectSystem)();
    int (*InitGame)(int firstScene, CAppWindow* app);

    void (*UpdateSound)();
    int (*BeginFrame)();
    int (*EndFrame)();
    void (*DrawConfirmOverlay)();

    void (*ApplyVolumes)();
    void (*SetAllSoundVolumes)(int volume);
    void (*PauseAllSounds)();
    void (*ResumeAllSounds)();

    void (*ReleaseGameData)();
    void (*ReleaseEffectSystem)();
    void (*ShutdownGraphics)();
    void (*ShutdownSound)();
    void (*ShutdownInput)();
    void (*ShutdownMoviePlayer)();

    // Display, shader, sound and unlock services the settings apply through.
    int (*ChangeDisplayMode)(int restoreObjects, uint32_t fullScreen, uint32_t width, uint32_t height);
    int (*RestoreShaderState)();
    int (*HasShader20)();
    int (*GetSoundSlotCount)();
    void (*SetSoundMasterVolume)(int slot, int32_t volume);
    void (*SetMovieVolume)(int movie, int32_t volume);
    void (*RebuildUnlockLists)();
};

extern GameServiceTable GameServices;
// The game's title text: the window class name and the network session's name.
extern const char GameTitle[];
// The table as the game runs it.
GameServiceTable DefaultGameServices();
