// The services the game runs with.
#include "shell/game_services.h"
#include "engine/graphics/app_window_create.h"
#include "engine/graphics/device.h"
#include "shell/game.h"

namespace {
// The game's title text, also the window class name.
const char GameTitle[] = "QZV";

int CreateGameWindow(CAppWindow* app, WindowProcFn proc) {
    return CreateAppWindow(app, nullptr, GameTitle, 640, 480, 101, proc);
}
int StartGraphics(CAppWindow* app) {
    return InitGraphics(app, 0, 0, 0);
}
int Ready() {
    return 1;
}
void Nothing() {}
void NothingWith(int) {}
} // namespace

GameServiceTable DefaultGameServices() {
    GameServiceTable t;
    t.CreateWindow = CreateGameWindow;
    t.InitGraphics = StartGraphics;
    t.InitSound = Ready;
    t.InitInput = Ready;
    t.InitMoviePlayer = Ready;
    t.InitEffectSystem = Ready;
    t.InitGame = InitGame;
    t.UpdateSound = Nothing;
    t.BeginFrame = BeginFrame;
    t.EndFrame = EndFrame;
    t.DrawConfirmOverlay = Nothing;
    t.ApplyVolumes = Nothing;
    t.SetAllSoundVolumes = NothingWith;
    t.PauseAllSounds = Nothing;
    t.ResumeAllSounds = Nothing;
    t.ReleaseGameData = ReleaseGameData;
    t.ReleaseEffectSystem = Nothing;
    t.ShutdownGraphics = ShutdownGraphics;
    t.ShutdownSound = Nothing;
    t.ShutdownInput = Nothing;
    t.ShutdownMoviePlayer = Nothing;
    return t;
}

GameServiceTable GameServices = DefaultGameServices();
