// The real game program, started as a player would: under the offscreen video driver, and
// in a window on a virtual X display where keys are pressed and the screen is read back.
#include "shell/config_file.h"
#include "tests/support/game_process.h"
#include "tests/support/message_box_answer.h"
#include "tests/support/net_fixture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/splash_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_display.h"
#ifdef QZV_LOBBY_SERVER_PATH
#include "lobby_server_process.h"
#endif
#include "tools/writers/image_writer.h"
#include "tools/writers/mission_file_writer.h"
#include "tools/writers/file_bytes.h"
#include "tools/sample_content/placeholder_art.h"
#include "tools/sample_content/sheet_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
const char StartupFailed[] = "游戏启动失败";
// Generous: the sanitizer build loads the whole catalogue several times slower.
const int StartTimeoutMs = 120000;

void DropEntry(const TempFolder& folder, const char* pack, const char* name) {
    ASSERT_TRUE(EditPack(folder.File(pack), [name](std::vector<TestPackEntry>* entries) {
        std::erase_if(*entries, [name](const TestPackEntry& e) { return e.name == name; });
    }));
}

std::vector<std::string> WindowEnvironment(const XDisplay& display) {
    return {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", display.DisplayVariable()};
}

// Screenshots of the window every 100 ms until `read` tells the view (that screenshot left in
// *shot); false when the time runs out or the game ends, with what it showed last added to the
// log (when both a log and the views' names are given).
template <typename View>
bool WaitForShownView(XDisplay& display, unsigned long window, GameProcess& game,
                      View (*read)(const XScreenshot&), View view, int timeoutMs, XScreenshot* shot,
                      const char* const* names = nullptr, std::string* log = nullptr) {
    View last{};
    for (int waited = 0; waited <= timeoutMs && game.Running(); waited += 100) {
        std::string reason;
        if (display.Screenshot(window, shot, &reason)) {
            last = read(*shot);
            if (last == view) return true;
        }
        usleep(100000);
    }
    if (log && names) *log += std::string("wanted ") + names[view] + ", last saw " + names[last] + "\n";
    return false;
}

TEST(GameProcessTest, QuitSignalDuringTheSplashShutsDownCleanly) {
    TempFolder folder;
    std::string reason;
    ASSERT_TRUE(MakeGameFolder(folder, &reason)) << reason;
    for (int sig : {SIGTERM, SIGINT}) {
        GameProcess game;
        ASSERT_TRUE(game.Start(folder, {"SDL_VIDEODRIVER=offscreen"}));
        ASSERT_TRUE(game.WaitForQuitHandlers(30000));
        usleep(500 * 1000); // into the splash: nobody presses a key here
        ASSERT_TRUE(game.Running()) << "the game ended by itself: " << game.Errors();
        game.Signal(sig);
        EXPECT_EQ(game.WaitExit(StartTimeoutMs), 0) << "signal " << sig << ": " << game.Errors();
    }
    // The first start wrote the default settings file into the per-user folder.
    std::string settings;
    ASSERT_TRUE(ReadFileBytes(folder.File("Korvanel/QZV/GameConfig.dat"), &settings));
    EXPECT_EQ(settings.size(), 566u);
}

TEST(GameProcessTest, MissingPackEndsStartUpBeforeTheSplashWithTheMessage) {
    TempFolder folder;
    std::string reason;
    ASSERT_TRUE(MakeGameFolder(folder, &reason)) << reason;
    ASSERT_EQ(unlink(folder.File("Data/ExData02.gdp").c_str()), 0);
    GameProcess game;
    ASSERT_TRUE(game.Start(folder, {"SDL_VIDEODRIVER=offscreen"}));
    EXPECT_EQ(game.WaitExit(30000), 255);
    EXPECT_NE(game.Errors().find(StartupFailed), std::string::npos) << game.Errors();
}

TEST(GameProcessTest, NoDisplayGivesAClearMessageAndMinusOne) {
    TempFolder folder;
    std::string reason;
    ASSERT_TRUE(MakeGameFolder(folder, &reason)) << reason;
    GameProcess game;
    ASSERT_TRUE(game.Start(folder, {"SDL_VIDEODRIVER=x11", "DISPLAY=:987"}));
    EXPECT_EQ(game.WaitExit(30000), 255);
    EXPECT_NE(game.Errors().find("no display"), std::string::npos) << game.Errors();
}

// The game in a window on its own X display, with the marked splash picture.
class WindowedGameTest : public ::testing::Test {
  protected:
    TempFolder folder;
    XDisplay display;
    GameProcess game;
    unsigned long window = 0;

    void SetUp() override {
        if (!XDisplayToolsInstalled())
            GTEST_SKIP() << "Xvfb, xdotool, xwd or xwininfo missing: run scripts/setup.sh";
        std::string reason;
        ASSERT_TRUE(display.Start(800, 600, &reason)) << reason;
        ASSERT_TRUE(MakeGameFolder(folder, &reason)) << reason;
        ASSERT_TRUE(UseMarkedSplashPicture(folder, &reason)) << reason;
    }
    void StartGame() {
        ASSERT_TRUE(game.Start(folder, WindowEnvironment(display)));
        window = display.WaitForWindow("QZV", 30000);
        ASSERT_NE(window, 0u) << game.Errors();
        ASSERT_TRUE(display.Focus(window));
    }
    // Screenshots until the splash shows this view; false when it never does.
    bool WaitForView(SplashView view, int timeoutMs) {
        XScreenshot shot;
        return WaitForShownView(display, window, game, ReadSplashView, view, timeoutMs, &shot);
    }
};

TEST_F(WindowedGameTest, SplashWaitsForAKeyAndThenTheGameRunsOn) {
    StartGame();
    // Loading (its label may show for a single frame only) ends in the key prompt, and the
    // game waits there for the player.
    ASSERT_TRUE(WaitForView(SPLASH_PROMPT, StartTimeoutMs)) << game.Errors();
    usleep(1500 * 1000);
    ASSERT_TRUE(WaitForView(SPLASH_PROMPT, 5000)) << "the prompt went away by itself";
    std::string log;
    ASSERT_TRUE(PassSplash(&display, window, StartTimeoutMs, &log)) << log << game.Errors();
    // The frame loop runs after the first scene switch and the window is no splash any more.
    usleep(1000 * 1000);
    ASSERT_TRUE(game.Running()) << game.Errors();
    XScreenshot shot;
    std::string reason;
    ASSERT_TRUE(display.Screenshot(window, &shot, &reason)) << reason;
    EXPECT_EQ(ReadSplashView(shot), SPLASH_GONE);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
    EXPECT_EQ(game.Errors().find(StartupFailed), std::string::npos) << game.Errors();
}

TEST_F(WindowedGameTest, WithoutItsOwnSettingsTheGameReadsTheCopyInItsDataFolder) {
    // The game folder's copy asks for 800 x 600; the player has no settings file of their own.
    tag_KLDGAMECONFIG file;
    SetDefaultGameConfig(&file, 0, 1);
    file.Config.Resolution = 1;
    const std::vector<uint8_t> bytes = WriteGameConfig(file);
    const std::string copy(bytes.begin(), bytes.end());
    ASSERT_TRUE(WriteFileBytes(folder.File("Data/GameConfig.dat"), copy));
    StartGame();
    bool sized = false;
    XScreenshot shot;
    for (int waited = 0; waited <= StartTimeoutMs && !sized && game.Running(); waited += 100) {
        std::string reason;
        sized = display.Screenshot(window, &shot, &reason) && shot.width == 800 && shot.height == 600;
        if (!sized) usleep(100000);
    }
    EXPECT_TRUE(sized) << "the window is " << shot.width << " x " << shot.height << ": " << game.Errors();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
    // The copy is only read: it stays as it was, and no file of the player's was made from it.
    std::string after;
    ASSERT_TRUE(ReadFileBytes(folder.File("Data/GameConfig.dat"), &after));
    EXPECT_EQ(after, copy);
    EXPECT_FALSE(ReadFileBytes(folder.File("Korvanel/QZV/GameConfig.dat"), &after));
}

TEST_F(WindowedGameTest, QuitSignalWhileThePromptWaitsEndsWithZero) {
    StartGame();
    ASSERT_TRUE(WaitForView(SPLASH_PROMPT, StartTimeoutMs)) << game.Errors();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
    EXPECT_EQ(game.Errors().find(StartupFailed), std::string::npos) << game.Errors();
}

TEST_F(WindowedGameTest, FailuresAfterTheSplashStartsEndItOnAKeyThenTheMessageAndMinusOne) {
    struct Row {
        const char* what;
        void (*damage)(const TempFolder& folder);
        const char* error; // what stderr names besides the start-up message
    };
    const Row rows[] = {
        {"the shader entry",
         [](const TempFolder& f) { DropEntry(f, "Data/GameData.gdp", "Shader\\QZVEffects.fx"); }, ""},
        {"an index file",
         [](const TempFolder& f) { ASSERT_EQ(unlink(f.File("Data/StageUnity.dat").c_str()), 0); }, ""},
        {"a catalogue texture",
         [](const TempFolder& f) { DropEntry(f, "Data/GameData.gdp", "Effect\\Efc_aura_01.dds"); },
         "Effect\\Efc_aura_01.dds"},
        {"an effect definition of the last group",
         [](const TempFolder& f) { DropEntry(f, "Data/EffectData.gdp", "Data\\Efc_shoot_15.efc"); },
         "Data\\Efc_shoot_15.efc"},
        {"a fixed sound of the game initialisation",
         [](const TempFolder& f) { DropEntry(f, "Data/SoundData.gdp", "Sound\\Battle\\Vo_garro_go.wav"); },
         "Sound\\Battle\\Vo_garro_go.wav"},
        {"the opening movie",
         [](const TempFolder& f) { ASSERT_EQ(unlink(f.File("Movie/Op.mpg").c_str()), 0); }, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder rowFolder;
        std::string reason;
        ASSERT_TRUE(MakeGameFolder(rowFolder, &reason)) << reason;
        ASSERT_TRUE(UseMarkedSplashPicture(rowFolder, &reason)) << reason;
        r.damage(rowFolder);
        GameProcess run;
        ASSERT_TRUE(run.Start(rowFolder, WindowEnvironment(display)));
        unsigned long w = display.WaitForWindow("QZV", 30000);
        ASSERT_NE(w, 0u) << run.Errors();
        ASSERT_TRUE(display.Focus(w));
        // The failure waits for the splash to end: the player has to press a key first.
        std::string log;
        ASSERT_TRUE(PassSplash(&display, w, StartTimeoutMs, &log)) << log << run.Errors();
        // Where the display can draw the box, the game waits on it until it is answered.
        EXPECT_NE(AnswerMessageBox(&display, &run, "\xe9\x94\x99\xe8\xaf\xaf", 30000, &log),
                  MESSAGE_BOX_FAILED)
            << log << run.Errors();
        EXPECT_EQ(run.WaitExit(30000), 255) << run.Errors();
        EXPECT_NE(run.Errors().find(StartupFailed), std::string::npos) << run.Errors();
        EXPECT_NE(run.Errors().find(r.error), std::string::npos) << run.Errors();
    }
}

// The title screens in the real game: Title_01 replaced by one plain colour, so that its
// sprites show where they are drawn on the 640 x 480 window.
const uint32_t TitleColour = 0xFFE02020;

// A rectangle of a 1024 x 1024 texture (left, top, right, bottom) painted in a colour of its own.
struct MarkedRegion {
    int left, top, right, bottom;
    uint32_t colour;
};

// Entries of a pack (the main pack unless another is named) replaced by one plain colour each,
// with the regions (given for every entry) painted over it.
bool UseMarkedTextures(const TempFolder& folder, const std::vector<std::pair<std::string, uint32_t>>& marks,
                       const char* pack = "Data/GameData.gdp",
                       const std::vector<MarkedRegion>& regions = {}) {
    size_t found = 0;
    bool written = EditPack(folder.File(pack), [&](std::vector<TestPackEntry>* entries) {
        for (TestPackEntry& e : *entries)
            for (const auto& [name, colour] : marks)
                if (e.name == name) {
                    std::vector<uint32_t> texels(1024 * 1024, colour);
                    for (const MarkedRegion& r : regions)
                        for (int y = r.top; y < r.bottom; ++y)
                            std::fill_n(texels.begin() + y * 1024 + r.left, r.right - r.left, r.colour);
                    ImageBytes dds =
                        WriteDdsMasked(1024, 1024, texels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
                    e.data.assign(dds.begin(), dds.end());
                    ++found;
                }
    });
    return written && found == marks.size();
}

bool UseMarkedTitleTexture(const TempFolder& folder) {
    return UseMarkedTextures(folder, {{"Texture\\Title\\Title_01.dds", TitleColour}});
}

// Near a colour, times a grey level (255 white).
bool Shows(uint32_t pixel, uint32_t colour, int level = 255) {
    for (int shift : {16, 8, 0}) {
        const int want = int((colour >> shift) & 0xFF) * level / 255;
        if (std::abs(int((pixel >> shift) & 0xFF) - want) > 12) return false;
    }
    return true;
}

enum TitleView { TITLE_OTHER, TITLE_FIRST_LOGO, TITLE_MENU_VIEW, TITLE_SETTINGS_VIEW };
const char* const TitleViewNames[] = {"other", "first logo", "menu", "settings page"};

// What a screenshot of the window shows (points of the 1024 x 768 layout times 0.625).
TitleView ReadTitleView(const XScreenshot& shot) {
    if (shot.width < 640 || shot.height < 480) return TITLE_OTHER;
    // The first logo (280, 248 .. 760, 480) over the white fill.
    if (Shows(shot.At(312, 250), TitleColour) && Shows(shot.At(40, 40), 0xFFFFFFFF)) return TITLE_FIRST_LOGO;
    // The settings page: row 0's label selected (white), row 1's grey, over the background.
    if (Shows(shot.At(93, 81), TitleColour) && Shows(shot.At(75, 108), TitleColour, 0x80) &&
        !Shows(shot.At(40, 40), TitleColour))
        return TITLE_SETTINGS_VIEW;
    // The menu: the title logo (130, 80 .. 890, 383), the footer, the selected ring label.
    if (Shows(shot.At(312, 125), TitleColour) && Shows(shot.At(500, 465), TitleColour) &&
        Shows(shot.At(320, 390), TitleColour))
        return TITLE_MENU_VIEW;
    return TITLE_OTHER;
}

class WindowedTitleTest : public WindowedGameTest {
  protected:
    // Screenshots until the window shows the view; false (with what it showed) when not.
    bool WaitForTitle(TitleView view, int timeoutMs, std::string* log) {
        XScreenshot shot;
        return WaitForShownView(display, window, game, ReadTitleView, view, timeoutMs, &shot, TitleViewNames,
                                log) &&
               CheckNotBlank(shot, log);
    }
    static bool CheckNotBlank(const XScreenshot& shot, std::string* log) {
        std::vector<uint32_t> colours;
        for (uint32_t p : shot.argb)
            if (colours.size() < 8 && std::find(colours.begin(), colours.end(), p) == colours.end())
                colours.push_back(p);
        if (colours.size() >= 2) return true;
        *log += "the screen is one colour\n";
        return false;
    }
    // The menu shows while it fades in (two fades of about 0.87 s) and takes input after.
    bool WaitForMenuInput(int timeoutMs, std::string* log) {
        if (!WaitForTitle(TITLE_MENU_VIEW, timeoutMs, log)) return false;
        usleep(2000 * 1000);
        return true;
    }
    void Press(const std::string& key) {
        display.Focus(window);
        ASSERT_TRUE(display.PressKey(key));
        usleep(400 * 1000);
    }
};

TEST_F(WindowedTitleTest, LogoMenuAndSettingsShowAndQuitFromTheMenuEndsWithZero) {
    ASSERT_TRUE(UseMarkedTitleTexture(folder));
    StartGame();
    std::string log;
    ASSERT_TRUE(PassSplash(&display, window, StartTimeoutMs, &log)) << log << game.Errors();
    // The first logo fades in over white after the splash; a key skips to the menu.
    ASSERT_TRUE(WaitForTitle(TITLE_FIRST_LOGO, 10000, &log)) << log << game.Errors();
    Press("z");
    ASSERT_TRUE(WaitForMenuInput(10000, &log)) << log << game.Errors();
    // Six entries: left twice from the first reaches the options, the one before quit.
    Press("Left");
    Press("Left");
    Press("z");
    ASSERT_TRUE(WaitForTitle(TITLE_SETTINGS_VIEW, 10000, &log)) << log << game.Errors();
    // Cancel: back to the menu on the options entry; right to quit, and quit.
    Press("x");
    ASSERT_TRUE(WaitForMenuInput(10000, &log)) << log << game.Errors();
    Press("Right");
    Press("z");
    EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
    EXPECT_EQ(game.Errors().find(StartupFailed), std::string::npos) << game.Errors();
}

// The title in the sample pictures, as a new player sees it: the first logo is a labelled box
// over the white fill, and in the menu the entry at the front of the ring (under the cursor)
// is its label, dark text on the bright box of the selected entry.
struct SelectedLabel {
    int box = 0, ink = 0;
};
SelectedLabel ReadSelectedLabel(const XScreenshot& shot) {
    SelectedLabel l;
    if (shot.width < 640 || shot.height < 480) return l;
    for (int y = 376; y < 404; ++y)
        for (int x = 260; x < 380; ++x) {
            const uint32_t p = shot.At(x, y);
            if (Shows(p, kSelectedBox))
                ++l.box;
            else if (Shows(p, kSelectedInk))
                ++l.ink;
        }
    return l;
}

// The first logo: the four corners of its box (280, 248 .. 760, 480 of the layout) over the
// white fill.
bool ShowsFirstLogo(const XScreenshot& shot) {
    if (shot.width < 640 || shot.height < 480) return false;
    const int corners[4][2] = {{180, 160}, {470, 160}, {180, 295}, {470, 295}};
    for (const auto& c : corners)
        if (!Shows(shot.At(c[0], c[1]), kButtonBox)) return false;
    return Shows(shot.At(40, 40), 0xFFFFFFFF) && Shows(shot.At(600, 440), 0xFFFFFFFF);
}

TEST_F(WindowedTitleTest, TheSampleMenuShowsTheEntryUnderTheCursorByItsLabel) {
    StartGame();
    std::string log;
    ASSERT_TRUE(PassSplash(&display, window, StartTimeoutMs, &log)) << log << game.Errors();
    // A key skips the logos to the menu; it is pressed again while a logo still shows (a busy
    // machine may miss a short press).
    bool logo = false;
    SelectedLabel best;
    for (int waited = 0; waited <= 30000 && game.Running(); waited += 100) {
        XScreenshot shot;
        std::string reason;
        if (display.Screenshot(window, &shot, &reason)) {
            if (ShowsFirstLogo(shot)) {
                logo = true;
                Press("z");
                continue;
            }
            // Most of the area is the box, and the label's letters cover a good part of it.
            const SelectedLabel l = ReadSelectedLabel(shot);
            if (l.box > best.box || (l.box > 1500 && l.ink > 150)) best = l;
            if (l.box > 1500 && l.ink > 150) break;
        }
        usleep(100000);
    }
    EXPECT_TRUE(logo) << "the first logo's box never showed over the white fill";
    EXPECT_GT(best.box, 1500) << "ink " << best.ink;
    EXPECT_GT(best.ink, 150) << "box " << best.box;
    Press("Escape");
    EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
}

// The versus screens in the real game: the slot set-up's sheet, the backdrop and the console
// each one plain colour, so a screenshot tells the screens apart by where they draw.
const uint32_t SlotsColour = 0xFF2040E0, BackdropColour = 0xFF30C040, ConsoleColour = 0xFFE0C020;
// The console's result captions and menu window pieces, where a test marks them apart.
const uint32_t ResultColour = 0xFF20E0E0, MenuColour = 0xFFF08020;

enum VersusView { VS_OTHER, VS_BLACK, VS_SLOTS, VS_SETTINGS, VS_PAUSE, VS_READY, VS_LOADING, VS_WORLD };
const char* const VersusViewNames[] = {"other",      "black",        "slot set-up", "battle settings",
                                       "pause menu", "ready banner", "loading",     "world"};

// Distinct colours of a screenshot, up to `most`.
size_t CountColours(const XScreenshot& shot, size_t most) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < shot.argb.size() && seen.size() < most; i += 7)
        if (std::find(seen.begin(), seen.end(), shot.argb[i] & 0xFFFFFF) == seen.end())
            seen.push_back(shot.argb[i] & 0xFFFFFF);
    return seen.size();
}

// What the 640 x 480 window shows: the headings of the two select screens (the slot set-up's
// from its own sheet, the settings' from the backdrop's), the pause menu's window in the
// middle (narrower than the start banner, which is the console's too), or a drawn world.
VersusView ReadVersusView(const XScreenshot& shot) {
    if (shot.width < 640 || shot.height < 480) return VS_OTHER;
    if (Shows(shot.At(100, 30), SlotsColour)) return VS_SLOTS;
    if (Shows(shot.At(100, 30), BackdropColour) && !Shows(shot.At(5, 475), BackdropColour))
        return VS_SETTINGS;
    if (Shows(shot.At(320, 240), ConsoleColour)) {
        // The pause window spans the middle; the HUD's marks at the centre are smaller.
        if (!Shows(shot.At(170, 240), ConsoleColour) && Shows(shot.At(250, 240), ConsoleColour) &&
            Shows(shot.At(390, 240), ConsoleColour))
            return VS_PAUSE;
        if (Shows(shot.At(130, 240), ConsoleColour)) return VS_READY;
    }
    const size_t colours = CountColours(shot, 12);
    if (colours == 1 && (shot.At(0, 0) & 0xFFFFFF) == 0) return VS_BLACK;
    // The loading picture's label box in the bottom left corner.
    if (Shows(shot.At(20, 455), kButtonBox) && Shows(shot.At(165, 445), kButtonBox)) return VS_LOADING;
    if (colours >= 8 && !Shows(shot.At(100, 30), BackdropColour)) return VS_WORLD;
    return VS_OTHER;
}

class WindowedVersusTest : public WindowedGameTest {
  protected:
    void SetUp() override {
        WindowedGameTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(UseMarkedTextures(folder, {{"Texture\\Battle\\Select_04.dds", SlotsColour},
                                               {"Texture\\Battle\\Select_01.dds", BackdropColour},
                                               {"Texture\\Battle\\Console_01.dds", ConsoleColour}}));
    }
    void Press(const std::string& key, int holdMs = 150) {
        display.Focus(window);
        ASSERT_TRUE(display.PressKey(key, holdMs));
        usleep(250 * 1000);
    }
    // Screenshots until the window shows the view (the last one kept); false with what it
    // showed instead.
    bool WaitForVersus(VersusView view, int timeoutMs, std::string* log) {
        return WaitForShownView(display, window, game, ReadVersusView, view, timeoutMs, &shot,
                                VersusViewNames, log);
    }
    // Up skips the logos and is the one button the title menu ignores, so a press that lands
    // after the menu came up picks nothing; the menu takes input once it has faded in.
    void SkipLogosToMenu() {
        for (int waited = 0; waited <= 30000 && game.Running(); waited += 500) {
            Press("Up");
            std::string reason;
            if (display.Screenshot(window, &shot, &reason) && CountColours(shot, 12) >= 8 &&
                Shows(shot.At(320, 390), kSelectedBox))
                break;
        }
        usleep(2000 * 1000);
    }
    // Screenshots until the title menu is back: the entry under the cursor on its bright box.
    bool WaitForTitleMenu() {
        for (int waited = 0; waited <= 20000 && game.Running(); waited += 200) {
            std::string reason;
            if (display.Screenshot(window, &shot, &reason) && Shows(shot.At(320, 390), kSelectedBox))
                return true;
            usleep(200 * 1000);
        }
        return false;
    }
    // From the splash through the logos to the title menu, then its versus entry.
    void EnterVersus(std::string* log) {
        ASSERT_TRUE(PassSplash(&display, window, StartTimeoutMs, log)) << *log << game.Errors();
        SkipLogosToMenu();
        Press("Right");
        usleep(1000 * 1000);
        Press("z");
        ASSERT_TRUE(WaitForVersus(VS_SLOTS, 20000, log)) << *log << game.Errors();
        // The screen takes input once it has faded in.
        usleep(800 * 1000);
    }
    // From the slot set-up through the settings into the battle, past the intro.
    void StartBattle(std::string* log) {
        Press("Return");
        ASSERT_TRUE(WaitForVersus(VS_SETTINGS, 10000, log)) << *log << game.Errors();
        usleep(800 * 1000);
        Press("Up");
        Press("z");
        // The loading picture, then the intro's sweep around the fighter.
        ASSERT_TRUE(WaitForVersus(VS_WORLD, 30000, log)) << *log << game.Errors();
        // A key skips the sweep (once it takes keys); the announcer's banner counts the start.
        bool ready = false;
        for (int waited = 0; waited <= 20000 && !ready && game.Running(); waited += 500) {
            Press("z");
            std::string reason;
            ready = display.Screenshot(window, &shot, &reason) && ReadVersusView(shot) == VS_READY;
        }
        ASSERT_TRUE(ready) << "the start banner never showed";
        usleep(3000 * 1000);
        ASSERT_TRUE(WaitForVersus(VS_WORLD, 10000, log)) << *log << game.Errors();
    }
    XScreenshot shot;
};

TEST_F(WindowedVersusTest, AVersusBattleFromTheTitleMenuPausesResumesAndLeavesForTheTitle) {
    StartGame();
    std::string log;
    EnterVersus(&log);
    // The slot set-up: one pad, one computer, the start button in the middle.
    StartBattle(&log);
    // The world drawn: the stage in the chase camera's view.
    EXPECT_GE(CountColours(shot, 12), 8u);
    // Moving, shooting and guarding as a player does.
    Press("Left", 600);
    Press("z");
    Press("x", 500);
    ASSERT_TRUE(game.Running()) << game.Errors();
    // Escape pauses; the menu button inside the pause menu resumes.
    Press("Escape");
    ASSERT_TRUE(WaitForVersus(VS_PAUSE, 5000, &log)) << log << game.Errors();
    usleep(500 * 1000);
    Press("Return");
    ASSERT_TRUE(WaitForVersus(VS_WORLD, 5000, &log)) << log << game.Errors();
    // Pause again and leave for the title: the last row, yes.
    Press("Escape");
    ASSERT_TRUE(WaitForVersus(VS_PAUSE, 5000, &log)) << log << game.Errors();
    usleep(500 * 1000);
    for (int k = 0; k < 3; ++k)
        Press("Down");
    Press("z");
    usleep(800 * 1000);
    Press("z");
    EXPECT_TRUE(WaitForTitleMenu()) << "the title menu did not come back";
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
}

// Every sample character's health (the fixed block's field at 298) set to `hp`.
void SetSampleHealth(const TempFolder& folder, uint16_t hp) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("Data/Chara"))) {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(entry.path().string(), &bytes));
        ASSERT_GT(bytes.size(), 300u);
        bytes[298] = char(hp & 0xFF), bytes[299] = char(hp >> 8);
        ASSERT_TRUE(WriteFileBytes(entry.path().string(), bytes));
    }
}

