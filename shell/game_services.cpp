// The services the game runs with.
#include "shell/game_services.h"
#include "battle/effect_instance.h"
#include "engine/graphics/app_window_create.h"
#include "engine/graphics/device.h"
#include "engine/movie/movie_player.h"
#include "engine/sound/sound.h"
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
} // namespace

GameServiceTable DefaultGameServices() {
    GameServiceTable t;
    t.CreateWindow = CreateGameWindow;
    t.InitGraphics = StartGraphics;
    t.InitSound = [] { return InitSound(&AppWindow, 0, 148); };
    t.InitInput = Ready;
    t.InitMoviePlayer = [] { return InitMoviePlayer(&AppWindow, 0); };
    t.InitEffectSystem = InitEffectSystem;
    t.InitGame = InitGame;
    t.UpdateSound = UpdateSound;
    t.BeginFrame = BeginFrame;
    t.EndFrame = EndFrame;
    t.DrawConfirmOverlay = Nothing;
    t.ApplyVolumes = Nothing;
    t.SetAllSoundVolumes = [](int v) { SetAllSoundVolumes(v); };
    t.PauseAllSounds = PauseAllSounds;
    t.ResumeAllSounds = ResumeAllSounds;
    t.ReleaseGameData = ReleaseGameData;
    t.ReleaseEffectSystem = ReleaseEffectSystem;
    t.ShutdownGraphics = ShutdownGraphics;
    t.ShutdownSound = ShutdownSound;
    t.ShutdownInput = Nothing;
    t.ShutdownMoviePlayer = ShutdownMoviePlayer;
    return t;
}

GameServiceTable GameServices = DefaultGameServices();
