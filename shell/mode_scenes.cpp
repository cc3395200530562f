// The mode scenes of the scene switch and the shell services they use.
#include "shell/mode_scenes.h"
#include "modes/mode_services.h"
#include "modes/story_state.h"
#include "modes/mission_state.h"
#include "modes/survival_state.h"
#include "modes/versus_state.h"
#include "net/net_scene.h"
#include "shell/config_store.h"
#include "shell/confirm_overlay.h"
#include "shell/game.h"
#include "shell/game_services.h"
#include "shell/loading_lock.h"
#include "shell/loading_screens.h"
#include "shell/menu_decor.h"
#include "shell/scene_draw.h"
#include "shell/scene_switch.h"
#include "engine/data_packs.h"
#include "engine/pack_file.h"
#include "platform/sys/save_file.h"
#include "platform/sys/sys.h"
#include "shell/config_file.h"

#include <cstdlib>
#include <string>

namespace {
// The entry's bytes into the per-user folder under its own name (backslashes become folders);
// names that would climb out of that folder are refused.
int ExtractToUserFolder(uint8_t pack, const char* entry) {
    if (pack >= DATA_PACK_COUNT || !entry || !*entry || entry[0] == '\\' || entry[0] == '/') return 0;
    std::string name(entry);
    // Two dots in a row refuse the name wherever they stand, so a..b is turned down too.
    if (name.find("..") != std::string::npos) return 0;
    // Only the copy is changed; the pack lookup below still uses the entry name with its
    // backslashes.
    for (char& c : name)
        if (c == '\\') c = '/';
    const std::string folder = GetSaveFolder("QZV");
    if (folder.empty()) return 0;
    // Joined without a separator, so the folder has to end in one.
    const std::string path = folder + name;
    const CPackFile& file = GetPackFiles()[pack];
    const tag_KLDPACKENTRY* e = file.FindEntry(entry);
    if (!e) return 0;
    // The buffer belongs to this function from here on and is freed below whether or not the write
    // succeeds.
    uint8_t* data = file.ReadEntry(e);
    if (!data) return 0;
    // The path is cut after its last slash to get the folders: an entry a\b.txt needs a/ under the
    // user folder. If they cannot be made, nothing is written.
    int ok = SysMakeFolders(path.substr(0, path.rfind('/') + 1)) && SysReplaceFile(path, data, e->size);
    free(data);
    return ok;
}
} // namespace

// Stores the same pointers on each call, so every scene's set-up can repeat it without harm.
void InstallModeShellServices() {
    CModeShellServices& s = ModeShell;
    s.changeScene = ChangeScene;
    s.openConfirmOverlay = OpenConfirmOverlay;
    s.updateConfirmOverlay = UpdateConfirmOverlay;
    s.isConfirmOverlayOpen = IsConfirmOverlayOpen;
    s.setChatEntryEnabled = SetChatEntryEnabled;
    s.showLoadingPicture = ShowLoadingPicture;
    s.startLoadingScreen = [] {
        // Set before the thread starts, so that the thread cannot find the state left by an
        // earlier load.
        SetLoaderState(LOADER_LOADING);
        if (StartLoadingThread(LoadingScreenThread)) return 1;
        // Without the thread nobody would answer: the loader must not wait for it.
        SetLoaderState(LOADER_ANSWERED);
        return 0;
    };
    // This one leaves the loading lock itself: after a failed locked step a mode calls it instead
    // of leaveLoadingLock, not as well.
    s.endLoadingScreen = EndLoadingScreen;
    s.waitLoadingScreen = WaitLoadingScreen;
    s.enterLoadingLock = EnterLoadingLock;
    s.leaveLoadingLock = LeaveLoadingLock;
    s.getDrawDue = GetDrawDue;
    s.setModelShaderConstants = SetModelShaderConstants;
    s.drawAfterimage = DrawAfterimage;
    s.getShaderLevel = GetShaderLevel;
    s.getLayoutScale = GetLayoutScale;
    s.turnMenuDecor = TurnMenuDecor;
    s.menuDecorMatrix = MenuDecorMatrix;
    s.drawWindowFrame = DrawWindowFrame;
    s.saveGameConfig = SaveGameConfig;
    s.extractToUserFolder = ExtractToUserFolder;
}

void InitVersusScene() {
    // The table is filled first so that the scene's set-up can already reach the shell through it.
    InstallModeShellServices();
    VersusSceneInit(0);
}

void InitTrainingScene() {
    InstallModeShellServices();
    // Training shares the versus set-up; only the argument tells them apart, 1 here and 0 for
    // versus.
    VersusSceneInit(1);
}

void InitStoryScene() {
    InstallModeShellServices();
    StorySceneInit();
}

void InitMissionScene() {
    InstallModeShellServices();
    MissionSceneInit();
}

void InitNetworkScene() {
    InstallModeShellServices();
    NetBattleSceneInit(GameTitle);
}

void InitSurvivalScene() {
    InstallModeShellServices();
    SurvivalSceneInit();
}