// The win, lose or draw banner in the middle of the view: wider and taller than the result
// menu's three-row window, which starts lower.
bool ShowsResultBanner(const XScreenshot& shot) {
    return Shows(shot.At(320, 188), ConsoleColour) && Shows(shot.At(200, 240), ConsoleColour) &&
           Shows(shot.At(440, 240), ConsoleColour);
}
bool ShowsResultMenu(const XScreenshot& shot) {
    return Shows(shot.At(320, 240), ConsoleColour) && Shows(shot.At(250, 240), ConsoleColour) &&
           !Shows(shot.At(320, 188), ConsoleColour) && !Shows(shot.At(130, 240), ConsoleColour);
}

TEST_F(WindowedVersusTest, ABattlePlayedToItsEndShowsItsResultAndTheResultMenuLeavesForTheTitle) {
    // One health point each: the first hit, the player's shot or the computer's, decides it.
    SetSampleHealth(folder, 1);
    StartGame();
    std::string log;
    EnterVersus(&log);
    StartBattle(&log);
    bool banner = false;
    for (int waited = 0; waited <= 90000 && !banner && game.Running(); waited += 400) {
        Press("z");
        std::string reason;
        banner = display.Screenshot(window, &shot, &reason) && ShowsResultBanner(shot);
    }
    ASSERT_TRUE(banner) << "no result banner: " << game.Errors();
    // The result menu opens by itself after the banner.
    bool menu = false;
    for (int waited = 0; waited <= 15000 && !menu && game.Running(); waited += 100) {
        std::string reason;
        menu = display.Screenshot(window, &shot, &reason) && ShowsResultMenu(shot);
        usleep(100000);
    }
    ASSERT_TRUE(menu) << "the result menu did not open";
    usleep(500 * 1000);
    // Its last row leaves for the title, once confirmed.
    Press("Down");
    Press("Down");
    Press("z");
    usleep(800 * 1000);
    Press("z");
    EXPECT_TRUE(WaitForTitleMenu()) << "the title menu did not come back";
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
}

