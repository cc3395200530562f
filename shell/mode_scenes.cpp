// The mode scenes of the scene switch and the shell services they use.
#include "shell/mode_scenes.h"
#include "modes/mode_services.h"
#include "modes/versus_state.h"
#include "shell/confirm_overlay.h"
#include "shell/game.h"
#include "shell/loading_lock.h"
#include "shell/loading_screens.h"
#include "shell/menu_decor.h"
#include "shell/scene_draw.h"
#include "shell/scene_switch.h"

void InstallModeShellServices() {
    CModeShellServices& s = ModeShell;
    s.changeScene = ChangeScene;
    s.openConfirmOverlay = OpenConfirmOverlay;
    s.updateConfirmOverlay = UpdateConfirmOverlay;
    s.isConfirmOverlayOpen = IsConfirmOverlayOpen;
    s.setChatEntryEnabled = SetChatEntryEnabled;
    s.showLoadingPicture = ShowLoadingPicture;
    s.startLoadingScreen = [] {
        SetLoaderState(LOADER_LOADING);
        if (StartLoadingThread(LoadingScreenThread)) return 1;
        // Without the thread nobody would answer: the loader must not wait for it.
        SetLoaderState(LOADER_ANSWERED);
        return 0;
    };
    s.endLoadingScreen = EndLoadingScreen;
    s.waitLoadingScreen = WaitLoadingScreen;
    s.enterLoadingLock = EnterLoadingLock;
    s.leaveLoadingLock = LeaveLoadingLock;
    s.setModelShaderConstants = SetModelShaderConstants;
    s.drawAfterimage = DrawAfterimage;
    s.getShaderLevel = GetShaderLevel;
    s.getLayoutScale = GetLayoutScale;
    s.turnMenuDecor = TurnMenuDecor;
    s.menuDecorMatrix = MenuDecorMatrix;
}

void InitVersusScene() {
    InstallModeShellServices();
    VersusSceneInit(0);
}

void InitTrainingScene() {
    InstallModeShellServices();
    VersusSceneInit(1);
}
