// The game's start-up in a window on a virtual X display: the splash and its key prompt, the
// settings copy in the game folder, a quit while the prompt waits, and the start-up failures
// that end the splash on a key, then show their message box.
#include "shell/config_file.h"
#include "tests/support/message_box_answer.h"
#include "tests/support/net_fixture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/splash_fixture.h"
#include "tests/support/windowed_game.h"
#include "tools/writers/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {
const char StartupFailed[] = "游戏启动失败";

void DropEntry(const TempFolder& folder, const char* pack, const char* name) {
    ASSERT_TRUE(EditPack(folder.File(pack), [name](std::vector<TestPackEntry>* entries) {
        std::erase_if(*entries, [name](const TestPackEntry& e) { return e.name == name; });
    }));
}

bool ShowsSplash(SplashView view, const XScreenshot& shot) {
    return ReadSplashView(shot) == view;
}

class WindowedGameTest : public OneWindowedGame {};

TEST_F(WindowedGameTest, SplashWaitsForAKeyAndThenTheGameRunsOn) {
    ASSERT_TRUE(g.Start()) << g.Failure();
    // Loading ends in the key prompt, and the game waits there for the player: for a while
    // nothing moves on by itself.
    ASSERT_TRUE(g.WaitInput("scene=splash phase=prompt", kWindowStartMs)) << g.Failure();
    ASSERT_TRUE(g.WaitShown("the splash's key prompt", [](const XScreenshot& s) {
        return ShowsSplash(SPLASH_PROMPT, s);
    })) << g.Failure();
    ASSERT_TRUE(HoldsFor([&] { return g.State() == "scene=splash phase=prompt"; }, 1500))
        << "the prompt went away by itself: " << g.State();
    ASSERT_TRUE(g.WaitShown("the key prompt still", [](const XScreenshot& s) {
        return ShowsSplash(SPLASH_PROMPT, s);
    })) << g.Failure();
    ASSERT_TRUE(g.Press("z")) << g.Failure();
    // The frame loop runs after the first scene switch, and the window is no splash any more.
    ASSERT_TRUE(g.WaitInput("scene=title")) << g.Failure();
    EXPECT_TRUE(g.WaitShown("the title instead of the splash", [](const XScreenshot& s) {
        return ShowsSplash(SPLASH_GONE, s);
    })) << g.Failure();
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
    EXPECT_EQ(g.game.Errors().find(StartupFailed), std::string::npos) << g.game.Errors();
}

TEST_F(WindowedGameTest, WithoutItsOwnSettingsTheGameReadsTheCopyInItsDataFolder) {
    // The game folder's copy asks for 800 x 600; the player has no settings file of their own.
    tag_KLDGAMECONFIG file;
    SetDefaultGameConfig(&file, 0, 1);
    file.Config.Resolution = 1;
    const std::vector<uint8_t> bytes = WriteGameConfig(file);
    const std::string copy(bytes.begin(), bytes.end());
    ASSERT_TRUE(WriteFileBytes(g.folder.File("Data/GameConfig.dat"), copy));
    ASSERT_TRUE(g.Start()) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=splash phase=prompt", kWindowStartMs)) << g.Failure();
    EXPECT_TRUE(g.WaitShown("an 800 x 600 window", [](const XScreenshot& s) {
        return s.width == 800 && s.height == 600;
    })) << g.Failure();
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
    // The copy is only read: it stays as it was, and no file of the player's was made from it.
    std::string after;
    ASSERT_TRUE(ReadFileBytes(g.folder.File("Data/GameConfig.dat"), &after));
    EXPECT_EQ(after, copy);
    EXPECT_FALSE(ReadFileBytes(g.folder.File("Korvanel/QZV/GameConfig.dat"), &after));
}

TEST_F(WindowedGameTest, QuitSignalWhileThePromptWaitsEndsWithZero) {
    ASSERT_TRUE(g.Start()) << g.Failure();
    ASSERT_TRUE(g.WaitInput("scene=splash phase=prompt", kWindowStartMs)) << g.Failure();
    EXPECT_EQ(g.Quit(), 0) << g.Failure();
    EXPECT_EQ(g.game.Errors().find(StartupFailed), std::string::npos) << g.game.Errors();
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
        WindowedGame run;
        ASSERT_TRUE(run.Prepare()) << run.Failure();
        r.damage(run.folder);
        ASSERT_TRUE(run.Start()) << run.Failure();
        // The failure waits for the splash to end: the player has to press a key first.
        ASSERT_TRUE(run.PassSplash(true)) << run.Failure();
        // Where the display can draw the box, the game waits on it until it is answered.
        std::string log;
        EXPECT_NE(AnswerMessageBox(&run.display, &run.game, "\xe9\x94\x99\xe8\xaf\xaf", kWindowWaitMs, &log),
                  MESSAGE_BOX_FAILED)
            << log << run.Failure();
        EXPECT_EQ(run.game.WaitExit(kWindowWaitMs), 255) << run.Failure();
        EXPECT_NE(run.game.Errors().find(StartupFailed), std::string::npos) << run.game.Errors();
        EXPECT_NE(run.game.Errors().find(r.error), std::string::npos) << run.game.Errors();
    }
}
} // namespace
