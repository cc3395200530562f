// The game's entry: start-up in its fixed order, the frame loop and shut-down.
#include "shell/game.h"
#include "engine/task_list.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "shell/config.h"
#include "shell/game_services.h"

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
        UpdateTasks();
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

int WinMain(void*, void*, const char*, int) {
    GameServiceTable& s = GameServices;
    if (!s.CreateWindow(&AppWindow, WindowProc)) return -1;
    if (!s.InitGraphics(&AppWindow)) return -1;
    if (!s.InitSound()) return -1;
    if (!s.InitInput()) return -1;
    if (!s.InitMoviePlayer()) return -1;
    if (!s.InitEffectSystem()) return -1;
    InitFrameTimer(0);
    AppWindow.EnableIme(0);
    SetScreenSaverActive(0);
    CreateTaskList();
    SysSrand(SysGetMilliseconds());
    if (!s.InitGame(0, &AppWindow)) {
        ShowMessageBox(StartupFailedText, ErrorTitle);
        return -1;
    }

    RunFrameLoop();

    DestroyTasks();
    s.ReleaseGameData();
    s.ReleaseEffectSystem();
    s.ShutdownGraphics();
    s.ShutdownSound();
    s.ShutdownInput();
    s.ShutdownMoviePlayer();
    EndFrameTimer();
    return 0;
}
