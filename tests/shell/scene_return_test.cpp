// Every mode scene's way back to the title on the game's own scene switch and task list: the
// title that comes back keeps the textures its logo, labels and menu ring are drawn from.
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/task_list.h"
#include "modes/battle_menu.h"
#include "modes/mode_services.h"
#include "modes/story_state.h"
#include "shell/loading_lock.h"
#include "shell/loading_screens.h"
#include "shell/resource_catalogue_table.h"
#include "shell/scene_switch.h"
#include "shell/title_scene.h"
#include "shell/title_sprites.h"
#include "tests/support/sound_harness.h"
#include "tests/support/story_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
// The title's own slots (message and logo sheet) and the fixed slots its menu and options
// draw from (backdrop, rings, console).
const uint16_t kTitleSlots[] = {TITLE_MESSAGE_TEXTURE, TITLE_TEXTURE,         TITLE_SELECT_TEXTURE,
                                TITLE_DECOR_TEXTURE_A, TITLE_DECOR_TEXTURE_B, 22};

uint32_t TaskCount() {
    uint32_t n = 0;
    for (CTaskNode* t = GetTaskListHead()->next; t && t->next; t = t->next)
        ++n;
    return n;
}

class SceneReturn : public StoryTest {
  protected:
    void SetUp() override {
        StoryTest::SetUp();
        ASSERT_TRUE(LoadCatalogueSlots(
            CAT_TEXTURE, {TITLE_SELECT_TEXTURE, TITLE_DECOR_TEXTURE_A, TITLE_DECOR_TEXTURE_B, 22}));
        TitleLogoSeen = 1; // a return goes straight to the menu
    }
    void TearDown() override {
        StoryTest::TearDown();
        TitleLogoSeen = 0;
        SceneMode = SCENE_TITLE;
    }

    // The whole task list runs, as the frame loop runs it, and the frame's sound plays out.
    int StepScene() override {
        MixFrames(44100 * GetFrameMs() / 1000);
        UpdateTasks();
        return 0;
    }

    // From the title's menu into the scene as the menu starts it, with the loading screens
    // quiet and the settings writes counted.
    void Enter(uint8_t scene) {
        ChangeScene(SCENE_TITLE);
        Frame();
        GetTaskListHead()->next->state = TASK_REMOVE;
        ASSERT_TRUE(ChangeScene(scene));
        ModeShell.showLoadingPicture = [] { return 1; };
        ModeShell.startLoadingScreen = [] {
            SetLoaderState(LOADER_LOADING);
            return StartLoadingThread(QuietLoadingThread);
        };
        ModeShell.saveGameConfig = [] { return ++saves, 1; };
        Frame();
        ASSERT_EQ(SceneMode, scene);
        ASSERT_EQ(TaskCount(), 1u) << "the title's task is gone";
    }

    // Esc on the first screen, then yes in the confirmation.
    bool EscapeAndYes() {
        for (int i = 0; i < 2000 && SceneMode != SCENE_TITLE; ++i) {
            if (i % 2)
                Frame();
            else if (ModeShell.isConfirmOverlayOpen())
                Frame({KEY_CONFIRM});
            else
                Frame({KEY_ESC});
        }
        return SceneMode == SCENE_TITLE;
    }

    // The open battle menu's row (the story's) chosen and answered yes; true once the scene
    // switch to the title has run.
    bool StoryMenuLeave(uint32_t row) {
        for (int i = 0; i < 2000 && SceneMode != SCENE_TITLE; ++i) {
            const CModeFlow& f = StoryState.Flow;
            if (!f.MenuOpen || (f.PhaseTimer <= MENU_OPENED && !f.Editing) || i % 2)
                Frame();
            else if (!f.Editing && f.Cursor < row)
                Frame({KEY_DOWN});
            else
                Frame({KEY_CONFIRM});
        }
        return SceneMode == SCENE_TITLE;
    }
};

TEST_F(SceneReturn, EveryModeGivesTheTitleBackWithItsTextures) {
    struct Way {
        const char* name;
        uint8_t scene;
        std::function<bool()> leave;
    };
    const Way ways[] = {
        {"versus", 1, [this] { return EscapeAndYes(); }},
        {"training", 2, [this] { return EscapeAndYes(); }},
        {"story select", 3, [this] { return EscapeAndYes(); }},
        {"story, a lost battle", 3,
         [this] {
             // Retry and leave: the leave row is the second.
             return Drive(
                        [] {
                            return StoryState.State == STORY_STATE_AFTER_BATTLE && StoryState.Flow.MenuOpen;
                        },
                        LOSE) &&
                    StoryMenuLeave(1);
         }},
        {"story, the pause menu", 3,
         [this] {
             if (!Drive([] { return StoryState.State == STORY_STATE_BATTLE; }, WIN)) return false;
             Press(KEY_MENU);
             return StoryState.Flow.MenuOpen && StoryMenuLeave(2);
         }},
        {"story, after its ending", 3,
         [this] { return Drive([] { return SceneMode == SCENE_TITLE; }, WIN, 60000) && saves == 1; }},
        {"network", SCENE_NETWORK, [this] { return EscapeAndYes(); }},
        {"survival", 5, [this] { return EscapeAndYes(); }},
        {"mission", 6, [this] { return EscapeAndYes(); }},
    };
    const uint32_t unlocks = GetGameProfile()->UnlockBits;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        saves = 0;
        Enter(w.scene);
        ASSERT_TRUE(w.leave()) << "scene " << int(SceneMode) << " story state " << int(StoryState.State)
                               << "/" << int(StoryState.Flow.SubState) << " menu " << StoryState.Flow.MenuOpen
                               << " cursor " << StoryState.Flow.Cursor << " editing "
                               << StoryState.Flow.Editing;
        // The mode's task goes on the next pass, after the title has set itself up.
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(TaskCount(), 1u) << "only the title's task";
        EXPECT_EQ(TitleScene.subState, TITLE_MENU);
        for (uint16_t slot : kTitleSlots)
            EXPECT_NE(GetTexture(slot), nullptr) << "texture " << slot;
        DestroyTasks();
        CreateTaskList();
    }
    GetGameProfile()->UnlockBits = unlocks;
}
} // namespace
