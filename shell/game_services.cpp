// The services the game runs with.
#include "shell/game_services.h"
#include "battle/battle_resources.h"
#include "battle/dmf_effect_hooks.h"
#include "battle/effect_draw.h"
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/graphics/app_window_create.h"
#include "engine/graphics/device.h"
#include "engine/graphics/graphics_modules.h"
#include "engine/graphics/render_queue.h"
#include "engine/input/input.h"
#include "engine/movie/movie_player.h"
#include "engine/sound/sound.h"
#include "shell/config_store.h"
#include "shell/confirm_overlay.h"
#include "shell/game.h"
#include "shell/resource_catalogue.h"
#include "skills/skill_sets.h"

// Fills one table of function pointers through which start-up, the frame loop and shut-down reach
// the engine. Many entries point straight at an engine function; the others are small wrappers
// that fix arguments or convert types to fit the table's signatures. The effect system's entry
// also connects battle and skill code to the engine's hooks, so it has to succeed before the game
// entry loads anything that goes through them.
const char GameTitle[] = "QZV";

namespace {
int CreateGameWindow(CAppWindow* app, WindowProcFn proc) {
    return CreateAppWindow(app, nullptr, GameTitle, 640, 480, 101, proc);
}
} // namespace

// The local table starts with indeterminate pointers, so a member added to the struct needs its
// own assignment here before anything calls it.
GameServiceTable DefaultGameServices() {
    GameServiceTable t;
    t.CreateWindow = CreateGameWindow;
    // The modules are installed only after graphics initialisation succeeds; a failure returns 0
    // with none installed.
    t.InitGraphics = [](CAppWindow* app) {
        if (!InitGraphics(app, 0, 0, 0)) return 0;
        InstallGraphicsModules();
        return 1;
    };
    t.InitSound = [] { return InitSound(&AppWindow, 0, 148); };
    t.InitInput = [] { return InitInput(&AppWindow); };
    t.InitMoviePlayer = [] { return InitMoviePlayer(&AppWindow, 0); };
    // Hooks are set only once the effect system has started. InitGame comes later in WinMain, so
    // its loads find them in place.
    t.InitEffectSystem = [] {
        if (!InitEffectSystem()) return 0;
        // The battle world fills the queue's effect draws, the text models' effect items, the
        // catalogue's effect loads and the battle loaders' stage loads.
        GetRenderQueueSources()->drawEffectElement = DrawQueuedEffectElement;
        InstallDmfEffectHooks();
        // The skill sets fill the fighter core's routine table.
        InstallSkillRoutines();
        CatalogueEffects = CatalogueEffectLoader{ResizeEffectTable, LoadEffectDefinition};
        LoadStageResources = [](CStage* stage, CPackFile* pack, uint16_t* nextTexture, uint16_t* nextMesh,
                                uint16_t* nextEffect, uint32_t screenShake) {
            return stage->LoadResources(pack, nextTexture, nextMesh, nextEffect, screenShake);
        };
        return 1;
    };
    t.InitGame = InitGame;
    t.UpdateSound = UpdateSound;
    t.BeginFrame = BeginFrame;
    t.EndFrame = EndFrame;
    t.DrawConfirmOverlay = DrawConfirmOverlay;
    t.ApplyVolumes = ApplyVolumes;
    t.SetAllSoundVolumes = SetAllSoundVolumes;
    t.PauseAllSounds = PauseAllSounds;
    t.ResumeAllSounds = ResumeAllSounds;
    t.ReleaseGameData = ReleaseGameData;
    t.ReleaseEffectSystem = ReleaseEffectSystem;
    t.ShutdownGraphics = ShutdownGraphics;
    t.ShutdownSound = ShutdownSound;
    t.ShutdownInput = ShutdownInput;
    t.ShutdownMoviePlayer = ShutdownMoviePlayer;
    t.ChangeDisplayMode = [](int restore, uint32_t fullScreen, uint32_t width, uint32_t height) {
        return ChangeDisplayMode(restore, int(fullScreen), width, height);
    };
    t.RestoreShaderState = RestoreShaderState;
    t.HasShader20 = HasShader20;
    t.GetSoundSlotCount = [] { return int(GetSoundCount()); };
    t.SetSoundMasterVolume = [](int slot, int32_t volume) { SetSoundMasterVolume(uint16_t(slot), volume); };
    // The engine function takes the volume first and the movie second, the reverse of this entry.
    // The movie number is cut to 8 bits, so 256 would become 0.
    t.SetMovieVolume = [](int movie, int32_t volume) { SetMovieVolume(volume, uint8_t(movie)); };
    t.RebuildUnlockLists = [] { RebuildUnlockLists(); };
    return t;
}

// Filled during static initialisation, before WinMain runs; an initialiser in another source file
// must not count on its entries being set yet.
GameServiceTable GameServices = DefaultGameServices();