TEST_F(WindowedVersusTest, TwoPlayersShareTheScreenPadOneOnTop) {
    StartGame();
    std::string log;
    EnterVersus(&log);
    // Panel 1 (top right): its computer becomes pad 2.
    Press("Right");
    Press("Right");
    Press("z");
    usleep(400 * 1000);
    Press("Left");
    Press("z");
    usleep(600 * 1000);
    StartBattle(&log);
    // Each half shows its own view: the world drawn in both, and a seam between them where
    // the top view's lowest row and the bottom view's highest row show different things
    // (one view's neighbouring rows hardly differ).
    XScreenshot top = shot, bottom = shot;
    top.height = bottom.height = shot.height / 2;
    top.argb.assign(shot.argb.begin(), shot.argb.begin() + ptrdiff_t(shot.argb.size() / 2));
    bottom.argb.assign(shot.argb.begin() + ptrdiff_t(shot.argb.size() / 2), shot.argb.end());
    EXPECT_GE(CountColours(top, 12), 8u) << "pad 1's view";
    EXPECT_GE(CountColours(bottom, 12), 8u) << "pad 2's view";
    auto rowChanges = [&](int y) {
        int n = 0;
        for (int x = 0; x < shot.width; ++x)
            if (!Shows(shot.At(x, y - 1), shot.At(x, y))) ++n;
        return n;
    };
    const int seam = rowChanges(shot.height / 2);
    const int inside = std::max(rowChanges(shot.height / 2 - 3), rowChanges(shot.height / 2 + 4));
    EXPECT_GT(seam, 20) << "no seam between the views";
    EXPECT_GT(seam, 2 * inside) << "seam " << seam << ", beside it inside the views " << inside;
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
}
// The mission and survival scenes in the real game, their texture sheet one plain colour, and
// the select sheet (the survival select's backdrop and title) another: the screens are told
// apart by where they draw from them.
const uint32_t ModeSheetColour = 0xFFC040C0, SelectSheetColour = 0xFF40C0C0;

enum ModeView { MV_OTHER, MV_MISSION_LIST, MV_RANK, MV_CARDS, MV_RECORDS };
const char* const ModeViewNames[] = {"other", "mission list", "rank screen", "card select", "records page"};

// What the 640 x 480 window shows: the list's title and its left frame, the result window
// with its rank letter below it, the card select's title (the backdrop in the sheet's colour
// shows only while the screen fades in; then the portrait covers it), the records' title,
// header and frame.
ModeView ReadModeView(const XScreenshot& shot) {
    if (shot.width < 640 || shot.height < 480) return MV_OTHER;
    auto sheet = [&](int x, int y) { return Shows(shot.At(x, y), ModeSheetColour); };
    if (sheet(100, 25) && sheet(300, 25) && sheet(300, 200)) return MV_RECORDS;
    if (sheet(100, 30) && sheet(26, 200)) return MV_MISSION_LIST;
    if (Shows(shot.At(100, 25), SelectSheetColour) && Shows(shot.At(250, 45), SelectSheetColour))
        return MV_CARDS;
    if (!sheet(100, 30) && sheet(305, 200) && sheet(305, 290) && !sheet(150, 250) && !sheet(600, 400))
        return MV_RANK;
    return MV_OTHER;
}

