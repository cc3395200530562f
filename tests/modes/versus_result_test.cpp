// The pause and result menus by their rows and timings, the after-battle wind-down and the
// release of a battle.
#include "battle/stage_file.h"
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/battle_menu.h"
#include "modes/versus_result.h"
#include "modes/versus_state.h"
#include "tests/support/versus_fixture.h"

#include <gtest/gtest.h>

namespace {
// Drives the menus as a player would, with key presses and frames of 17 ms, and reads the flow
// record to see where they stand. The helpers wait on the menu's own timer limits, so tests don't
// count frames for them.
class VersusMenus : public VersusTest {
  protected:
    void SetUp() override {
        VersusTest::SetUp();
        Start();
    }
    CModeFlow& Flow() { return VersusState.Flow; }
    // A loaded battle in the battle state with its pause menu just opened, or in the after
    // battle state with its result menu just up.
    bool Menu(uint8_t state, uint8_t training = 0) {
        // Variant and level go in before the load, since the battle is made from them. 5 and 2 are
        // the levels with which the two variants start.
        VersusState.Setup.Training = training;
        VersusState.Setup.ComLevel = training ? 5 : 2;
        if (!LoadBattle({SLOT_PAD1, SLOT_COMPUTER})) return false;
        VersusState.State = state;
        // Replaces what the load left in the flow, such as the overlay at 255, so the menu starts
        // at time 0. The stage pointer is read before the assignment and carried over, so the
        // battle keeps the stage it loaded.
        Flow() = CModeFlow{0, 0, 0, 0, 0, 0, 0, Flow().CurrentStage, 100, 1, 0, 0};
        return true;
    }
    // Frames until the menu takes input (more than 150 ms open).
    void Opened() {
        // Stops at the first frame past the limit: nine frames make 153 ms, while at exactly 150
        // the menu doesn't listen yet.
        while (Flow().PhaseTimer <= MENU_OPENED)
            Frame();
    }
    void SubMenuOpened() {
        while (Flow().PhaseTimer <= SUBMENU_OPENED)
            Frame();
    }
    // The row chosen and the yes of its yes/no sub-menu; the result of the frame that carries
    // the choice out once the screen is black.
    int ChooseYes(uint32_t row) {
        // Keys pressed while the window is still opening would be lost, hence the waits before the
        // first key and again before the answer.
        Opened();
        for (uint32_t k = 0; k < row; ++k)
            Press(KEY_DOWN);
        Press(KEY_CONFIRM);
        // The confirm only starts the closing of the window; the yes/no comes once that has run
        // out.
        while (Flow().PhaseTimer < MENU_CLOSED)
            Frame();
        SubMenuOpened();
        EXPECT_EQ(Flow().Column, 1u) << "the yes/no sub-menu starts on yes";
        Press(KEY_CONFIRM);
        int result = 0;
        // Waits for the sub-menu to close. SubState leaves 0 when the fade to black begins; the
        // limit of 100 frames keeps a stuck menu from hanging the test.
        for (int k = 0; k < 100 && result == 0 && Flow().SubState == 0; ++k)
            result = Frame();
        // The fade gets at most 17 frames, 289 ms. It is over when a frame returns something other
        // than 0, as for the title, or when the release has set SubState back to 0.
        for (int k = 0; k < 17 && result == 0 && Flow().SubState != 0; ++k)
            result = Frame();
        return result;
    }
};

// The list depends on the state and the training flag alone, so no battle is loaded here.
TEST_F(VersusMenus, RowsByStateAndVariant) {
    struct Row {
        uint8_t state, training;
        std::vector<uint8_t> codes;
    };
    const Row rows[] = {
        {VERSUS_BATTLE, 0, {MENU_RESUME, MENU_RETRY, MENU_SELECT, MENU_LEAVE}},
        {VERSUS_BATTLE, 1, {MENU_RESUME, MENU_RELOAD, MENU_COM_LEVEL, MENU_SELECT, MENU_LEAVE}},
        {VERSUS_AFTER_BATTLE, 0, {MENU_RETRY, MENU_SELECT, MENU_LEAVE}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.state) << " training " << int(r.training));
        VersusState.State = r.state;
        VersusState.Setup.Training = r.training;
        const CMenuRows rows = VersusMenuRows();
        // The rows come as a pointer and a count; copying them into a vector compares length and
        // order in one go.
        EXPECT_EQ(std::vector<uint8_t>(rows.codes, rows.codes + rows.count), r.codes);
    }
}

