// The title screens in the real game, in a window on a virtual X display: the logos, the menu
// ring, the settings page and the way out of the game, as a player goes through them.
#include "tests/support/windowed_game.h"
#include "tools/sample_content/sheet_art.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
const char StartupFailed[] = "游戏启动失败";
// Title_01 replaced by one plain colour, so that its sprites show where they are drawn on the
// 640 x 480 window.
const uint32_t TitleColour = 0xFFE02020;

// The first logo (280, 248 .. 760, 480 of the 1024 x 768 layout, times 0.625) over the white fill.
bool ShowsMarkedFirstLogo(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(312, 250), TitleColour) && Shows(shot.At(40, 40), 0xFFFFFFFF);
}
// The settings page: row 0's label selected (white), row 1's grey, over the background.
bool ShowsMarkedSettings(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(93, 81), TitleColour) &&
           Shows(shot.At(75, 108), TitleColour, 0x80) && !Shows(shot.At(40, 40), TitleColour);
}
// The menu: the title logo (130, 80 .. 890, 383), the footer, the selected ring label.
bool ShowsMarkedMenu(const XScreenshot& shot) {
    return shot.width >= 640 && Shows(shot.At(312, 125), TitleColour) &&
           Shows(shot.At(500, 465), TitleColour) && Shows(shot.At(320, 390), TitleColour);
}
// More than one colour on the screen.
bool NotBlank(const XScreenshot& shot) {
    return CountColours(shot, 2) >= 2;
}

// The title in the sample pictures, as a new player sees it: the first logo is a labelled box
// over the white fill, and in the menu the entry at the front of the ring (under the cursor)
// is its label, dark text on the bright box of the selected entry.
bool ShowsSampleFirstLogo(const XScreenshot& shot) {
    if (shot.width < 640 || shot.height < 480) return false;
    const int corners[4][2] = {{180, 160}, {470, 160}, {180, 295}, {470, 295}};
    for (const auto& c : corners)
        if (!Shows(shot.At(c[0], c[1]), kButtonBox)) return false;
    return Shows(shot.At(40, 40), 0xFFFFFFFF) && Shows(shot.At(600, 440), 0xFFFFFFFF);
}
// Most of the area is the box, and the label's letters cover a good part of it.
bool ShowsSelectedLabel(const XScreenshot& shot) {
    if (shot.width < 640 || shot.height < 480) return false;
    int box = 0, ink = 0;
    for (int y = 376; y < 404; ++y)
        for (int x = 260; x < 380; ++x) {
            const uint32_t p = shot.At(x, y);
            if (Shows(p, kSelectedBox))
                ++box;
            else if (Shows(p, kSelectedInk))
                ++ink;
        }
    return box > 1500 && ink > 150;
}

class WindowedTitleTest : public OneWindowedGame {};

TEST_F(WindowedTitleTest, LogoMenuAndSettingsShowAndQuitFromTheMenuEndsWithZero) {
    ASSERT_TRUE(UseMarkedTextures(g.folder, {{"Texture\\Title\\Title_01.dds", TitleColour}}));
    ASSERT_TRUE(g.Start()) << g.Failure();
    ASSERT_TRUE(g.PassSplash()) << g.Failure();
    // The first logo fades in over white after the splash and stands; a key skips to the menu.
    ASSERT_TRUE(g.WaitState("scene=title sub=logo step=1")) << g.Failure();
    ASSERT_TRUE(g.WaitShown("the first logo", ShowsMarkedFirstLogo)) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=title sub=logo", "z")) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=title sub=menu step=2 cursor=0 ring=0")) << g.Failure();
    ASSERT_TRUE(g.WaitShown("the menu", [](const XScreenshot& s) {
        return ShowsMarkedMenu(s) && NotBlank(s);
    })) << g.Failure();
    // Six entries: left twice from the first reaches the options, the one before quit.
    ASSERT_TRUE(g.Press("Left")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=title sub=menu step=2 cursor=5 ring=0", "Left")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=title sub=menu step=2 cursor=4 ring=0", "z")) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=title sub=options step=1 cursor=0")) << g.Failure();
    ASSERT_TRUE(g.WaitShown("the settings page", [](const XScreenshot& s) {
        return ShowsMarkedSettings(s) && NotBlank(s);
    })) << g.Failure();
    // Cancel: back to the menu on the options entry; right to quit, and quit.
    ASSERT_TRUE(g.Press("x")) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=title sub=menu step=2 cursor=4 ring=0")) << g.Failure();
    ASSERT_TRUE(g.WaitShown("the menu again", ShowsMarkedMenu)) << g.Failure();
    ASSERT_TRUE(g.Press("Right")) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=title sub=menu step=2 cursor=5 ring=0", "z")) << g.Failure();
    EXPECT_EQ(g.game.WaitExit(kWindowWaitMs), 0) << g.Failure();
    EXPECT_EQ(g.game.Errors().find(StartupFailed), std::string::npos) << g.game.Errors();
}

TEST_F(WindowedTitleTest, TheSampleMenuShowsTheEntryUnderTheCursorByItsLabel) {
    ASSERT_TRUE(g.Start()) << g.Failure();
    ASSERT_TRUE(g.PassSplash()) << g.Failure();
    ASSERT_TRUE(g.WaitState("scene=title sub=logo step=1")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the first logo's box over the white fill", ShowsSampleFirstLogo)) << g.Failure();
    ASSERT_TRUE(g.PressWhen("scene=title sub=logo", "z")) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=title sub=menu step=2 cursor=0 ring=0")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the selected entry's label on its bright box", ShowsSelectedLabel))
        << g.Failure();
    // Escape leaves the game from the menu.
    ASSERT_TRUE(g.Press("Escape")) << g.Failure();
    EXPECT_EQ(g.game.WaitExit(kWindowWaitMs), 0) << g.Failure();
}
} // namespace