class WindowedModesTest : public WindowedVersusTest {
  protected:
    void SetUp() override {
        WindowedVersusTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(UseMarkedTextures(folder, {{"Texture\\Battle\\Select_07.dds", ModeSheetColour}}));
        ASSERT_TRUE(UseMarkedTextures(folder, {{"Texture\\Story\\StorySelect_00.dds", SelectSheetColour}},
                                      "Data/StoryData.gdp"));
        // A finished story opens the title menu's survival and mission entries; a best run of
        // three is on record.
        tag_KLDGAMECONFIG file;
        SetDefaultGameConfig(&file, 0, 1);
        file.UnlockBits = 1;
        file.SurvivalBest = 3;
        const std::vector<uint8_t> bytes = WriteGameConfig(file);
        std::filesystem::create_directories(folder.File("Korvanel/QZV"));
        ASSERT_TRUE(WriteFileBytes(SettingsPath(), std::string(bytes.begin(), bytes.end())));
    }
    std::string SettingsPath() const { return folder.File("Korvanel/QZV/GameConfig.dat"); }
    tag_KLDGAMECONFIG SavedSettings() {
        tag_KLDGAMECONFIG file;
        SetDefaultGameConfig(&file, 0, 1);
        EXPECT_EQ(LoadGameConfigFile(SettingsPath(), &file), GAMECONFIG_LOADED);
        return file;
    }
    bool WaitForMode(ModeView view, int timeoutMs, std::string* log) {
        return WaitForShownView(display, window, game, ReadModeView, view, timeoutMs, &shot, ModeViewNames,
                                log);
    }
    // From the splash to the title menu, then `lefts` entries to the left of the first (a
    // sanitized game may take its time to load the mode).
    void EnterMode(int lefts, ModeView view, std::string* log) {
        ASSERT_TRUE(PassSplash(&display, window, StartTimeoutMs, log)) << *log << game.Errors();
        SkipLogosToMenu();
        for (int k = 0; k < lefts; ++k) {
            Press("Left");
            usleep(600 * 1000);
        }
        Press("z");
        ASSERT_TRUE(WaitForMode(view, 60000, log)) << *log << game.Errors();
        usleep(800 * 1000);
    }
    // Keys skip the intro's sweep until the battle runs.
    void PassIntro(std::string* log) {
        ASSERT_TRUE(WaitForVersus(VS_WORLD, 30000, log)) << *log << game.Errors();
        for (int k = 0; k < 6 && game.Running(); ++k)
            Press("z");
    }
    void Quit() {
        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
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
    ASSERT_TRUE(EditPack(folder.File("Data/MissionData.gdp"), [&](std::vector<TestPackEntry>* entries) {
        for (TestPackEntry& e : *entries)
            if (e.name == "Mission\\Mission01.txt") e.data = text;
    }));
    StartGame();
    std::string log;
    // The title menu's mission entry: three to the left of the story.
    EnterMode(3, MV_MISSION_LIST, &log);
    Press("z");
    PassIntro(&log);
    // The clock runs out with the player unhurt: the clear banner, then the result window
    // with the best rank's letter.
    ASSERT_TRUE(WaitForMode(MV_RANK, 40000, &log)) << log << game.Errors();
    // From 7 s a key opens the result menu (mission list, leave): leave, yes.
    usleep(3000 * 1000);
    Press("z");
    usleep(600 * 1000);
    Press("Down");
    Press("z");
    usleep(800 * 1000);
    Press("z");
    usleep(2000 * 1000);
    Quit();
    tag_KLDGAMECONFIG saved = SavedSettings();
    // A clear, ranked by the health kept.
    ASSERT_EQ(saved.MissionRecords.size(), 1u);
    EXPECT_LT(saved.MissionRecords[0].bestRank, 5);
    EXPECT_GT(saved.MissionRecords[0].bestValue, 1u);
    // Started again, the list shows the mission's small rank letter on its row.
    StartGame();
    EnterMode(3, MV_MISSION_LIST, &log);
    EXPECT_TRUE(Shows(shot.At(552, 122), ModeSheetColour)) << "no rank letter on the first row";
    Quit();
}

TEST_F(WindowedModesTest, ASurvivalRunToItsRecordsKeepsTheBestCount) {
    // The first card's character made without health (its record's maximum, two bytes at 298):
    // the run's first battle is lost at once.
    std::string chara;
    ASSERT_TRUE(ReadFileBytes(folder.File("Data/Chara/Chara01.dat"), &chara));
    ASSERT_GT(chara.size(), 300u);
    chara[298] = chara[299] = 0;
    ASSERT_TRUE(WriteFileBytes(folder.File("Data/Chara/Chara01.dat"), chara));
    StartGame();
    std::string log;
    // The survival entry: four to the left of the story; the first card in colour 1.
    EnterMode(4, MV_CARDS, &log);
    usleep(1000 * 1000);
    Press("z");
    PassIntro(&log);
    // The lost battle's wind-down, then the records.
    ASSERT_TRUE(WaitForMode(MV_RECORDS, 60000, &log)) << log << game.Errors();
    usleep(1000 * 1000);
    Press("z");
    usleep(5000 * 1000);
    Quit();
    // The run won nothing: the best of three stays on record.
    EXPECT_EQ(SavedSettings().SurvivalBest, 3u);
}
// The story screens in the real game: the select sheet and the first story character's
// portrait sheet, the first story's title card picture and the console each one plain colour.
const uint32_t StorySelectColour = 0xFF2040E0, StoryCardColour = 0xFFC03090;

enum StoryView { SV_OTHER, SV_SELECT, SV_CARD, SV_EVENT, SV_BATTLE };
const char* const StoryViewNames[] = {"other", "select", "title card", "event text box", "battle"};

// What the 640 x 480 window shows: the select screen in its sheets' colour, the title card in
// its picture's, the battle's HUD (the console's: its time box top left and the radar top
// right), an event's face box (the console's too) bottom left without the HUD.
StoryView ReadStoryView(const XScreenshot& shot) {
    if (shot.width < 640 || shot.height < 480) return SV_OTHER;
    if (Shows(shot.At(5, 5), StorySelectColour) && Shows(shot.At(600, 400), StorySelectColour))
        return SV_SELECT;
    if (Shows(shot.At(5, 5), StoryCardColour) && Shows(shot.At(600, 400), StoryCardColour)) return SV_CARD;
    if (Shows(shot.At(40, 25), ConsoleColour) && Shows(shot.At(530, 30), ConsoleColour)) return SV_BATTLE;
    if (Shows(shot.At(60, 410), ConsoleColour) && Shows(shot.At(20, 460), ConsoleColour)) return SV_EVENT;
    return SV_OTHER;
}

class WindowedStoryTest : public WindowedVersusTest {
  protected:
    void SetUp() override {
        WindowedVersusTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(UseMarkedTextures(folder,
                                      {{"Texture\\Story\\StorySelect_00.dds", StorySelectColour},
                                       {"Texture\\Story\\StorySelect_01.dds", StorySelectColour},
                                       {"Texture\\Story\\StoryCard_Orvela.dds", StoryCardColour}},
                                      "Data/StoryData.gdp"));
    }
    // Presses the key (none: waits) every half second until the window shows the view; false with what it
    // showed last.
    bool PressUntil(const std::string& key, StoryView view, int timeoutMs, std::string* log) {
        StoryView last = SV_OTHER;
        for (int waited = 0; waited <= timeoutMs && game.Running(); waited += 500) {
            std::string reason;
            if (display.Screenshot(window, &shot, &reason)) {
                last = ReadStoryView(shot);
                if (last == view) return true;
            }
            if (key.empty())
                usleep(500 * 1000);
            else
                Press(key);
        }
        *log += std::string("wanted ") + StoryViewNames[view] + ", last saw " + StoryViewNames[last] + "\n";
        return false;
    }
};

TEST_F(WindowedStoryTest, TheStoryFromTheTitleMenuThroughItsPrologueScenesAndBattle) {
    StartGame();
    std::string log;
    ASSERT_TRUE(PassSplash(&display, window, StartTimeoutMs, &log)) << log << game.Errors();
    SkipLogosToMenu();
    // STORY is the menu's first entry.
    Press("z");
    ASSERT_TRUE(PressUntil("", SV_SELECT, 20000, &log)) << log << game.Errors();
    usleep(1500 * 1000);
    // The first story character, then its prologue (drawn over the same backdrop) skipped.
    for (int waited = 0; waited <= 30000 && game.Running(); waited += 1000) {
        std::string reason;
        if (display.Screenshot(window, &shot, &reason) && ReadStoryView(shot) != SV_SELECT) break;
        Press("z");
        usleep(750 * 1000);
    }
    // The loading screen, then the title card, which waits for a key.
    ASSERT_TRUE(PressUntil("", SV_CARD, 40000, &log)) << log << game.Errors();
    const XScreenshot card = shot;
    EXPECT_TRUE(Shows(card.At(320, 100), StoryCardColour)) << "the title card fills the screen";
    // The scene before the battle: its text boxes with the speaker's face box.
    ASSERT_TRUE(PressUntil("z", SV_EVENT, 30000, &log)) << log << game.Errors();
    EXPECT_GE(CountColours(shot, 12), 4u) << "the stage behind the text box";
    // The battle-rules card, the intro (a key skips its sweep), the battle with its HUD.
    ASSERT_TRUE(PressUntil("z", SV_BATTLE, 60000, &log)) << log << game.Errors();
    EXPECT_GE(CountColours(shot, 12), 8u) << "the stage and the fighters drawn";
    Press("Left", 600);
    Press("z");
    ASSERT_TRUE(game.Running()) << game.Errors();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitExit(30000), 0) << game.Errors();
}

// The network scene between two real games on one machine, each in a window of its own
// display: the menus' sheet one plain colour, so a screenshot tells the screens apart, and
// the players' names in the waiting room show as the only other colours in their rows.
const uint32_t NetSheetColour = 0xFFC020C0;

enum NetView { NV_OTHER, NV_ROAD, NV_CONNECT, NV_ROOM };
const char* const NetViewNames[] = {"other", "road menu", "direct connection", "waiting room"};

NetView ReadNetView(const XScreenshot& shot) {
    if (shot.width < 640 || shot.height < 480) return NV_OTHER;
    // The room's lowest window (52, 364 .. 972, 692) fills the middle of the screen.
    if (Shows(shot.At(400, 350), NetSheetColour) && Shows(shot.At(550, 400), NetSheetColour)) return NV_ROOM;
    // The direct-connection menu's title; the road menu's direct item, white under the cursor.
    if (Shows(shot.At(150, 30), NetSheetColour)) return NV_CONNECT;
    if (Shows(shot.At(260, 212), NetSheetColour)) return NV_ROAD;
    return NV_OTHER;
}

// Pixels of another colour than the window's in the name column of the slot's row: its name.
int RoomNameInk(const XScreenshot& shot, int slot) {
    const int top = int((124 + 32 * slot) * 0.625f), bottom = top + 20;
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 76; x < 300; ++x)
            ink += Shows(shot.At(x, y), NetSheetColour) ? 0 : 1;
    return ink;
}

class WindowedNetTest : public WindowedVersusTest {
  protected:
    // The second game: its own folder and display.
    struct Peer {
        TempFolder folder;
        XDisplay display;
        GameProcess game;
        unsigned long window = 0;
    };
    Peer host, client;
    uint16_t port = 0;

