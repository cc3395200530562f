// The real game program, started as a player would, under the offscreen video driver: its
// start-up messages, its exit codes and the settings file its first start writes.
#include "tests/support/game_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/windowed_game.h"
#include "tools/writers/file_bytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {
const char StartupFailed[] = "游戏启动失败";

// Until the game's state report says it reads its input in a state that matches.
bool WaitForInput(GameProcess& game, GameStateLog& log, const std::string& pattern) {
    for (int waited = 0; waited <= kWindowStartMs && game.Running(); waited += 10) {
        log.Update();
        if (log.ReadsInput() && StateMatches(log.State(), pattern)) return true;
        game.Errors();
        usleep(10000);
    }
    return false;
}

TEST(GameProcessTest, QuitSignalDuringTheSplashShutsDownCleanly) {
    TempFolder folder;
    std::string reason;
    ASSERT_TRUE(MakeGameFolder(folder, &reason)) << reason;
    for (int sig : {SIGTERM, SIGINT}) {
        GameProcess game;
        GameStateLog log;
        const std::string report = folder.File("state-report.txt");
        unlink(report.c_str());
        log.Open(report);
        ASSERT_TRUE(game.Start(folder, {"SDL_VIDEODRIVER=offscreen", "QZV_STATE_REPORT=" + report}));
        // The splash waits for its key; nobody presses one.
        ASSERT_TRUE(WaitForInput(game, log, "scene=splash phase=prompt"))
            << "the splash's prompt never took keys (state " << log.State() << "): " << game.Errors();
        ASSERT_TRUE(game.WaitForQuitHandlers(30000));
        game.Signal(sig);
        EXPECT_EQ(game.WaitExit(kWindowStartMs), 0) << "signal " << sig << ": " << game.Errors();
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
} // namespace
