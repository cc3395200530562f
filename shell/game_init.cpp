// Game initialisation and the release of the game data.
#include "shell/game.h"
#include "shell/loading_lock.h"

namespace {
CAppWindow* gameApp = nullptr;
}

int RestoreShaderState() {
    ShaderLevel = 0;
    return 1;
}

int InitGame(int, CAppWindow* app) {
    gameApp = app;
    CreateLoadingLock();
    EnterLoadingLock();
    int ok = RestoreShaderState();
    LeaveLoadingLock();
    if (!ok) return 0;
    return 1;
}

void ReleaseGameData() {
    DeleteLoadingLock();
    gameApp = nullptr;
}