    void SetUp() override {
        if (!XDisplayToolsInstalled())
            GTEST_SKIP() << "Xvfb, xdotool, xwd or xwininfo missing: run scripts/setup.sh";
        for (Peer* p : {&host, &client}) {
            std::string reason;
            ASSERT_TRUE(p->display.Start(800, 600, &reason)) << reason;
            ASSERT_TRUE(MakeGameFolder(p->folder, &reason)) << reason;
            ASSERT_TRUE(UseMarkedSplashPicture(p->folder, &reason)) << reason;
            ASSERT_TRUE(UseMarkedTextures(p->folder, {{"Texture\\Battle\\Select_07.dds", NetSheetColour},
                                                      {"Texture\\Battle\\Select_01.dds", BackdropColour}}));
        }
        // Both on a port of their own (tests run side by side), each with a name to show.
        port = PickNetPort();
        ASSERT_NE(port, 0);
        WriteNetSettings(host, "alice", port);
        WriteNetSettings(client, "bob", port);
    }
    void WriteNetSettings(Peer& p, const char* name, uint16_t port) {
        tag_KLDGAMECONFIG file;
        SetDefaultGameConfig(&file, 0, 1);
        snprintf(file.PlayerName, sizeof file.PlayerName, "%s", name);
        file.NetworkPort = port;
        const std::vector<uint8_t> bytes = WriteGameConfig(file);
        std::filesystem::create_directories(p.folder.File("Korvanel/QZV"));
        ASSERT_TRUE(WriteFileBytes(p.folder.File("Korvanel/QZV/GameConfig.dat"),
                                   std::string(bytes.begin(), bytes.end())));
    }
    void StartPeer(Peer& p) {
        ASSERT_TRUE(p.game.Start(p.folder, WindowEnvironment(p.display)));
        p.window = p.display.WaitForWindow("QZV", 30000);
        ASSERT_NE(p.window, 0u) << p.game.Errors();
        ASSERT_TRUE(p.display.Focus(p.window));
    }
    void PressOn(Peer& p, const std::string& key) {
        p.display.Focus(p.window);
        ASSERT_TRUE(p.display.PressKey(key, 120));
        usleep(200 * 1000);
    }
    bool WaitForNet(Peer& p, NetView view, int timeoutMs, std::string* log) {
        return WaitForShownView(p.display, p.window, p.game, ReadNetView, view, timeoutMs, &shot,
                                NetViewNames, log);
    }
    // The splash, the logos (skipped with Up, which the menu ignores), the title menu's network
    // entry (three to the right of the story), then the road menu's direct connection.
    void EnterDirectMenu(Peer& p, std::string* log) {
        EnterRoadMenu(p, log);
        if (HasFatalFailure()) return;
        PressOn(p, "z");
        ASSERT_TRUE(WaitForNet(p, NV_CONNECT, 10000, log)) << *log << p.game.Errors();
        usleep(600 * 1000);
    }
    void EnterRoadMenu(Peer& p, std::string* log) {
        ASSERT_TRUE(PassSplash(&p.display, p.window, StartTimeoutMs, log)) << *log << p.game.Errors();
        for (int waited = 0; waited <= 30000 && p.game.Running(); waited += 500) {
            PressOn(p, "Up");
            std::string reason;
            if (p.display.Screenshot(p.window, &shot, &reason) && CountColours(shot, 12) >= 8 &&
                Shows(shot.At(320, 390), kSelectedBox))
                break;
        }
        usleep(2000 * 1000);
        for (int k = 0; k < 3; ++k) {
            PressOn(p, "Right");
            usleep(600 * 1000);
        }
        PressOn(p, "z");
        ASSERT_TRUE(WaitForNet(p, NV_ROAD, 20000, log)) << *log << p.game.Errors();
        usleep(600 * 1000);
    }
    void HostRoom(std::string* log) {
        EnterDirectMenu(host, log);
        PressOn(host, "Left"); // host
        PressOn(host, "Down"); // the name item (hosting skips the address)
        PressOn(host, "Down"); // start
        PressOn(host, "z");
        ASSERT_TRUE(WaitForNet(host, NV_ROOM, 10000, log)) << *log << host.game.Errors();
    }
    // The client types 127.0.0.1 digit by digit and starts.
    void JoinRoom(Peer& p, std::string* log) {
        EnterDirectMenu(p, log);
        PressOn(p, "Down");
        for (const char* c = "127000000001"; *c; ++c)
            PressOn(p, std::string(1, *c));
        for (int k = 0; k < 3; ++k)
            PressOn(p, "Down");
        PressOn(p, "z");
        ASSERT_TRUE(WaitForNet(p, NV_ROOM, 15000, log)) << *log << p.game.Errors();
    }
    // Screenshots until slot's row shows a name (or stops showing one).
    bool WaitForRow(Peer& p, int slot, bool shown, int timeoutMs) {
        for (int waited = 0; waited <= timeoutMs && p.game.Running(); waited += 200) {
            std::string reason;
            if (p.display.Screenshot(p.window, &shot, &reason) && ReadNetView(shot) == NV_ROOM &&
                (RoomNameInk(shot, slot) > 15) == shown)
                return true;
            usleep(200 * 1000);
        }
        return false;
    }

    // The select's sheet and the console marked too: the console's result captions and menu
    // window pieces in colours of their own, so the result and the after-battle menu show apart
    // from the battle's gauges.
    void MarkBattleTextures(Peer& p) {
        ASSERT_TRUE(UseMarkedTextures(p.folder, {{"Texture\\Battle\\Select_04.dds", SlotsColour}}));
        ASSERT_TRUE(UseMarkedTextures(p.folder, {{"Texture\\Battle\\Console_01.dds", ConsoleColour}},
                                      "Data/GameData.gdp",
                                      {{96, 808, 384, 934, ResultColour},
                                       {520, 560, 832, 672, ResultColour},
                                       {384, 680, 784, 808, ResultColour},
                                       {648, 512, 992, 552, MenuColour},
                                       {832, 608, 992, 680, MenuColour}}));
    }
    // Screenshots of p until it shows the view (the last one kept in shot).
    bool WaitForScreen(Peer& p, VersusView view, int timeoutMs, std::string* log) {
        return WaitForShownView(p.display, p.window, p.game, ReadVersusView, view, timeoutMs, &shot,
                                VersusViewNames, log);
    }
    std::vector<Peer*> AllOf(const std::vector<Peer*>& clients) {
        std::vector<Peer*> all{&host};
        all.insert(all.end(), clients.begin(), clients.end());
        return all;
    }
    // From the waiting room: the host opens the select; every game shows it.
    void OpenSelect(const std::vector<Peer*>& clients, std::string* log) {
        PressOn(host, "Down");
        PressOn(host, "z");
        for (Peer* p : AllOf(clients))
            ASSERT_TRUE(WaitForScreen(*p, VS_SLOTS, 20000, log)) << *log << p->game.Errors();
        // The page takes keys once it has faded in.
        usleep(1000 * 1000);
    }
    // The host edits the first free slot (button 8 moves there, on its kind row), makes it a
    // computer, gives its ready word and comes back to its own slot (button 7).
    void AddComputerOpponent() {
        for (const char* key : {"w", "Left", "z", "q"})
            PressOn(host, key);
    }
    // From the select: every player gives its ready word (a press more does no harm); the
    // host's takes everybody to the settings page once all are ready, and the host starts from
    // there; true once every game draws the battle's world.
    void PlayFromSelect(const std::vector<Peer*>& clients, std::string* log) {
        bool settings = false;
        for (int tries = 0; tries < 12 && !settings; ++tries) {
            for (Peer* c : clients)
                PressOn(*c, "z");
            PressOn(host, "z");
            settings = WaitForScreen(host, VS_SETTINGS, 4000, log);
        }
        ASSERT_TRUE(settings) << *log << host.game.Errors();
        usleep(1000 * 1000);
        // Up from the first row wraps to the start row.
        PressOn(host, "Up");
        PressOn(host, "z");
        for (Peer* p : AllOf(clients))
            ASSERT_TRUE(WaitForScreen(*p, VS_WORLD, 90000, log)) << *log << p->game.Errors();
    }
    void StartNetBattle(const std::vector<Peer*>& clients, std::string* log) {
        OpenSelect(clients, log);
        if (HasFatalFailure()) return;
        PlayFromSelect(clients, log);
    }
    // The result caption (won, lost or drawn) over the middle of the view.
    static bool ShowsResult(const XScreenshot& shot) {
        return Shows(shot.At(320, 240), ResultColour) && Shows(shot.At(300, 230), ResultColour);
    }
    // The host's after-battle menu: its window in the middle, the labels of its first and
    // third rows (the same battle, the select).
    static bool ShowsAfterBattleMenu(const XScreenshot& shot) {
        return Shows(shot.At(320, 205), MenuColour) && Shows(shot.At(320, 252), MenuColour) &&
               !Shows(shot.At(200, 240), MenuColour);
    }
    // The players shoot until the battle ends: every game shows its result caption (a client's
    // follows the host's clock) and the host then its after-battle menu. Keys stop once a result
    // shows, so that none picks a row of the menu.
    void PlayToTheEnd(const std::vector<Peer*>& clients, std::string* log) {
        const std::vector<Peer*> all = AllOf(clients);
        std::vector<bool> result(all.size(), false);
        bool menu = false;
        // Generous: the sanitizer build runs the battle several times slower.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        for (size_t round = 0; !menu && host.game.Running() && std::chrono::steady_clock::now() < deadline;
             ++round) {
            const bool over = std::find(result.begin(), result.end(), true) != result.end();
            if (!over) {
                Peer& p = *all[round % all.size()];
                p.display.Focus(p.window);
                p.display.PressKey(round % 5 == 4 ? "Left" : "z", 80);
            }
            for (size_t i = 0; i < all.size(); ++i) {
                XScreenshot view;
                std::string reason;
                if (!all[i]->display.Screenshot(all[i]->window, &view, &reason)) continue;
                if (ShowsResult(view) && !result[i]) {
                    result[i] = true;
                    // The menu opens a few seconds after the caption.
                    deadline =
                        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(30));
                }
                if (i == 0) menu = ShowsAfterBattleMenu(view);
            }
        }
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_TRUE(result[i]) << "game " << i << " never showed its result: " << all[i]->game.Errors();
        ASSERT_TRUE(menu) << *log << "the host's after-battle menu never opened: " << host.game.Errors();
    }
    // The host's after-battle menu: down to the row, its yes in the question box (which opens
    // on yes); the box takes keys once it has opened, so confirm until the host shows where the
    // row leads (`arrived`, a wait of a few seconds).
    void ChooseAfterBattleRow(int row, const std::function<bool()>& arrived) {
        usleep(500 * 1000);
        for (int k = 0; k < row; ++k)
            PressOn(host, "Down");
        PressOn(host, "z");
        bool there = false;
        for (int tries = 0; tries < 6 && !there && host.game.Running(); ++tries) {
            usleep(600 * 1000);
            PressOn(host, "z");
            there = arrived();
        }
        ASSERT_TRUE(there) << "the host's choice led nowhere: " << host.game.Errors();
    }
    static size_t DifferingPixels(const XScreenshot& a, const XScreenshot& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i)
            n += ((a.argb[i] ^ b.argb[i]) & 0xFFFFFF) != 0;
        return n;
    }
    void StopAll(const std::vector<Peer*>& peers) {
        for (Peer* p : peers) {
            if (!p->game.Running()) continue;
            p->game.Signal(SIGTERM);
            EXPECT_EQ(p->game.WaitExit(30000), 0) << p->game.Errors();
        }
    }
};

TEST_F(WindowedNetTest, AClientJoinsByTypingTheAddressAndLeavesTheHostsRoomWhenKilled) {
    std::string log;
    StartPeer(host);
    StartPeer(client);
    HostRoom(&log);
    JoinRoom(client, &log);
    // Both rooms list both players: the host in slot 0, the client in slot 1.
    EXPECT_TRUE(WaitForRow(host, 1, true, 10000)) << "the host's room never showed the client";
    EXPECT_TRUE(WaitForRow(client, 0, true, 10000)) << "the client's room never showed the host";
    EXPECT_TRUE(WaitForRow(client, 1, true, 10000));
    // A client killed outright: the host's room frees its slot.
    client.game.Signal(SIGKILL);
    client.game.WaitExit(10000);
    EXPECT_TRUE(WaitForRow(host, 1, false, 10000)) << "the killed client's row stayed";
    ASSERT_TRUE(host.game.Running()) << host.game.Errors();
    host.game.Signal(SIGTERM);
    EXPECT_EQ(host.game.WaitExit(30000), 0) << host.game.Errors();
}

TEST_F(WindowedNetTest, TheHostQuittingSendsTheClientBackToTheTitle) {
    std::string log;
    StartPeer(host);
    StartPeer(client);
    HostRoom(&log);
    JoinRoom(client, &log);
    ASSERT_TRUE(WaitForRow(client, 0, true, 10000));
    host.game.Signal(SIGTERM);
    EXPECT_EQ(host.game.WaitExit(30000), 0) << host.game.Errors();
    // The client's scene ends at once (no text to confirm): the title menu comes back.
    bool title = false;
    for (int waited = 0; waited <= 20000 && !title && client.game.Running(); waited += 200) {
        std::string reason;
        title = client.display.Screenshot(client.window, &shot, &reason) &&
                Shows(shot.At(320, 390), kSelectedBox);
        usleep(200 * 1000);
    }
    EXPECT_TRUE(title) << "the client stayed in the network scene";
    client.game.Signal(SIGTERM);
    EXPECT_EQ(client.game.WaitExit(30000), 0) << client.game.Errors();
}