// Walks each leaving row from the key press to the state that follows. Leaving for the title ends
// the scene with -1, the others release the battle and stay in the scene with result 0.
TEST_F(VersusMenus, LeavingChoicesFadeToBlackThenReleaseAndGoOn) {
    struct Row {
        const char* what;
        uint8_t state, training;
        uint32_t row;
        int result;
        uint8_t next;
        // Whether the mesh slots are given back as well. Training's reload keeps the characters,
        // so its counter stays up.
        bool reset;
    };
    const Row rows[] = {
        {"pause: again", VERSUS_BATTLE, 0, 1, 0, VERSUS_LOAD, true},
        {"pause: the select screens", VERSUS_BATTLE, 0, 2, 0, VERSUS_SELECT, true},
        {"pause: the title", VERSUS_BATTLE, 0, 3, -1, VERSUS_BATTLE, false},
        {"training: again, keeping the characters", VERSUS_BATTLE, 1, 1, 0, VERSUS_LOAD, false},
        {"result: again", VERSUS_AFTER_BATTLE, 0, 0, 0, VERSUS_LOAD, true},
        {"result: the select screens", VERSUS_AFTER_BATTLE, 0, 1, 0, VERSUS_SELECT, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Menu(r.state, r.training));
        const uint16_t* counters = GetGameProfile()->ResourceSlotCounters;
        // The battle must have taken slots, or the counter would stand at its first value anyway
        // and the reset check would prove nothing.
        ASSERT_GT(counters[1], FIRST_FREE_MESH) << "the battle took mesh slots";
        EXPECT_EQ(ChooseYes(r.row), r.result);
        // For the title the battle is still there when the frame returns and the state is
        // unchanged, so the test releases it itself.
        if (r.result == -1) {
            EXPECT_EQ(Flow().OverlayAlpha, 255);
            EXPECT_EQ(scenes, std::vector<uint8_t>{0});
            scenes.clear();
            VersusReleaseBattle();
            continue;
        }
        EXPECT_EQ(VersusState.State, r.next);
        EXPECT_EQ(VersusState.Fighters[0], nullptr);
        EXPECT_EQ(Flow().CurrentStage, nullptr);
        EXPECT_EQ(Flow().OverlayAlpha, 0) << "the select state starts its music again";
        // Checks both directions: the counter must be back at its start where the row says so, and
        // must not be where it doesn't.
        EXPECT_EQ(counters[1] == FIRST_FREE_MESH, r.reset);
        if (r.next == VERSUS_LOAD) {
            // One frame does the whole load, from the set-up that the release left alone.
            Frame();
            EXPECT_EQ(VersusState.State, VERSUS_INTRO) << "the same battle loads again";
        }
        VersusReleaseBattle();
    }
}

// The same key does opposite things because both menus put the cursor on row 0: in the pause that
// row is resume, in the result menu it is retry.
TEST_F(VersusMenus, TheMenuButtonResumesThePauseButPicksTheFirstResultRow) {
    ASSERT_TRUE(Menu(VERSUS_BATTLE));
    PlaySound(SOUND_DECIDE, 0, 1, 1);
    // The helper opens the menu by writing its fields, so the sounds are paused here by hand to
    // give the resume something to undo.
    PauseSoundRange(10, GetSoundCount());
    Opened();
    Press(KEY_DOWN);
    // Drops the sound of moving the cursor, so that the next list holds just what the menu button
    // plays.
    TakeMenuSounds();
    Press(KEY_MENU);
    EXPECT_EQ(TakeMenuSounds(), std::vector<uint16_t>{SOUND_CANCEL});
    EXPECT_EQ(Flow().Cursor, 0u);
    while (Flow().MenuOpen)
        Frame();
    EXPECT_EQ(Flow().PhaseTimer, 0u);
    EXPECT_EQ(GetSoundRecord(SOUND_DECIDE)->copies[0]->paused.load(), 0) << "sounds resumed";
    StopAllSounds(1);
    VersusReleaseBattle();

    ASSERT_TRUE(Menu(VERSUS_AFTER_BATTLE));
    Opened();
    Press(KEY_DOWN);
    Press(KEY_MENU);
    EXPECT_EQ(Flow().Cursor, 0u);
    while (Flow().PhaseTimer < MENU_CLOSED)
        Frame();
    // Retry asks before it acts, so the menu stays open where the pause menu would be closing.
    EXPECT_EQ(Flow().Column, 1u) << "the yes/no of row 0, the rematch";
    EXPECT_EQ(Flow().MenuOpen, 1u);
}

