// The survival scene on the sample data: a card chosen, a won battle continued without input
// with its health carried, a lost one ending on the records page, the best count saved only
// at its end, and leaving from the pause menu booking nothing.
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "engine/task_list.h"
#include "fighter/chara.h"
#include "modes/mode_records.h"
#include "modes/mode_services.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "modes/survival_state.h"
#include "platform/gfx/gfx.h"
#include "tests/support/versus_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
class SurvivalTest : public VersusTest {
  protected:
    static int saves;

    void SetUp() override {
        VersusTest::SetUp();
        saves = 0;
        GetGameProfile()->SurvivalBest = 0;
        ModeShell.saveGameConfig = [] { return ++saves, 1; };
    }
    void TearDown() override {
        DestroyTasks();
        node = nullptr;
        SurvivalReleaseBattle();
        GetGameProfile()->SurvivalBest = 0;
        VersusTest::TearDown();
    }
    int StepScene() override {
        return RunModeSceneState(node, SurvivalStateTable, SURVIVAL_STATE_COUNT, SurvivalState.State);
    }
    // The scene started and the first card chosen with colour 0, up to its first battle.
    bool StartRun() {
        node = SurvivalSceneInit();
        if (!RunUntil([] { return SurvivalState.Flow.SubState == 2; }, 120)) return false;
        Press(KEY_CONFIRM);
        // The select voice (which the headless mixer never plays to its end) waits for nobody.
        EXPECT_EQ(SurvivalState.Flow.SubState, 3);
        StopSoundAll(uint16_t(SurvivalState.Flow.Column));
        if (!RunUntil([] { return SurvivalState.State == SURVIVAL_INTRO; }, 200)) {
            ADD_FAILURE() << int(SurvivalState.State) << " " << int(SurvivalState.Flow.SubState) << " "
                          << scenes.size();
            return false;
        }
        return RunUntil([] { return SurvivalState.State == SURVIVAL_BATTLE; });
    }
    static void DefeatOpponents() {
        for (uint8_t i = 1; i < SurvivalState.FighterCount; ++i)
            SurvivalState.Fighters[i]->hp = 0;
    }
};
int SurvivalTest::saves = 0;
} // namespace

TEST_F(SurvivalTest, TheCardSelectShowsEachCardsPortraitAndItsWheel) {
    node = SurvivalSceneInit();
    ASSERT_TRUE(RunUntil([] { return SurvivalState.Flow.SubState == 2; }, 120));
    // The large portrait's place (left of the wheel) and the wheel's highlighted icon.
    auto drawn = [] {
        Set2DMode();
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        SurvivalSceneDraw(nullptr);
        return ReadFrame();
    };
    const std::vector<uint32_t> first = drawn();
    // Turning the wheel one card loads the next card's portrait sheet.
    ASSERT_TRUE(RunUntil(
        [this] {
            Frame({KEY_LEFT});
            return SurvivalState.Slide >= 3;
        },
        120));
    ASSERT_TRUE(RunUntil([] { return SurvivalState.Slide == 0; }, 120));
    EXPECT_EQ(SurvivalState.Flow.Cursor, 1u);
    const std::vector<uint32_t> second = drawn();
    int portraitChanged = 0;
    for (int y = 100; y < 380; y += 4)
        for (int x = 10; x < 200; x += 4)
            portraitChanged += PixelAt(first, x, y) != PixelAt(second, x, y);
    EXPECT_GT(portraitChanged, 50) << "the large portrait is the new card's";
    // Without its portrait sheet the select draws no portrait there at all.
    FreeTexture(10);
    const std::vector<uint32_t> none = drawn();
    int portraitShown = 0;
    for (int y = 100; y < 380; y += 4)
        for (int x = 10; x < 200; x += 4)
            portraitShown += PixelAt(none, x, y) != PixelAt(second, x, y);
    EXPECT_GT(portraitShown, 50);
}