// A whole network battle between real games: everybody ready in the select, the host's start,
// the battle drawn by every game from its own view, a client killed, the host leaving, and a
// battle to its end.
class WindowedNetBattleTest : public WindowedNetTest {
  protected:
    Peer third;

    void SetUp() override {
        WindowedNetTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string reason;
        ASSERT_TRUE(third.display.Start(800, 600, &reason)) << reason;
        ASSERT_TRUE(MakeGameFolder(third.folder, &reason)) << reason;
        ASSERT_TRUE(UseMarkedSplashPicture(third.folder, &reason)) << reason;
        ASSERT_TRUE(UseMarkedTextures(third.folder, {{"Texture\\Battle\\Select_07.dds", NetSheetColour},
                                                     {"Texture\\Battle\\Select_01.dds", BackdropColour}}));
        WriteNetSettings(third, "carol", port);
        for (Peer* p : {&host, &client, &third})
            MarkBattleTextures(*p);
    }
    // The host and its clients meet in the room (the clients one after the other).
    void MeetInRoom(const std::vector<Peer*>& clients, std::string* log) {
        StartPeer(host);
        for (Peer* c : clients)
            StartPeer(*c);
        HostRoom(log);
        int slot = 1;
        for (Peer* c : clients) {
            JoinRoom(*c, log);
            ASSERT_TRUE(WaitForRow(host, slot++, true, 15000)) << "the host's room never showed a client";
        }
    }
    // Every game keeps drawing the battle while its player runs about (nobody shoots, so the
    // battle goes on); each screenshot differs from the host's (its own view).
    void FightAWhile(const std::vector<Peer*>& clients, int rounds, std::string* log) {
        static const char* const kKeys[] = {"Left", "Up", "Right", "Down"};
        for (int r = 0; r < rounds; ++r)
            for (Peer* p : AllOf(clients)) {
                p->display.Focus(p->window);
                p->display.PressKey(kKeys[r % 4], 300);
            }
        XScreenshot hostView;
        ASSERT_TRUE(WaitForScreen(host, VS_WORLD, 20000, log)) << *log << host.game.Errors();
        hostView = shot;
        for (Peer* c : clients) {
            ASSERT_TRUE(WaitForScreen(*c, VS_WORLD, 20000, log)) << *log << c->game.Errors();
            EXPECT_GT(DifferingPixels(hostView, shot), hostView.argb.size() / 20)
                << "the client sees the host's view";
        }
    }
};

TEST_F(WindowedNetBattleTest, ThreeGamesFightFromTheirOwnViewsAndAKilledClientLeavesTheOthersPlaying) {
    std::string log;
    MeetInRoom({&client, &third}, &log);
    ASSERT_FALSE(HasFatalFailure());
    StartNetBattle({&client, &third}, &log);
    ASSERT_FALSE(HasFatalFailure());
    FightAWhile({&client, &third}, 6, &log);
    ASSERT_FALSE(HasFatalFailure());
    // A client killed outright mid-battle: the host frees its slot, the others play on.
    third.game.Signal(SIGKILL);
    third.game.WaitExit(10000);
    FightAWhile({&client}, 6, &log);
    ASSERT_TRUE(host.game.Running()) << host.game.Errors();
    ASSERT_TRUE(client.game.Running()) << client.game.Errors();
    StopAll({&host, &client});
}

TEST_F(WindowedNetBattleTest,
       ABattleAgainstTheComputerEndsWithTheResultEverywhereAndTheHostsMenuLeadsAllToTheSelect) {
    // One health point each: the first hit on a fighter takes it out, so the computer's shots
    // or the players' end the battle soon.
    for (Peer* p : {&host, &client})
        SetSampleHealth(p->folder, 1);
    std::string log;
    MeetInRoom({&client}, &log);
    ASSERT_FALSE(HasFatalFailure());
    OpenSelect({&client}, &log);
    ASSERT_FALSE(HasFatalFailure());
    AddComputerOpponent();
    PlayFromSelect({&client}, &log);
    ASSERT_FALSE(HasFatalFailure());
    PlayToTheEnd({&client}, &log);
    ASSERT_FALSE(HasFatalFailure());
    // The third row, the character select again: the host's choice takes the client along.
    ChooseAfterBattleRow(2, [&] { return WaitForScreen(host, VS_SLOTS, 3000, &log); });
    ASSERT_FALSE(HasFatalFailure()) << log;
    EXPECT_TRUE(WaitForScreen(client, VS_SLOTS, 30000, &log)) << log << client.game.Errors();
    StopAll({&host, &client});
}

TEST_F(WindowedNetBattleTest, TheHostQuittingMidBattleSendsEveryClientToItsFailureScreen) {
    std::string log;
    MeetInRoom({&client, &third}, &log);
    ASSERT_FALSE(HasFatalFailure());
    StartNetBattle({&client, &third}, &log);
    ASSERT_FALSE(HasFatalFailure());
    host.game.Signal(SIGTERM);
    EXPECT_EQ(host.game.WaitExit(30000), 0) << host.game.Errors();
    // Leaving without a text ends the client's scene at once: the title menu comes back.
    for (Peer* c : {&client, &third}) {
        bool title = false;
        for (int waited = 0; waited <= 20000 && !title && c->game.Running(); waited += 200) {
            std::string reason;
            title =
                c->display.Screenshot(c->window, &shot, &reason) && Shows(shot.At(320, 390), kSelectedBox);
            usleep(200 * 1000);
        }
        EXPECT_TRUE(title) << "a client stayed in the battle";
    }
    StopAll({&client, &third});
}
// The lobby road between real games and a lobby server on loopback. The sample lobby atlas
// gives every picture a cell of its own colour (its label's), so a screenshot tells the
// lobby's screens and messages apart by the colour where their picture lies.
class WindowedLobbyTest : public WindowedNetTest {
  protected:
    uint16_t lobbyPort = 0;

    void SetUp() override {
        WindowedNetTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        lobbyPort = PickNetPort();
        ASSERT_NE(lobbyPort, 0);
    }
    void StartLobbyPeer(Peer& p) {
        std::vector<std::string> env = WindowEnvironment(p.display);
        env.push_back("QZV_LOBBY_SERVER=127.0.0.1:" + std::to_string(lobbyPort));
        ASSERT_TRUE(p.game.Start(p.folder, env));
        p.window = p.display.WaitForWindow("QZV", 30000);
        ASSERT_NE(p.window, 0u) << p.game.Errors();
        ASSERT_TRUE(p.display.Focus(p.window));
    }
    // Whether the picture labelled so fills most of the rectangle of the 1024 x 768 layout
    // (its label's letters cover the rest).
    static bool ShowsPicture(const XScreenshot& shot, const char* label, int x, int y, int w, int h) {
        const float scale = float(shot.height) / 768.0f;
        const uint32_t colour = LabelBackground(label);
        int hits = 0, points = 0;
        for (int gy = 1; gy < 4; ++gy)
            for (int gx = 1; gx < 6; ++gx, ++points) {
                const int px = int((x + w * gx / 6) * scale), py = int((y + h * gy / 4) * scale);
                if (px < shot.width && py < shot.height && Shows(shot.At(px, py), colour)) ++hits;
            }
        return hits * 2 >= points;
    }
    // Screenshots until the picture shows (or stops showing).
    bool WaitForPicture(Peer& p, const char* label, int x, int y, int w, int h, bool shown, int timeoutMs) {
        for (int waited = 0; waited <= timeoutMs && p.game.Running(); waited += 100) {
            std::string reason;
            if (p.display.Screenshot(p.window, &shot, &reason) && ShowsPicture(shot, label, x, y, w, h) == shown)
                return true;
            usleep(100000);
        }
        return false;
    }
    // A message of the lobby's message box, by its text's picture.
    bool WaitForMessage(Peer& p, const char* label, int timeoutMs) {
        return WaitForPicture(p, label, 232, 304, 560, 40, true, timeoutMs);
    }
    bool WaitForTitleMenuOn(Peer& p, int timeoutMs) {
        for (int waited = 0; waited <= timeoutMs && p.game.Running(); waited += 200) {
            std::string reason;
            if (p.display.Screenshot(p.window, &shot, &reason) && Shows(shot.At(320, 390), kSelectedBox))
                return true;
            usleep(200 * 1000);
        }
        return false;
    }
    // Confirms the message that ends the lobby (again while it still shows: a press it takes
    // before its guard time is over is lost), then waits for the title menu.
    bool ConfirmBackToTitle(Peer& p, const char* label) {
        for (int tries = 0; tries < 10 && p.game.Running(); ++tries) {
            if (WaitForMessage(p, label, 500)) PressOn(p, "z");
            if (WaitForTitleMenuOn(p, 3000)) return true;
        }
        return false;
    }
    // From the title menu's network entry to the road menu's lobby item, decided: the
    // entrance's picture, or already the login's backdrop once a server answered.
    void EnterLobby(Peer& p, std::string* log) {
        EnterRoadMenu(p, log);
        if (HasFatalFailure()) return;
        bool shown = false;
        // A press the menu takes before it has faded in is lost: while it still shows, again.
        for (int tries = 0; tries < 5 && !shown && p.game.Running(); ++tries) {
            std::string reason;
            if (p.display.Screenshot(p.window, &shot, &reason) && ReadNetView(shot) == NV_ROAD) {
                PressOn(p, "Down");
                PressOn(p, "z");
            }
            for (int waited = 0; waited <= 3000 && !shown; waited += 100) {
                shown = p.display.Screenshot(p.window, &shot, &reason) &&
                        (ShowsPicture(shot, "LOBBY ENTRANCE", 0, 0, 1024, 200) ||
                         ShowsPicture(shot, "LOBBY", 0, 0, 1024, 200));
                if (!shown) usleep(100000);
            }
        }
        ASSERT_TRUE(shown) << "the lobby never showed" << p.game.Errors();
    }
};

TEST_F(WindowedLobbyTest, TheLobbyEntryOpensTheLobbyAndAnUnreachableServerLeadsBackToTheTitle) {
    std::string log;
    StartLobbyPeer(host);
    EnterLobby(host, &log);
    // Nobody listens on the lobby port: the connection's failure waits on its message until the
    // player confirms it, and the lobby then ends with the network scene.
    ASSERT_TRUE(WaitForMessage(host, "THE SERVER REFUSED", 15000)) << "no message of the refused connection";
    usleep(2000 * 1000);
    ASSERT_TRUE(WaitForMessage(host, "THE SERVER REFUSED", 1000)) << "the message went away by itself";
    EXPECT_TRUE(ConfirmBackToTitle(host, "THE SERVER REFUSED")) << "the failed lobby never gave the title menu back";
    ASSERT_TRUE(host.game.Running()) << host.game.Errors();
    host.game.Signal(SIGTERM);
    EXPECT_EQ(host.game.WaitExit(30000), 0) << host.game.Errors();
}

#ifdef QZV_LOBBY_SERVER_PATH
// The real lobby server on loopback with its own database in the test's folder.
class WindowedLobbyServerTest : public WindowedLobbyTest {
  protected:
    LobbyServerProcess server;

