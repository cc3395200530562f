// The scene switch, the shared scene update and the chat entry switch.
#include "shell/scene_switch.h"
#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "engine/task_list.h"
#include "shell/confirm_overlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Each fake adds one letter, so a single string shows both which functions ran and in what order.
std::string Log;
void InitTitle() {
    Log += "T";
}
void InitVersus() {
    Log += "V";
}
int Stay() {
    Log += "s";
    return 0;
}
// The negative result is what makes RunSceneUpdate end the scene; Stay's 0 keeps it running.
int Leave() {
    Log += "l";
    return -1;
}

class Scenes : public ::testing::Test {
  protected:
    // The real init functions are set aside and every entry nulled, so the only scenes that can be
    // entered are those a test fills in.
    void SetUp() override {
        InputInjectEnable(true);
        InputInjectReset();
        ASSERT_EQ(InitInput(nullptr), 1);
        for (int i = 0; i < SCENE_COUNT; ++i) {
            saved[i] = SceneInitTable[i];
            SceneInitTable[i] = nullptr;
        }
        Log.clear();
        SceneMode = SCENE_TITLE;
    }
    void TearDown() override {
        for (int i = 0; i < SCENE_COUNT; ++i)
            SceneInitTable[i] = saved[i];
        ShutdownInput();
        InputInjectEnable(false);
    }
    SceneInitFn saved[SCENE_COUNT] = {};
};
} // namespace

TEST_F(Scenes, ChangeSceneRunsInitAndClosesOverlay) {
    SceneInitTable[SCENE_TITLE] = InitTitle;
    SceneInitTable[1] = InitVersus;
    OpenConfirmOverlay();
    ChangeScene(1);
    EXPECT_EQ(SceneMode, 1);
    EXPECT_EQ(IsConfirmOverlayOpen(), 0u);
    EXPECT_EQ(Log, "V");

    // A scene not built yet, or past the last, leaves the game where it is.
    OpenConfirmOverlay();
    // Scene 3 is refused because SetUp left its entry null. The overlay, opened again just before,
    // must survive the refused changes.
    for (uint8_t scene : {uint8_t(3), uint8_t(7), uint8_t(255)})
        ChangeScene(scene);
    EXPECT_EQ(SceneMode, 1);
    EXPECT_EQ(IsConfirmOverlayOpen(), 1u);
    EXPECT_EQ(Log, "V");
    ChangeScene(SCENE_TITLE);
    EXPECT_EQ(SceneMode, SCENE_TITLE);
    EXPECT_EQ(Log, "VT");
}

TEST_F(Scenes, UpdateRunsStateHandlerAndLeaves) {
    SceneInitTable[SCENE_TITLE] = InitTitle;
    SceneInitTable[5] = InitVersus;
    const SceneStateHandler table[] = {Stay, Leave};
    CTaskNode node{};
    ChangeScene(5);
    Log.clear();

    RunSceneUpdate(&node, table, 2, 0, 5);
    EXPECT_EQ(node.state, TASK_RUN);
    // A state past the table runs nothing.
    RunSceneUpdate(&node, table, 2, 9, 5);
    EXPECT_EQ(Log, "s");
    // Leaving a mode scene removes its task and brings the title back.
    RunSceneUpdate(&node, table, 2, 1, 5);
    // The log reads "l" before "T": the handler runs first, and its result then triggers the
    // change to the title.
    EXPECT_EQ(node.state, TASK_REMOVE);
    EXPECT_EQ(SceneMode, SCENE_TITLE);
    EXPECT_EQ(Log, "slT");
    // The title's own handlers change the scene themselves.
    node.state = TASK_RUN;
    Log.clear();
    // The same handler result still removes the task, but the log has no "T": for the title scene
    // no further scene change is made.
    RunSceneUpdate(&node, table, 2, 1, SCENE_TITLE);
    EXPECT_EQ(node.state, TASK_REMOVE);
    EXPECT_EQ(Log, "l");
}

TEST_F(Scenes, ChatLineOnlyInTheNetworkSceneWithChatOnAndNoOverlay) {
    struct Row {
        uint8_t scene;
        uint32_t chat;
        bool overlay;
        bool line;
    };
    // The first row meets all the conditions, and each later row breaks exactly one of them, so a
    // wrong result points to the condition at fault.
    const Row rows[] = {{SCENE_NETWORK, 1, false, true},
                        {SCENE_NETWORK, 0, false, false},
                        {SCENE_NETWORK, 1, true, false},
                        {SCENE_TITLE, 1, false, false}};
    for (const Row& r : rows) {
        SetChatEntryEnabled(r.chat);
        EXPECT_EQ(GetGameProfile()->ChatEntryEnabled, r.chat);
        SceneMode = r.scene;
        if (r.overlay) OpenConfirmOverlay();
        // The overlay must still be open when the chat line is asked for; it is closed afterwards
        // so that the next row starts without one.
        EXPECT_EQ(GetChatInput() != nullptr, r.line) << int(r.scene) << " " << r.chat << " " << r.overlay;
        CloseConfirmOverlay();
    }
    // The fixture restores neither the chat setting nor the scene on the way out, so the test
    // resets both itself.
    SetChatEntryEnabled(0);
    SceneMode = SCENE_TITLE;
}
