// The scene switch and the shared scene update.
#include "shell/scene_switch.h"
#include "engine/app_window.h"
#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "engine/task_list.h"
#include "net/text_entry_line.h"
#include "shell/confirm_overlay.h"
#include "shell/mode_scenes.h"
#include "shell/title_scene.h"

// Switches scenes through a table of initialisers and runs the current scene's state handlers. A
// handler's -1 leads back to the title through ChangeScene, and SceneMode also decides whether
// GetChatInput hands out the entry line.
uint8_t SceneMode = SCENE_TITLE;

// Indexed by scene number, so the order must match the SCENE_ values and the cases that use them.
SceneInitFn SceneInitTable[SCENE_COUNT] = {InitTitleScene,  InitVersusScene, InitTrainingScene,
                                           InitStoryScene,  InitNetworkScene, InitSurvivalScene,
                                           InitMissionScene};

int ChangeScene(uint8_t scene) {
    if (scene >= SCENE_COUNT || !SceneInitTable[scene]) return 0;
    // SceneMode still names the old scene while the initialiser runs.
    SceneInitTable[scene]();
    SceneMode = scene;
    CloseConfirmOverlay();
    return 1;
}

void RunSceneUpdate(CTaskNode* node, const SceneStateHandler* table, uint32_t count, uint8_t state,
                    uint8_t scene) {
    UpdateInput();
    if (state >= count || !table[state]) return;
    if (table[state]() != -1) return;
    // Marked before the title is set up, so the old task is already on its way out.
    if (node) node->state = TASK_REMOVE;
    if (scene != SCENE_TITLE) ChangeScene(SCENE_TITLE);
}

void SetChatEntryEnabled(uint32_t flag) {
    AppWindow.EnableIme(flag ? 1 : 0);
    GetGameProfile()->ChatEntryEnabled = flag;
    TextEntryLine.Clear();
}

CTextEntryLine* GetChatInput() {
    if (SceneMode != SCENE_NETWORK || IsConfirmOverlayOpen() || !GetGameProfile()->ChatEntryEnabled)
        return nullptr;
    return &TextEntryLine;
}