    void SetUp() override {
        WindowedLobbyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(server.Start(host.folder.File("lobby.db")));
        lobbyPort = server.port;
    }
    // Types a text into the lobby's text field key by key, then commits it with Return.
    void TypeRow(Peer& p, const char* text) {
        for (const char* c = text; *c; ++c)
            PressOn(p, std::string(1, *c));
        PressOn(p, "Return");
    }
    // The login screen: the name, the password, then the button.
    void LogIn(Peer& p, const char* name, const char* password) {
        ASSERT_TRUE(WaitForPicture(p, "LOGIN", 212, 234, 600, 300, true, 15000))
            << "the login screen never showed" << p.game.Errors();
        usleep(500 * 1000);
        TypeRow(p, name);
        PressOn(p, "Down");
        TypeRow(p, password);
        PressOn(p, "Down");
        PressOn(p, "z");
    }
    // Pixels of another colour than the labelled picture's in the rectangle of the 1024 x 768
    // layout: the text drawn over it.
    static int InkOver(const XScreenshot& shot, const char* label, int x, int y, int w, int h) {
        const float scale = float(shot.height) / 768.0f;
        const uint32_t colour = LabelBackground(label);
        int ink = 0;
        for (int py = int(y * scale); py < int((y + h) * scale) && py < shot.height; ++py)
            for (int px = int(x * scale); px < int((x + w) * scale) && px < shot.width; ++px)
                ink += Shows(shot.At(px, py), colour) ? 0 : 1;
        return ink;
    }
    // The main lobby's or the room's picture where their letters and panels leave it bare (the
    // main lobby's below its users' column).
    static bool ShowsScreen(const XScreenshot& shot, const char* label) {
        return strcmp(label, "MAIN LOBBY") == 0 ? ShowsPicture(shot, label, 700, 600, 290, 90)
                                                : ShowsPicture(shot, label, 16, 64, 992, 640);
    }
    // Screenshots until the text over the picture's rectangle passes least (the picture showing).
    bool WaitForInk(Peer& p, const char* label, int x, int y, int w, int h, int least, int timeoutMs) {
        for (int waited = 0; waited <= timeoutMs && p.game.Running(); waited += 200) {
            std::string reason;
            if (p.display.Screenshot(p.window, &shot, &reason) && ShowsScreen(shot, label) &&
                InkOver(shot, label, x, y, w, h) >= least)
                return true;
            usleep(200 * 1000);
        }
        return false;
    }
    // Presses the key until the picture shows: a press taken while a screen still fades in is lost.
    bool PressUntilPicture(Peer& p, const char* key, const char* label, int x, int y, int w, int h) {
        for (int tries = 0; tries < 8 && p.game.Running(); ++tries) {
            PressOn(p, key);
            if (WaitForPicture(p, label, x, y, w, h, true, 2500)) return true;
        }
        return false;
    }
    bool PressUntilMessage(Peer& p, const char* key, const char* label) {
        return PressUntilPicture(p, key, label, 232, 304, 560, 40);
    }
    // Confirms an alert until it goes away (a press within its guard time is lost).
    bool ConfirmMessage(Peer& p, const char* label) {
        for (int tries = 0; tries < 8 && p.game.Running(); ++tries) {
            PressOn(p, "z");
            if (WaitForPicture(p, label, 232, 304, 560, 40, false, 2000)) return true;
        }
        return false;
    }
    // Both games logged in and on the main lobby.
    void BothInTheMainLobby(std::string* log) {
        // Each game hosts its line test on a port of its own.
        WriteNetSettings(client, "bob", uint16_t(PickNetPort()));
        StartLobbyPeer(host);
        StartLobbyPeer(client);
        EnterLobby(host, log);
        EnterLobby(client, log);
        if (HasFatalFailure()) return;
        LogIn(host, "alice", "pw11");
        LogIn(client, "bob", "pw22");
        for (Peer* p : {&host, &client})
            ASSERT_TRUE(ShowsMainLobby(*p, 20000)) << "the main lobby never showed" << p->game.Errors();
    }
    // The main lobby's picture, where its letters and the chat column leave it bare (below the
    // users' column).
    bool ShowsMainLobby(Peer& p, int timeoutMs) {
        return WaitForPicture(p, "MAIN LOBBY", 700, 600, 290, 90, true, timeoutMs);
    }
    // The host opens the lobby menu, picks the new room and fills in the creation popup: the
    // name, the password (none when empty), then the confirm button.
    void CreateRoom(const char* name, const char* password) {
        usleep(1000 * 1000);
        ASSERT_TRUE(PressUntilMessage(host, "Return", "LOBBY MENU")) << "the lobby menu never showed";
        ASSERT_TRUE(PressUntilPicture(host, "z", "ROOM CREATION", 212, 184, 600, 400))
            << "the room creation popup never showed";
        usleep(500 * 1000);
        TypeRow(host, name);
        for (int k = 0; k < 3; ++k)
            PressOn(host, "Down");
        if (*password) TypeRow(host, password);
        PressOn(host, "Down");
        PressOn(host, "Down");
        PressOn(host, "z");
        ASSERT_TRUE(WaitForPicture(host, "ROOM", 16, 64, 992, 640, true, 20000))
            << "the host never reached its room" << host.game.Errors();
    }
    // The ink of a row of the room scene's member list (its name, over the picture's letters).
    static int MemberInk(const XScreenshot& shot, int row) {
        return InkOver(shot, "ROOM", 828, 110 + 20 * row, 170, 20);
    }
    bool WaitForMember(Peer& p, int row, int least, int timeoutMs) {
        return WaitForInk(p, "ROOM", 828, 110 + 20 * row, 170, 20, least, timeoutMs);
    }
    // The room's information opened from the main lobby's first room and its join button
    // confirmed; true once the player is in the room.
    bool JoinFirstRoom(Peer& p) {
        if (!PressUntilPicture(p, "z", "ROOM INFORMATION", 212, 184, 600, 400)) return false;
        usleep(500 * 1000);
        PressOn(p, "Up"); // from the close row to the join button
        PressOn(p, "z");
        return WaitForPicture(p, "ROOM", 16, 64, 992, 640, true, 30000);
    }
    // The numbers of a user's record as the user information shows them: the rows of the games
    // played, the wins, the losses and the draws, each the pixels where its number is drawn.
    struct RecordRows {
        std::vector<uint32_t> rows[4];
    };
    // Opens the user information of the room's member row (its first row, the host's, is
    // 0), reads its numbers and closes it; false when it never showed or never closed. The
    // popup's picture is told by its bare strip below the rows, clear of its label's letters.
    bool ReadMemberRecord(Peer& p, int row, RecordRows* out, std::string* why) {
        for (int k = 0; k < 3; ++k)
            PressOn(p, "Up");
        for (int k = 0; k < row; ++k)
            PressOn(p, "Down");
        // The details come from the server: a press again only when none came for a while (a
        // press while it shows would close it).
        bool shown = false;
        for (int tries = 0; tries < 4 && !shown && p.game.Running(); ++tries) {
            PressOn(p, "z");
            shown = WaitForPicture(p, "USER INFORMATION", 300, 606, 440, 48, true, 10000);
        }
        if (!shown) {
            *why = "the user information never showed";
            return false;
        }
        // Taken once two screenshots in a row agree (the popup drawn in full).
        RecordRows last;
        bool steady = false;
        for (int tries = 0; tries < 40 && !steady; ++tries) {
            usleep(300 * 1000);
            std::string reason;
            if (!p.display.Screenshot(p.window, &shot, &reason)) continue;
            RecordRows now;
            const float scale = float(shot.height) / 768.0f;
            for (int r = 0; r < 4; ++r)
                for (int py = int((414 + 32 * r) * scale); py < int((444 + 32 * r) * scale); ++py)
                    for (int px = int(540 * scale); px < int(664 * scale); ++px)
                        now.rows[r].push_back(shot.At(px, py) & 0xFFFFFF);
            steady = tries > 0 && SameRows(now, last);
            last = now;
        }
        if (!steady) {
            *why = "the user information's numbers never held still";
            return false;
        }
        *out = last;
        for (int tries = 0; tries < 8 && p.game.Running(); ++tries) {
            PressOn(p, "z");
            if (WaitForPicture(p, "USER INFORMATION", 300, 606, 440, 48, false, 3000)) return true;
        }
        *why = "the user information never closed";
        return false;
    }
    static bool SameRows(const RecordRows& a, const RecordRows& b) {
        for (int r = 0; r < 4; ++r)
            if (a.rows[r] != b.rows[r]) return false;
        return true;
    }
    // Pixels of the record's row r that differ between two readings.
    static size_t ChangedPixels(const RecordRows& a, const RecordRows& b, int r) {
        size_t n = 0;
        for (size_t i = 0; i < a.rows[r].size() && i < b.rows[r].size(); ++i)
            n += a.rows[r][i] != b.rows[r][i];
        return n;
    }
};

TEST_F(WindowedLobbyServerTest, BothLogInAWrongPasswordIsRefusedAndTheServerKilledSendsBothToTheLostConnection) {
    std::string log;
    StartLobbyPeer(host);
    StartLobbyPeer(client);
    EnterLobby(host, &log);
    EnterLobby(client, &log);
    LogIn(host, "alice", "pw11");
    LogIn(client, "bob", "pw22");
    for (Peer* p : {&host, &client})
        EXPECT_TRUE(WaitForPicture(*p, "LOGIN", 212, 234, 600, 300, false, 15000)) << "the login never went through";
    // A third game under a name that has an account, with another password: refused.
    Peer third;
    std::string reason;
    ASSERT_TRUE(third.display.Start(800, 600, &reason)) << reason;
    ASSERT_TRUE(MakeGameFolder(third.folder, &reason)) << reason;
    ASSERT_TRUE(UseMarkedSplashPicture(third.folder, &reason)) << reason;
    ASSERT_TRUE(UseMarkedTextures(third.folder, {{"Texture\\Battle\\Select_07.dds", NetSheetColour},
                                                 {"Texture\\Battle\\Select_01.dds", BackdropColour}}));
    WriteNetSettings(third, "carol", uint16_t(PickNetPort()));
    StartLobbyPeer(third);
    EnterLobby(third, &log);
    LogIn(third, "alice", "wrong");
    EXPECT_TRUE(WaitForMessage(third, "LOGIN REFUSED", 15000)) << "the wrong password was not refused";
    third.game.Signal(SIGTERM);
    EXPECT_EQ(third.game.WaitExit(30000), 0) << third.game.Errors();
    // The server killed outright: both logged-in games tell their player the connection is
    // lost, and confirming it leaves the lobby for the title.
    kill(server.pid, SIGKILL);
    server.Stop();
    for (Peer* p : {&host, &client}) {
        EXPECT_TRUE(WaitForMessage(*p, "THE SERVER REFUSED", 15000)) << "no lost-connection message";
        EXPECT_TRUE(ConfirmBackToTitle(*p, "THE SERVER REFUSED")) << "the lost lobby never gave the title menu back";
        ASSERT_TRUE(p->game.Running()) << p->game.Errors();
        p->game.Signal(SIGTERM);
        EXPECT_EQ(p->game.WaitExit(30000), 0) << p->game.Errors();
    }
}

