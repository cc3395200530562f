// The versus battle in the real game, in a window on a virtual X display: from the title menu
// through the slot set-up and the battle settings into a battle, its pause menu, a battle
// played to its result, and two players sharing the screen.
#include "tests/support/windowed_game.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// The slot set-up's sheet, the backdrop and the console each one plain colour, so a
// screenshot tells the screens apart by where they draw.
const uint32_t SlotsColour = 0xFF2040E0, BackdropColour = 0xFF30C040, ConsoleColour = 0xFFE0C020;

// The pause menu's window in the middle (narrower than the start banner, which is the
// console's too).
bool ShowsPauseMenu(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(320, 240), ConsoleColour) &&
           !Shows(shot.At(170, 240), ConsoleColour) && Shows(shot.At(250, 240), ConsoleColour) &&
           Shows(shot.At(390, 240), ConsoleColour);
}
// The announcer's banner across the middle.
bool ShowsStartBanner(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(320, 240), ConsoleColour) &&
           Shows(shot.At(130, 240), ConsoleColour);
}
// The slot set-up's heading from its own sheet; the settings' from the backdrop's.
bool ShowsSlotSetup(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(100, 30), SlotsColour);
}
bool ShowsSettings(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(100, 30), BackdropColour) &&
           !Shows(shot.At(5, 475), BackdropColour);
}
// A drawn world: the stage and the fighters in many colours, no select heading.
bool ShowsWorld(const XScreenshot& shot) {
    return shot.width >= 640 && CountColours(shot, 12) >= 8 && !Shows(shot.At(100, 30), BackdropColour);
}
// The win, lose or draw banner in the middle of the view: wider and taller than the result
// menu's three-row window, which starts lower.
bool ShowsResultBanner(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(320, 188), ConsoleColour) &&
           Shows(shot.At(200, 240), ConsoleColour) && Shows(shot.At(440, 240), ConsoleColour);
}
bool ShowsResultMenu(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(320, 240), ConsoleColour) &&
           Shows(shot.At(250, 240), ConsoleColour) && !Shows(shot.At(320, 188), ConsoleColour) &&
           !Shows(shot.At(130, 240), ConsoleColour);
}

class WindowedVersusTest : public OneWindowedGame {
  protected:
    void SetUp() override {
        OneWindowedGame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(UseMarkedTextures(g.folder, {{"Texture\\Battle\\Select_04.dds", SlotsColour},
                                                 {"Texture\\Battle\\Select_01.dds", BackdropColour},
                                                 {"Texture\\Battle\\Console_01.dds", ConsoleColour}}));
    }
    // From the splash through the logos to the title menu, then its versus entry (one to the
    // right of the story) to the slot set-up taking keys.
    void EnterVersus() {
        ASSERT_TRUE(g.Start()) << g.Failure();
        ASSERT_TRUE(g.EnterTitleMenu()) << g.Failure();
        ASSERT_TRUE(g.ChooseTitleEntry(1)) << g.Failure();
        ASSERT_TRUE(g.WaitInput(kSlots)) << g.Failure();
        EXPECT_TRUE(g.WaitShown("the slot set-up", ShowsSlotSetup)) << g.Failure();
    }
    // From the slot set-up through the settings (up from the first row wraps to the start row)
    // into the battle: the intro's sweep skipped, the announcer's banner, the battle.
    void StartBattle() {
        ASSERT_TRUE(g.PressWhen(kSlots, "Return")) << g.Failure();
        ASSERT_TRUE(g.WaitInput("scene=versus state=select sub=5 cursor=0")) << g.Failure();
        EXPECT_TRUE(g.WaitShown("the battle settings", ShowsSettings)) << g.Failure();
        ASSERT_TRUE(g.Press("Up")) << g.Failure();
        ASSERT_TRUE(g.PressWhen("scene=versus state=select sub=5 cursor=12", "z")) << g.Failure();
        ASSERT_TRUE(g.PressWhen("scene=versus state=intro sub=1", "z")) << g.Failure();
        ASSERT_TRUE(g.WaitState("scene=versus state=intro sub=4")) << g.Failure();
        EXPECT_TRUE(
            g.WaitShown("the announcer's banner", ShowsStartBanner, nullptr, "scene=versus state=intro"))
            << g.Failure();
        ASSERT_TRUE(g.WaitInput("scene=versus state=battle menu=0")) << g.Failure();
    }
    // The pause menu's row `row` chosen and its yes given: the title menu comes back.
    void LeaveFromMenu(const std::string& state, int row) {
        for (int k = 0; k < row; ++k)
            ASSERT_TRUE(g.PressWhen(state + " menu=1 editing=0 cursor=" + std::to_string(k), "Down"))
                << g.Failure();
        ASSERT_TRUE(g.PressWhen(state + " menu=1 editing=0 cursor=" + std::to_string(row), "z"))
            << g.Failure();
        ASSERT_TRUE(g.PressWhen(state + " menu=1 editing=1 column=1 decided=0", "z")) << g.Failure();
        EXPECT_TRUE(g.WaitInput("scene=title sub=menu step=2")) << g.Failure();
    }

