// The services the game runs with.
#include "shell/game_services.h"
#include "engine/graphics/app_window_create.h"
#include "shell/game.h"
#include "engine/input/input.h"
#include "shell/config.h"

namespace {
// The game's title text, also the window class name.
const char GameTitle[] = "QZV";

int CreateGameWindow(CAppWindow* app, WindowProcFn proc) {
    return CreateAppWindow(app, nullptr, GameTitle, 640, 480, 101, proc);
}
int Ready() {
    return 1;
}
int ReadyWith(CAppWindow*) {
    return 1;
}
void Nothing() {}
int NoSlots() {
    return 0;
}
int DisplayModeReady(int, uint32_t, uint32_t, uint32_t) {
    return 1;
}
void NoVolume(int, int32_t) {}
} // namespace

GameServiceTable DefaultGameServices() {
    GameServiceTable t;
    t.CreateWindow = CreateGameWindow;
    t.InitGraphics = ReadyWith;
    t.InitSound = Ready;
    t.InitInput = [] { return InitInput(&AppWindow); };
    t.InitMoviePlayer = Ready;
    t.InitEffectSystem = Ready;
    t.InitGame = InitGame;
    t.UpdateSound = Nothing;
    t.BeginFrame = Ready;
    t.EndFrame = Ready;
    t.DrawConfirmOverlay = Nothing;
    t.ApplyVolumes = ApplyVolumes;
    t.SetAllSoundVolumes = SetAllSoundVolumes;
    t.PauseAllSounds = Nothing;
    t.ResumeAllSounds = Nothing;
    t.ReleaseGameData = ReleaseGameData;
    t.ReleaseEffectSystem = Nothing;
    t.ShutdownGraphics = WindowDestroy;
    t.ShutdownSound = Nothing;
    t.ShutdownInput = ShutdownInput;
    t.ShutdownMoviePlayer = Nothing;
    t.ChangeDisplayMode = DisplayModeReady;
    t.RestoreShaderState = Ready;
    t.HasShader20 = Ready;
    t.GetSoundSlotCount = NoSlots;
    t.SetSoundMasterVolume = NoVolume;
    t.SetMovieVolume = NoVolume;
    t.RebuildUnlockLists = Nothing;
    return t;
}

GameServiceTable GameServices = DefaultGameServices();