// A frame long enough to carry the menu's closing past its end (a busy machine's) still carries
// out the row: resume closes the menu, a leaving row opens its yes/no on yes.
TEST_F(VersusMenus, AFrameLongerThanTheClosingStillCarriesOutTheRow) {
    for (uint32_t ms : {150u, 200u, 400u}) {
        SCOPED_TRACE(ms);
        ASSERT_TRUE(Menu(VERSUS_BATTLE));
        Opened();
        Frame({KEY_MENU});
        // The row is chosen and the window is closing; the long frames below have to start from
        // here.
        ASSERT_EQ(Flow().Editing, 1u);
        // The first of these frames alone reaches the closing's end or jumps past it, and by the
        // end of the second the row must have been carried out.
        Frame({}, 0, ms);
        Frame({}, 0, ms);
        EXPECT_EQ(Flow().MenuOpen, 0u) << "the pause menu resumed";
        StopAllSounds(1);
        VersusReleaseBattle();

        ASSERT_TRUE(Menu(VERSUS_BATTLE));
        Opened();
        // Three steps down from resume lead to row 3, the leave row.
        for (int k = 0; k < 3; ++k)
            Press(KEY_DOWN);
        Frame({KEY_CONFIRM});
        Frame({}, 0, ms);
        Frame({}, 0, ms);
        EXPECT_EQ(Flow().Editing, 1u);
        EXPECT_EQ(Flow().Column, 1u) << "the leave row's yes/no, on yes";
        StopAllSounds(1);
        VersusReleaseBattle();
    }
}

// Cancel is an answer here and not a way to skip one: it moves to no and chooses it.
TEST_F(VersusMenus, CancelAnswersNoInTheYesNoMenu) {
    ASSERT_TRUE(Menu(VERSUS_BATTLE));
    Opened();
    Press(KEY_DOWN);
    Press(KEY_CONFIRM);
    while (Flow().PhaseTimer < MENU_CLOSED)
        Frame();
    SubMenuOpened();
    Press(KEY_CANCEL);
    EXPECT_EQ(Flow().Column, 2u) << "no";
    while (Flow().Editing)
        Frame();
    // A yes would have started the fade by raising SubState, so 0 shows that the retry was
    // dropped.
    EXPECT_EQ(Flow().SubState, 0) << "nothing is carried out";
    EXPECT_EQ(Flow().MenuOpen, 1u);
    EXPECT_EQ(Flow().PhaseTimer, 0u) << "the menu opens again";
    EXPECT_NE(VersusState.Fighters[0], nullptr);
}

// The level list has a heading in column 0, so a level stands one column further down than its
// number: level 5 is column 6.
TEST_F(VersusMenus, TheTrainingLevelMenuStartsOnTheLevelAndCancelKeepsTheRowUnderTheCursor) {
    ASSERT_TRUE(Menu(VERSUS_BATTLE, 1));
    Opened();
    Press(KEY_DOWN);
    Press(KEY_DOWN);
    Press(KEY_CONFIRM);
    while (Flow().PhaseTimer < MENU_CLOSED)
        Frame();
    EXPECT_EQ(Flow().Column, 6u) << "level 5, only in training";
    SubMenuOpened();
    Press(KEY_DOWN);
    EXPECT_EQ(Flow().Column, 6u) << "nothing below level 5";
    // Two steps up lead from column 6 to 4, which is level 3. Cancel takes that level over and
    // doesn't go back to the 5 it started with.
    Press(KEY_UP);
    Press(KEY_UP);
    Press(KEY_CANCEL);
    while (Flow().Editing)
        Frame();
    EXPECT_EQ(VersusState.Setup.ComLevel, 3);
    EXPECT_EQ(Flow().MenuOpen, 1u) << "the pause menu stays";
    // Up stops at the first level: the heading row is never chosen.
    Opened();
    // The cursor is still on the level row from before, so confirm opens the same list without
    // moving down again.
    Press(KEY_CONFIRM);
    while (Flow().PhaseTimer < MENU_CLOSED)
        Frame();
    SubMenuOpened();
    // From column 4 three steps reach column 1, level 0; the other five must change nothing.
    for (int k = 0; k < 8; ++k)
        Press(KEY_UP);
    Press(KEY_CONFIRM);
    while (Flow().Editing)
        Frame();
    EXPECT_EQ(VersusState.Setup.ComLevel, 0);
}