    // The slot set-up taking keys: the cursor free, no slot being edited.
    const std::string kSlots = "scene=versus state=select sub=1 editing=0 anim=0";
};

TEST_F(WindowedVersusTest, AVersusBattleFromTheTitleMenuPausesResumesAndLeavesForTheTitle) {
    EnterVersus();
    // The slot set-up: one pad, one computer, the start button in the middle.
    StartBattle();
    // The world drawn: the stage in the chase camera's view.
    EXPECT_TRUE(g.WaitShown("the battle's world", ShowsWorld)) << g.Failure();
    // Moving, shooting and guarding as a player does.
    ASSERT_TRUE(g.Hold("Left", 600)) << g.Failure();
    ASSERT_TRUE(g.Press("z")) << g.Failure();
    ASSERT_TRUE(g.Hold("x", 500)) << g.Failure();
    // Escape pauses; the menu button inside the pause menu resumes.
    ASSERT_TRUE(g.PressWhen("scene=versus state=battle menu=0", "Escape")) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=versus state=battle menu=1 editing=0 cursor=0")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the pause menu", ShowsPauseMenu)) << g.Failure();
    ASSERT_TRUE(g.Press("Return")) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=versus state=battle menu=0")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the world again", ShowsWorld)) << g.Failure();
    // Pause again and leave for the title: the last row, yes.
    ASSERT_TRUE(g.Press("Escape")) << g.Failure();
    LeaveFromMenu("scene=versus state=battle", 3);
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
}

TEST_F(WindowedVersusTest, ABattlePlayedToItsEndShowsItsResultAndTheResultMenuLeavesForTheTitle) {
    // One health point each: the first hit, the player's shot or the computer's, decides it.
    ASSERT_TRUE(SetSampleHealth(g.folder, 1));
    EnterVersus();
    StartBattle();
    // The player shoots until the battle is decided.
    const size_t mark = g.Mark();
    for (int shots = 0; shots < 1000 && StateMatches(g.State(), "scene=versus state=battle"); ++shots)
        ASSERT_TRUE(g.Press("z")) << g.Failure();
    ASSERT_TRUE(g.WaitSeen("scene=versus state=after menu=0", mark)) << g.Failure();
    EXPECT_TRUE(
        g.WaitShown("the result banner", ShowsResultBanner, nullptr, "scene=versus state=after menu=0"))
        << g.Failure();
    // The result menu opens by itself after the banner; its last row leaves for the title, once
    // confirmed.
    ASSERT_TRUE(g.WaitInput("scene=versus state=after menu=1 editing=0 cursor=0")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the result menu", ShowsResultMenu)) << g.Failure();
    LeaveFromMenu("scene=versus state=after", 2);
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
}

TEST_F(WindowedVersusTest, TwoPlayersShareTheScreenPadOneOnTop) {
    EnterVersus();
    // From panel 0 (top left, pad 1's) right past the start button to panel 1 (top right): its
    // computer becomes pad 2.
    ASSERT_TRUE(g.PressWhen(kSlots + " cursor=0", "Right")) << g.Failure();
    ASSERT_TRUE(g.PressWhen(kSlots + " cursor=4", "Right")) << g.Failure();
    ASSERT_TRUE(g.PressWhen(kSlots + " cursor=1", "z")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=versus state=select sub=1 editing=1 anim=0 column=0 slots=1300", "Left"))
        << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=versus state=select sub=1 editing=1 anim=0 column=0 slots=1200", "z"))
        << g.Failure();
    ASSERT_TRUE(g.WaitInput(kSlots + " slots=1200")) << g.Failure();
    StartBattle();
    // Each half shows its own view: the world drawn in both, and a seam between them where
    // the top view's lowest row and the bottom view's highest row show different things
    // (one view's neighbouring rows hardly differ).
    auto split = [](const XScreenshot& shot) {
        XScreenshot top = shot, bottom = shot;
        top.height = bottom.height = shot.height / 2;
        top.argb.assign(shot.argb.begin(), shot.argb.begin() + ptrdiff_t(shot.argb.size() / 2));
        bottom.argb.assign(shot.argb.begin() + ptrdiff_t(shot.argb.size() / 2), shot.argb.end());
        auto rowChanges = [&](int y) {
            int n = 0;
            for (int x = 0; x < shot.width; ++x)
                if (!Shows(shot.At(x, y - 1), shot.At(x, y))) ++n;
            return n;
        };
        const int seam = rowChanges(shot.height / 2);
        const int inside = std::max(rowChanges(shot.height / 2 - 3), rowChanges(shot.height / 2 + 4));
        return CountColours(top, 12) >= 8 && CountColours(bottom, 12) >= 8 && seam > 20 && seam > 2 * inside;
    };
    EXPECT_TRUE(g.WaitShown("two views, pad 1's on top of pad 2's, with a seam between them", split))
        << g.Failure();
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
}
} // namespace
