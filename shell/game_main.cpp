// The game's entry: start-up in its fixed order, the frame loop and shut-down.
#include "engine/graphics/quad_geometry.h"
#include "engine/task_list.h"
#include "platform/sys/sys.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_mode.h"
#include "platform/window/window.h"
#include "shell/config_store.h"
#include "shell/game.h"
#include "shell/game_services.h"
#include "shell/scene_switch.h"
#include "shell/state_report.h"

// "游戏启动失败" and "错误" in the game's code page.
const char StartupFailedText[] = "\xD3\xCE\xCF\xB7\xC6\xF4\xB6\xAF\xCA\xA7\xB0\xDC";
const char ErrorTitle[] = "\xB4\xED\xCE\xF3";

uint8_t ShaderLevel = 0;
uint32_t DrawDueFlag = 0;

uint8_t GetShaderLevel() {
    return ShaderLevel;
}
uint32_t GetDrawDue() {
    return DrawDueFlag;
}

uint32_t IsDrawDue() {
    DrawDueFlag = GetConfig()->FrameRate60 ? AppWindow.IsFrameDue60() : AppWindow.IsFrameDue30();
    // In the network scene a client draws its battle only when the host's snapshot is there.
    if (SceneMode == SCENE_NETWORK) return CheckHostSnapshotFrame(&GameNetMode, DrawDueFlag);
    return DrawDueFlag;
}

int RunFramePass() {
    WindowMessage msg;
    if (WindowPeekMessage(&msg)) {
        if (msg.message == WMSG_QUIT) return 0;
        WindowDispatchMessage(&msg);
        return 1;
    }
    const tag_KLDCONFIG* config = GetConfig();
    if (!AppWindow.IsActive() && config->RunInactive == 0) {
        WaitFrame(&AppWindow);
        SysSleep(1);
        return 1;
    }
    WaitFrame(&AppWindow);
    uint32_t draw = IsDrawDue();
    if (GetFrameMs() > 0) {
        GameServices.UpdateSound();
        BeginReportedUpdate();
        UpdateTasks();
        EndReportedUpdate();
    } else if (!draw) {
        SysSleep(1);
    }
    if (draw) {
        GameServices.BeginFrame();
        DrawTasks();
        GameServices.DrawConfirmOverlay();
        GameServices.EndFrame();
    }
    if (config->ReduceLoad) SysSleep(1);
    return 1;
}

void RunFrameLoop() {
    WaitFrame(&AppWindow);
    while (RunFramePass()) {
    }
}

namespace {
enum StartedServices {
    STARTED_NONE,
    STARTED_GRAPHICS,
    STARTED_SOUND,
    STARTED_INPUT,
    STARTED_MOVIE,
    STARTED_EFFECTS,
    STARTED_GAME
};

// The shut-down order, for the services that were started. A start-up that fails part way
// stops what it had started too: the engine's threads (the sound mixer's above all) must not
// outlive the program's data when the process ends.
void ShutDown(int started) {
    GameServiceTable& s = GameServices;
    if (GetTaskListHead()) DestroyTasks();
    if (started >= STARTED_GAME) s.ReleaseGameData();
    if (started >= STARTED_EFFECTS) s.ReleaseEffectSystem();
    if (started >= STARTED_GRAPHICS) s.ShutdownGraphics();
    if (started >= STARTED_SOUND) s.ShutdownSound();
    if (started >= STARTED_INPUT) s.ShutdownInput();
    if (started >= STARTED_MOVIE) s.ShutdownMoviePlayer();
    if (started >= STARTED_EFFECTS) EndFrameTimer();
}

// The engine's services in start-up order; how many started before one failed.
int StartServices() {
    GameServiceTable& s = GameServices;
    if (!s.CreateWindow(&AppWindow, WindowProc)) return STARTED_NONE;
    if (!s.InitGraphics(&AppWindow)) return STARTED_NONE;
    if (!s.InitSound()) return STARTED_GRAPHICS;
    if (!s.InitInput()) return STARTED_SOUND;
    if (!s.InitMoviePlayer()) return STARTED_INPUT;
    if (!s.InitEffectSystem()) return STARTED_MOVIE;
    return STARTED_EFFECTS;
}
} // namespace

int WinMain(void*, void*, const char*, int) {
    StartStateReport();
    int started = StartServices();
    if (started != STARTED_EFFECTS) {
        ShutDown(started);
        StopStateReport();
        return -1;
    }
    InitFrameTimer(0);
    AppWindow.EnableIme(0);
    SetScreenSaverActive(0);
    CreateTaskList();
    SysSrand(SysGetMilliseconds());
    if (!GameServices.InitGame(0, &AppWindow)) {
        ShowMessageBox(StartupFailedText, ErrorTitle);
        ShutDown(STARTED_GAME);
        StopStateReport();
        return -1;
    }

    RunFrameLoop();
    ShutDown(STARTED_GAME);
    StopStateReport();
    return 0;
}
