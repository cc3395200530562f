// The story in the real game, in a window on a virtual X display: from the title menu through
// the story select, the prologue, the title card and the scene before the battle into the
// battle itself.
#include "tests/support/windowed_game.h"

#include <gtest/gtest.h>

namespace {
// The select sheet and the first story character's portrait sheet, the first story's title
// card picture and the console each one plain colour.
const uint32_t StorySelectColour = 0xFF2040E0, StoryCardColour = 0xFFC03090, ConsoleColour = 0xFFE0C020;

bool ShowsSelect(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(5, 5), StorySelectColour) &&
           Shows(shot.At(600, 400), StorySelectColour);
}
// The title card in its picture's colour, over the whole screen.
bool ShowsCard(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(5, 5), StoryCardColour) &&
           Shows(shot.At(600, 400), StoryCardColour) && Shows(shot.At(320, 100), StoryCardColour);
}
// The battle's HUD (the console's: its time box top left and the radar top right).
bool ShowsBattle(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(40, 25), ConsoleColour) &&
           Shows(shot.At(530, 30), ConsoleColour);
}
// An event's face box (the console's too) bottom left without the HUD, the stage behind it.
bool ShowsEventText(const XScreenshot& shot) {
    return shot.width >= 640 && !ShowsBattle(shot) && Shows(shot.At(60, 410), ConsoleColour) &&
           Shows(shot.At(20, 460), ConsoleColour) && CountColours(shot, 12) >= 4;
}

class WindowedStoryTest : public OneWindowedGame {
  protected:
    void SetUp() override {
        OneWindowedGame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(UseMarkedTextures(g.folder, {{"Texture\\Battle\\Console_01.dds", ConsoleColour}}));
        ASSERT_TRUE(UseMarkedTextures(g.folder,
                                      {{"Texture\\Story\\StorySelect_00.dds", StorySelectColour},
                                       {"Texture\\Story\\StorySelect_01.dds", StorySelectColour},
                                       {"Texture\\Story\\StoryCard_Orvela.dds", StoryCardColour}},
                                      "Data/StoryData.gdp"));
    }
};

TEST_F(WindowedStoryTest, TheStoryFromTheTitleMenuThroughItsPrologueScenesAndBattle) {
    ASSERT_TRUE(g.Start()) << g.Failure();
    ASSERT_TRUE(g.EnterTitleMenu()) << g.Failure();
    // STORY is the menu's first entry; the select takes keys once it has opened.
    ASSERT_TRUE(g.ChooseTitleEntry(0)) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=story state=select sub=2 editing=0 cursor=0 message=0")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the story select", ShowsSelect)) << g.Failure();
    // The first story character, then its prologue (drawn over the same backdrop) skipped.
    ASSERT_TRUE(g.Press("z")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=story state=prologue sub=1", "z")) << g.Failure();
    // The loading screen, then the title card, which takes a key once it has faded in.
    ASSERT_TRUE(g.WaitInput("scene=story state=card sub=1")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the title card over the whole screen", ShowsCard)) << g.Failure();
    ASSERT_TRUE(g.Press("z")) << g.Failure();
    // The scene before the battle: its text boxes with the speaker's face box. A key moves each
    // text on (one that waits for its time takes none); then the battle-rules card.
    ASSERT_TRUE(g.WaitInput("scene=story state=events-before sub=1")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("an event's text box before the stage", ShowsEventText, nullptr,
                            "scene=story state=events-before"))
        << g.Failure();
    for (int presses = 0; presses < 200; ++presses) {
        ASSERT_TRUE(g.WaitInput("scene=story state=events-before")) << g.Failure();
        if (StateMatches(g.State(), "sub=3 card=1")) break;
        ASSERT_TRUE(g.Press("z")) << g.Failure();
    }
    ASSERT_TRUE(g.PressWhen("scene=story state=events-before sub=3 card=1", "z")) << g.Failure();
    // The intro (a key skips its sweep), the battle with its HUD.
    ASSERT_TRUE(g.SkipBattleIntro()) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the battle's HUD over the stage and the fighters", [](const XScreenshot& s) {
        return ShowsBattle(s) && CountColours(s, 12) >= 8;
    })) << g.Failure();
    ASSERT_TRUE(g.Hold("Left", 600)) << g.Failure();
    ASSERT_TRUE(g.Press("z")) << g.Failure();
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
}
} // namespace
