// The mission and survival scenes in the real game, in a window on a virtual X display: a
// sample mission played to its rank and its record shown after a restart, and a survival run
// to its records page.
#include "tests/support/windowed_game.h"
#include "tools/writers/file_bytes.h"
#include "tools/writers/mission_file_writer.h"

#include <gtest/gtest.h>

namespace {
// Their texture sheet one plain colour, and the select sheet (the survival select's backdrop
// and title) another: the screens are told apart by where they draw from them.
const uint32_t ModeSheetColour = 0xFFC040C0, SelectSheetColour = 0xFF40C0C0;

bool Sheet(const XScreenshot& shot, int x, int y) {
    return Shows(shot.At(x, y), ModeSheetColour);
}
// The list's title and its left frame.
bool ShowsMissionList(const XScreenshot& shot) {
    return shot.width >= 640 && Sheet(shot, 100, 30) && Sheet(shot, 26, 200);
}
// The result window with its rank letter below it.
bool ShowsRank(const XScreenshot& shot) {
    return shot.width >= 640 && !Sheet(shot, 100, 30) && Sheet(shot, 305, 200) && Sheet(shot, 305, 290) &&
           !Sheet(shot, 150, 250) && !Sheet(shot, 600, 400);
}
// The card select's title (the backdrop in the sheet's colour shows only while the screen
// fades in; then the portrait covers it).
bool ShowsCards(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(100, 25), SelectSheetColour) &&
           Shows(shot.At(250, 45), SelectSheetColour);
}
// The records' title, header and frame.
bool ShowsRecords(const XScreenshot& shot) {
    return shot.width >= 640 && Sheet(shot, 100, 25) && Sheet(shot, 300, 25) && Sheet(shot, 300, 200);
}

class WindowedModesTest : public OneWindowedGame {
  protected:
    void SetUp() override {
        OneWindowedGame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(UseMarkedTextures(g.folder, {{"Texture\\Battle\\Select_07.dds", ModeSheetColour}}));
        ASSERT_TRUE(UseMarkedTextures(g.folder, {{"Texture\\Story\\StorySelect_00.dds", SelectSheetColour}},
                                      "Data/StoryData.gdp"));
        // A finished story opens the title menu's survival and mission entries (eight entries
        // in all); a best run of three is on record.
        ASSERT_TRUE(WriteSettings(g.folder, [](tag_KLDGAMECONFIG* file) {
            file->UnlockBits = 1;
            file->SurvivalBest = 3;
        }));
    }
    // From the splash to the title menu, then `lefts` entries to the left of the first.
    void EnterMode(int lefts) {
        ASSERT_TRUE(g.Start()) << g.Failure();
        ASSERT_TRUE(g.EnterTitleMenu()) << g.Failure();
        ASSERT_TRUE(g.ChooseTitleEntry(-lefts, 8)) << g.Failure();
    }
    tag_KLDGAMECONFIG SavedSettings() {
        tag_KLDGAMECONFIG file;
        EXPECT_TRUE(ReadSettings(g.folder, &file));
        return file;
    }
};

TEST_F(WindowedModesTest, ASampleMissionToItsRankAndTheRecordAfterARestart) {
    // The first sample mission made short: six seconds to keep the health, nobody near.
    TestMissionBlock block;
    block.scoringKind = 6;
    block.timeLimit = 6;
    block.ranks[0] = 90, block.ranks[1] = 75, block.ranks[2] = 50, block.ranks[3] = 25, block.ranks[4] = 1;
    TestMissionEntry player, far;
    player.start[2] = -20;
    far.chara = 1, far.team = 1, far.start[2] = 400;
    block.entries = {player, far};
    const std::string text =
        MakeMissionFile(MissionHead{"Keep well", 6, {"", "", "", "", ""}}, {block, block});
    ASSERT_TRUE(EditPack(g.folder.File("Data/MissionData.gdp"), [&](std::vector<TestPackEntry>* entries) {
        for (TestPackEntry& e : *entries)
            if (e.name == "Mission\\Mission01.txt") e.data = text;
    }));
    // The title menu's mission entry: three to the left of the story.
    EnterMode(3);
    ASSERT_TRUE(g.WaitInput("scene=mission state=select sub=1 cursor=0")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the mission list", ShowsMissionList)) << g.Failure();
    ASSERT_TRUE(g.Press("z")) << g.Failure();
    ASSERT_TRUE(g.SkipBattleIntro()) << g.Failure();
    // The clock runs out with the player unhurt: the clear banner, then the result window
    // with the best rank's letter.
    ASSERT_TRUE(g.WaitState("scene=mission state=after menu=0")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the rank", ShowsRank, nullptr, "scene=mission state=after")) << g.Failure();
    // Once it takes keys, a key opens the result menu (mission list, leave): leave, yes.
    ASSERT_TRUE(g.PressWhen("scene=mission state=after menu=0", "z")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=mission state=after menu=1 editing=0 cursor=0", "Down")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=mission state=after menu=1 editing=0 cursor=1", "z")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=mission state=after menu=1 editing=1 column=1 decided=0", "z"))
        << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=title sub=menu step=2")) << g.Failure();
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
    tag_KLDGAMECONFIG saved = SavedSettings();
    // A clear, ranked by the health kept.
    ASSERT_EQ(saved.MissionRecords.size(), 1u);
    EXPECT_LT(saved.MissionRecords[0].bestRank, 5);
    EXPECT_GT(saved.MissionRecords[0].bestValue, 1u);
    // Started again, the list shows the mission's small rank letter on its row.
    EnterMode(3);
    ASSERT_TRUE(g.WaitInput("scene=mission state=select sub=1")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the rank letter on the first row", [](const XScreenshot& s) {
        return ShowsMissionList(s) && Sheet(s, 552, 122);
    })) << g.Failure();
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
}

TEST_F(WindowedModesTest, ASurvivalRunToItsRecordsKeepsTheBestCount) {
    // The first card's character made without health (its record's maximum, two bytes at 298):
    // the run's first battle is lost at once.
    std::string chara;
    ASSERT_TRUE(ReadFileBytes(g.folder.File("Data/Chara/Chara01.dat"), &chara));
    ASSERT_GT(chara.size(), 300u);
    chara[298] = chara[299] = 0;
    ASSERT_TRUE(WriteFileBytes(g.folder.File("Data/Chara/Chara01.dat"), chara));
    // The survival entry: four to the left of the story; the first card in colour 1.
    EnterMode(4);
    ASSERT_TRUE(g.WaitInput("scene=survival state=select sub=2 slide=0 cursor=0")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the card select", ShowsCards)) << g.Failure();
    ASSERT_TRUE(g.Press("z")) << g.Failure();
    // The intro's sweep skipped; the battle is lost in its first frame.
    ASSERT_TRUE(g.PressWhen("scene=survival state=intro sub=1", "z")) << g.Failure();
    // The lost battle's wind-down, then the records; a key leaves them for the title.
    ASSERT_TRUE(g.WaitInput("scene=survival state=records sub=1")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the records page", ShowsRecords)) << g.Failure();
    ASSERT_TRUE(g.Press("z")) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=title sub=menu step=2")) << g.Failure();
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
    // The run won nothing: the best of three stays on record.
    EXPECT_EQ(SavedSettings().SurvivalBest, 3u);
}
} // namespace