TEST_F(WindowedLobbyServerTest, ARoomWithAPasswordIsJoinedThroughItsInformationAndItsMembersChat) {
    std::string log;
    BothInTheMainLobby(&log);
    CreateRoom("den", "pw5");
    // The host alone: its name in the first row of its member list, the second row bare.
    std::string reason;
    ASSERT_TRUE(host.display.Screenshot(host.window, &shot, &reason)) << reason;
    const int bareRow = MemberInk(shot, 1);
    // The room reaches the other game's room list with its lock mark; choosing it asks for
    // its password.
    ASSERT_TRUE(WaitForPicture(client, "LOCK", 32, 110, 20, 20, true, 20000)) << "the room was never listed";
    ASSERT_TRUE(PressUntilMessage(client, "z", "ROOM PASSWORD")) << "no password was asked";
    usleep(500 * 1000);
    // A wrong password: the server refuses the room's details.
    TypeRow(client, "bad");
    EXPECT_TRUE(WaitForMessage(client, "NO DETAILS", 15000)) << "a wrong password was let in";
    ASSERT_TRUE(ConfirmMessage(client, "NO DETAILS"));
    // The right password opens the room's information; its join button enters the room.
    ASSERT_TRUE(PressUntilMessage(client, "z", "ROOM PASSWORD")) << "no password was asked again";
    usleep(500 * 1000);
    TypeRow(client, "pw5");
    ASSERT_TRUE(WaitForPicture(client, "ROOM INFORMATION", 212, 184, 600, 400, true, 15000))
        << "the right password gave no room information";
    usleep(500 * 1000);
    PressOn(client, "Up"); // from the close row to the join button
    PressOn(client, "z");
    ASSERT_TRUE(WaitForPicture(client, "ROOM", 16, 64, 992, 640, true, 30000))
        << "the joiner never reached the room" << client.game.Errors();
    // Both rooms list both players.
    for (Peer* p : {&host, &client}) {
        EXPECT_TRUE(WaitForMember(*p, 0, bareRow + 15, 15000)) << "a room list missed the host";
        EXPECT_TRUE(WaitForMember(*p, 1, bareRow + 15, 15000)) << "a room list missed the joiner";
    }
    // A line typed in the host's chat shows in both rooms' chat.
    int before[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        Peer& p = i ? client : host;
        ASSERT_TRUE(p.display.Screenshot(p.window, &shot, &reason)) << reason;
        before[i] = InkOver(shot, "ROOM", 40, 108, 440, 480);
    }
    PressOn(host, "Left"); // from the member list to the chat line
    TypeRow(host, "hello");
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(WaitForInk(i ? client : host, "ROOM", 40, 108, 440, 480, before[i] + 40, 15000))
            << (i ? "the joiner" : "the host") << " never showed the chat line";
    for (Peer* p : {&host, &client}) {
        ASSERT_TRUE(p->game.Running()) << p->game.Errors();
        p->game.Signal(SIGTERM);
        EXPECT_EQ(p->game.WaitExit(30000), 0) << p->game.Errors();
    }
}

// Lobby users the test speaks for over the lobby protocol: they log in, find a room by its
// name and join it. While they wait in it a thread answers the server's keep-alives for them,
// so that the server keeps them in the room however long the games take.
class ScriptedLobbyUsers {
  public:
    ~ScriptedLobbyUsers() {
        {
            std::lock_guard<std::mutex> held(lock_);
            stop_ = true;
        }
        if (keeper_.joinable()) keeper_.join();
    }
    // Logs a new user in; false when the server does not take it.
    bool LogIn(uint16_t port, const std::string& name) {
        auto user = std::make_unique<BareLobbyClient>();
        if (!user->Connect(port) || !user->LogIn(name.c_str(), "pw", 15000)) return false;
        std::lock_guard<std::mutex> held(lock_);
        users_.push_back(std::move(user));
        if (!keeper_.joinable()) keeper_ = std::thread([this] { Keep(); });
        return true;
    }
    // User i asks to join the room of that name; the server's answer code (0 when none came).
    int Join(size_t i, const char* roomName) {
        std::lock_guard<std::mutex> held(lock_);
        BareLobbyClient& user = *users_.at(i);
        // What the server sent before the answer to a details request of no room is read.
        ServerFrame f;
        if (!user.Send(1009, TestU32(0))) return 0;
        for (int frames = 0; frames < 200 && user.Read(&f) && f.kind != 1009; ++frames)
            Note(f);
        const auto room = rooms_.find(roomName);
        if (room == rooms_.end()) return 0;
        std::vector<uint8_t> request = TestU32(room->second);
        request.resize(41, 0);
        if (!user.Send(1005, request) || !user.ReadUntil(1005, &f)) return 0;
        return f.code;
    }

  private:
    // Keeps the rooms' ids by their names from the room entries.
    void Note(const ServerFrame& f) {
        if (f.kind != 1011 && f.kind != 1002 && f.kind != 1008) return;
        for (size_t at = 0; at + 37 <= f.payload.size(); at += 37) {
            uint32_t id;
            memcpy(&id, &f.payload[at], 4);
            rooms_[std::string(reinterpret_cast<const char*>(&f.payload[at + 4]),
                               strnlen(reinterpret_cast<const char*>(&f.payload[at + 4]), 25))] = id;
        }
    }
    void Keep() {
        for (;;) {
            {
                std::lock_guard<std::mutex> held(lock_);
                if (stop_) return;
                for (auto& user : users_) {
                    ServerFrame f;
                    while (user->Read(&f, 0))
                        Note(f);
                    user->Send(1024, {});
                }
            }
            usleep(1000 * 1000);
        }
    }
    std::map<std::string, uint32_t> rooms_;
    std::mutex lock_;
    std::vector<std::unique_ptr<BareLobbyClient>> users_;
    std::thread keeper_;
    bool stop_ = false;
};

TEST_F(WindowedLobbyServerTest, AFullRoomRefusesTheJoinWithItsMessageAndTheLobbyStaysOpen) {
    std::string log;
    BothInTheMainLobby(&log);
    CreateRoom("den", "");
    // Three users of the test's own log in; two take the room's second and third places.
    ScriptedLobbyUsers users;
    for (const char* name : {"sam", "tom", "ugo"})
        ASSERT_TRUE(users.LogIn(lobbyPort, name)) << name << " was not let in";
    for (size_t i = 0; i < 2; ++i)
        ASSERT_EQ(users.Join(i, "den"), 1) << "a place of the room was refused";
    // With one place left the room's information offers its join button.
    ASSERT_TRUE(PressUntilPicture(client, "z", "ROOM INFORMATION", 212, 184, 600, 400))
        << "the room's information never showed" << client.game.Errors();
    EXPECT_TRUE(WaitForPicture(client, "JOIN", 522, 520, 240, 44, true, 5000))
        << "a room with a place had no join";
    // The last place goes while the player looks: the join asked for is refused with its
    // message, and confirming it leaves the player on the main lobby.
    ASSERT_EQ(users.Join(2, "den"), 1) << "the room's last place was refused";
    usleep(500 * 1000);
    PressOn(client, "Up"); // from the close row to the join button
    PressOn(client, "z");
    ASSERT_TRUE(WaitForMessage(client, "NO DETAILS", 15000)) << "the full room let the player in";
    ASSERT_TRUE(ConfirmMessage(client, "NO DETAILS"));
    EXPECT_TRUE(ShowsMainLobby(client, 10000)) << "the main lobby did not come back";
    // Asked again, the room's information shows the full room without its join button; its
    // button only closes it, without a message.
    ASSERT_TRUE(PressUntilPicture(client, "z", "ROOM INFORMATION", 212, 184, 600, 400))
        << "the full room's information never showed";
    EXPECT_TRUE(WaitForPicture(client, "JOIN", 522, 520, 240, 44, false, 5000))
        << "the full room offered its join";
    usleep(500 * 1000);
    PressOn(client, "Up");
    PressOn(client, "z");
    EXPECT_TRUE(WaitForPicture(client, "ROOM INFORMATION", 212, 184, 600, 400, false, 5000));
    EXPECT_TRUE(ShowsMainLobby(client, 10000)) << "the main lobby did not come back";
    EXPECT_FALSE(WaitForMessage(client, "JOINING THE ROOM", 2000)) << "the full room was joined";
    // The host's room stays its own: it still shows the room scene.
    EXPECT_TRUE(WaitForPicture(host, "ROOM", 16, 64, 992, 640, true, 5000)) << host.game.Errors();
    for (Peer* p : {&host, &client}) {
        ASSERT_TRUE(p->game.Running()) << p->game.Errors();
        p->game.Signal(SIGTERM);
        EXPECT_EQ(p->game.WaitExit(30000), 0) << p->game.Errors();
    }
}

TEST_F(WindowedLobbyServerTest, ARoomsBattleToItsEndBringsBothBackToTheRoomWithTheResultCounted) {
    // One health point each and a computer opponent: the first hit on a fighter takes it out.
    for (Peer* p : {&host, &client}) {
        SetSampleHealth(p->folder, 1);
        MarkBattleTextures(*p);
    }
    std::string log;
    BothInTheMainLobby(&log);
    CreateRoom("den", "");
    std::string reason;
    ASSERT_TRUE(host.display.Screenshot(host.window, &shot, &reason)) << reason;
    const int bareRow = MemberInk(shot, 1);
    ASSERT_TRUE(JoinFirstRoom(client)) << "the joiner never reached the room" << client.game.Errors();
    for (Peer* p : {&host, &client})
        ASSERT_TRUE(WaitForMember(*p, 1, bareRow + 15, 15000)) << "a room list missed the joiner";
    // Each player's own record before the battle, as its user information shows it.
    RecordRows before[2], after[2];
    ASSERT_TRUE(ReadMemberRecord(host, 0, &before[0], &reason)) << "the host: " << reason << host.game.Errors();
    ASSERT_TRUE(ReadMemberRecord(client, 1, &before[1], &reason)) << "the joiner: " << reason << client.game.Errors();
    // The host starts the room's battle from its room menu and says yes.
    ASSERT_TRUE(PressUntilMessage(host, "Return", "ROOM MENU")) << "the room menu never showed";
    ASSERT_TRUE(PressUntilMessage(host, "z", "START THE BATTLE")) << "the battle's question never showed";
    usleep(500 * 1000);
    PressOn(host, "Left"); // from no to yes
    PressOn(host, "z");
    for (Peer* p : {&host, &client})
        ASSERT_TRUE(WaitForScreen(*p, VS_SLOTS, 30000, &log)) << log << p->game.Errors();
    usleep(1000 * 1000);
    AddComputerOpponent();
    PlayFromSelect({&client}, &log);
    ASSERT_FALSE(HasFatalFailure());
    PlayToTheEnd({&client}, &log);
    ASSERT_FALSE(HasFatalFailure());
    // The menu's second row goes back to the room, and both games show it with both members.
    ChooseAfterBattleRow(1, [&] { return WaitForPicture(host, "ROOM", 16, 64, 992, 640, true, 3000); });
    ASSERT_FALSE(HasFatalFailure()) << log;
    for (Peer* p : {&host, &client}) {
        EXPECT_TRUE(WaitForMember(*p, 0, bareRow + 15, 30000)) << "a room came back without the host";
        EXPECT_TRUE(WaitForMember(*p, 1, bareRow + 15, 15000)) << "a room came back without the joiner";
    }
    // The battle counted on each record the server keeps: one more game, and one more of
    // exactly one of the wins, the losses and the draws.
    ASSERT_TRUE(ReadMemberRecord(host, 0, &after[0], &reason)) << "after, the host: " << reason << host.game.Errors();
    ASSERT_TRUE(ReadMemberRecord(client, 1, &after[1], &reason)) << "after, the joiner: " << reason << client.game.Errors();
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(ChangedPixels(before[i], after[i], 0), 8u) << (i ? "the joiner" : "the host") << "'s games";
        int changed = 0;
        for (int r = 1; r < 4; ++r)
            changed += ChangedPixels(before[i], after[i], r) > 8 ? 1 : 0;
        EXPECT_EQ(changed, 1) << (i ? "the joiner" : "the host") << "'s wins, losses and draws";
    }
    StopAll({&host, &client});
}
#endif
} // namespace