TEST_F(SurvivalTest, WinContinuesWithoutInputThenALossShowsTheRecords) {
    ASSERT_TRUE(StartRun());
    EXPECT_EQ(SurvivalState.FighterCount, 2);
    EXPECT_EQ(SurvivalState.TimeLimit, 200.0f);
    CChara* player = SurvivalState.Fighters[0];
    const float maxHp = float(player->maxHp); // the fighter is released between battles
    EXPECT_EQ(player->hp, maxHp);             // the first battle starts at full health
    player->hp = 300;
    DefeatOpponents();
    Frame();
    ASSERT_EQ(SurvivalState.State, SURVIVAL_AFTER_BATTLE);
    const float left = SurvivalState.Flow.TimeLeft;
    // No input: the next battle loads 7 s after the end (and its fade).
    ASSERT_TRUE(RunUntil([] { return SurvivalState.State != SURVIVAL_AFTER_BATTLE; }, 600));
    EXPECT_EQ(SurvivalState.State, SURVIVAL_LOAD);
    EXPECT_EQ(SurvivalState.Wins, 1u);
    // The health left plus a point per second left on the clock.
    EXPECT_EQ(SurvivalState.CarriedHealth, int16_t(std::min(300.0f + left, maxHp)));
    EXPECT_EQ(saves, 0);
    Frame();
    ASSERT_EQ(SurvivalState.State, SURVIVAL_INTRO);
    EXPECT_EQ(SurvivalState.Fighters[0]->hp, float(SurvivalState.CarriedHealth));
    ASSERT_TRUE(RunUntil([] { return SurvivalState.State == SURVIVAL_BATTLE; }));
    // The second battle is lost.
    SurvivalState.Fighters[0]->hp = 0;
    ASSERT_TRUE(RunUntil([] { return SurvivalState.State == SURVIVAL_RECORDS; }, 700));
    EXPECT_EQ(SurvivalState.Wins, 1u);
    EXPECT_GT(SurvivalState.Totals.battleTime, 0.0f);
    // The records wait for a press; the best count is saved after the fades.
    ASSERT_TRUE(RunUntil([] { return SurvivalState.Flow.SubState == 1; }, 40));
    Frame();
    EXPECT_EQ(saves, 0);
    Press(KEY_CONFIRM);
    ASSERT_TRUE(RunUntil([] { return !scenes.empty(); }, 200));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(GetGameProfile()->SurvivalBest, 1u);
}

TEST_F(SurvivalTest, LeavingFromThePauseBooksNothing) {
    ASSERT_TRUE(StartRun());
    Press(KEY_MENU);
    ASSERT_TRUE(SurvivalState.Flow.MenuOpen);
    ASSERT_TRUE(RunUntil([] { return SurvivalState.Flow.PhaseTimer > MENU_OPENED; }, 60));
    Press(KEY_DOWN);
    Press(KEY_CONFIRM);
    ASSERT_TRUE(RunUntil([] { return SurvivalState.Flow.PhaseTimer > SUBMENU_OPENED; }, 60));
    Press(KEY_CONFIRM);
    ASSERT_TRUE(RunUntil([] { return !scenes.empty(); }, 200));
    EXPECT_EQ(SurvivalState.Wins, 0u);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(GetGameProfile()->SurvivalBest, 0u);
}

TEST_F(SurvivalTest, TimeOutIsALoss) {
    ASSERT_TRUE(StartRun());
    SurvivalState.Flow.TimeLeft = 0.01f;
    Frame();
    ASSERT_EQ(SurvivalState.State, SURVIVAL_AFTER_BATTLE);
    EXPECT_EQ(SurvivalWinnerTeam(), 4);
    ASSERT_TRUE(RunUntil([] { return SurvivalState.State != SURVIVAL_AFTER_BATTLE; }, 600));
    EXPECT_EQ(SurvivalState.State, SURVIVAL_RECORDS);
    EXPECT_EQ(SurvivalState.Wins, 0u);
}