// Counts frames against the phase timer: the poses start at 2000 ms and the result menu opens at
// 7000 ms.
TEST_F(VersusMenus, AfterTheBattleTheFightersStrikeTheirPosesAndTheResultMenuComesAt7000Ms) {
    ASSERT_TRUE(LoadBattle({SLOT_PAD1, SLOT_COMPUTER}));
    CChara* winner = VersusState.Fighters[0];
    CChara* loser = VersusState.Fighters[1];
    loser->state = CHARA_DOWN;
    loser->stateTimer = 5;
    VersusState.State = VERSUS_AFTER_BATTLE;
    // Starts the after-battle phase at time 0 with no menu open, keeping the loaded stage.
    Flow() = CModeFlow{0, 0, 0, 0, 0, 0, 0, Flow().CurrentStage, 100, 0, 0, 0};
    ASSERT_EQ(DecideWinnerTeam(), winner->GetTeam());
    // 117 frames of 17 ms are 1989 ms, the last frame before 2000. The two that follow bring the
    // timer to 2023.
    for (int k = 0; k < 117; ++k)
        Frame();
    EXPECT_NE(winner->state, CHARA_KNOCKED_OUT) << "1989 ms";
    Frame();
    Frame();
    EXPECT_EQ(winner->state, CHARA_KNOCKED_OUT);
    EXPECT_EQ(winner->motion, winner->GetMotionTable()[MOTION_WIN]);
    // The frames run so far. 411 frames give 6987 ms, so frame 412 is the first to reach 7000; the
    // limit of 1000 ends the loop if no menu comes.
    int frames = 119;
    while (!Flow().MenuOpen && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 412) << "7004 ms";
    EXPECT_EQ(Flow().PhaseTimer, 0u);
    // The menu's timer stays below the poses' start while it shows.
    for (int k = 0; k < 200; ++k) {
        Frame();
        // 200 frames are 3400 ms. A timer that simply ran on would pass 2000 and start the poses a
        // second time behind the menu.
        ASSERT_LT(Flow().PhaseTimer, 2000u);
    }
}

// Fills everything that the release has to clear, then releases twice; the second pass meets null
// fighters and no stage.
TEST_F(VersusMenus, TheReleaseEndsEverythingOfTheBattleAndCanRunTwice) {
    // Option 1 puts ten shots on the stage, so there are live ones for the release to end.
    VersusState.Setup.ScatterOption = 1;
    ASSERT_TRUE(LoadBattle({SLOT_PAD1, SLOT_COMPUTER, SLOT_COMPUTER}));
    // Kept aside because the release clears the flow's pointer, while the stage record itself
    // stays and must say that it is unloaded.
    CStage* stage = Flow().CurrentStage;
    ASSERT_GT(CountLiveShots(), 0u);
    // Values other than 0 in the menu fields, so the zeros found later must come from the release.
    Flow().MenuOpen = 1, Flow().Cursor = 2, Flow().Column = 1, Flow().Editing = 1, Flow().SubMenuDecided = 1;
    for (int pass = 0; pass < 2; ++pass) {
        VersusReleaseBattle();
        for (CChara* f : VersusState.Fighters)
            EXPECT_EQ(f, nullptr);
        EXPECT_EQ(Flow().CurrentStage, nullptr);
        EXPECT_FALSE(stage->loaded);
        EXPECT_EQ(CountLiveShots(), 0u);
        EXPECT_EQ(Flow().TimeLeft, 0.0f);
        // The fields are joined with or, so the result is 0 just when every one of them is 0.
        EXPECT_EQ(Flow().MenuOpen | Flow().Cursor | Flow().Column | Flow().Editing | Flow().SubMenuDecided |
                      Flow().PhaseTimer,
                  0u);
        EXPECT_EQ(Flow().SubState, 0);
        EXPECT_EQ(Flow().OverlayAlpha, 0);
        EXPECT_FALSE(Playing(SOUND_BATTLE_MUSIC));
    }
}
} // namespace
