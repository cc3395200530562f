// The real game program, started as a player would: under the offscreen video driver, and
// in a window on a virtual X display where keys are pressed and the screen is read back.
#include "tests/support/game_process.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/splash_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_display.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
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
        if (!XDisplayToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or xwd missing: run scripts/setup.sh";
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
        for (int waited = 0; waited <= timeoutMs && game.Running(); waited += 100) {
            XScreenshot shot;
            std::string reason;
            if (display.Screenshot(window, &shot, &reason) && ReadSplashView(shot) == view) return true;
            usleep(100000);
        }
        return false;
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
        EXPECT_EQ(run.WaitExit(30000), 255) << run.Errors();
        EXPECT_NE(run.Errors().find(StartupFailed), std::string::npos) << run.Errors();
        EXPECT_NE(run.Errors().find(r.error), std::string::npos) << run.Errors();
    }
}
} // namespace
