/*
 * Runs the program's entry point, frame loop and window procedure with the main services replaced
 * by recorders that append their names to one shared list. The start-up tests call WinMain and
 * compare that list with the expected order, with or without a step told to fail. The frame loop
 * tests add a fake clock and one counting task, then run single passes after chosen time steps.
 * The remaining tests send messages straight to WindowProc and look at the message queue or the
 * text entry line. The list, clock and counters are globals, so the fixtures reset them before
 * each test.
 */
#include "engine/graphics/quad_geometry.h"
#include "engine/task_list.h"
#include "net/text_entry_line.h"
#include "platform/sys/sys.h"
#include "platform/window/window.h"
#include "shell/config_store.h"
#include "shell/game.h"
#include "shell/game_services.h"
#include "shell/scene_switch.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {
std::vector<std::string> calls;
// Names the one step that is to fail. SetUp clears it, and then it matches no step, so each of
// them reports success.
std::string failing;

// The name is recorded before the result is chosen, so a failing step appears in the list as well.
int Step(const char* name) {
    calls.push_back(name);
    return failing == name ? 0 : 1;
}
void Note(const char* name) {
    calls.push_back(name);
}

// Starts from the default table, so any service not replaced below keeps its real function.
GameServiceTable RecordingServices() {
    GameServiceTable t = DefaultGameServices();
    t.CreateWindow = [](CAppWindow*, WindowProcFn) { return Step("window"); };
    t.InitGraphics = [](CAppWindow*) { return Step("graphics"); };
    t.InitSound = [] { return Step("sound"); };
    t.InitInput = [] { return Step("input"); };
    t.InitMoviePlayer = [] { return Step("movie"); };
    t.InitEffectSystem = [] { return Step("effects"); };
    t.InitGame = [](int, CAppWindow*) { return Step("game"); };
    t.UpdateSound = [] { Note("update sound"); };
    t.BeginFrame = [] { return Step("begin frame"); };
    t.EndFrame = [] { return Step("end frame"); };
    t.DrawConfirmOverlay = [] { Note("overlay"); };
    t.ApplyVolumes = [] { Note("apply volumes"); };
    t.SetAllSoundVolumes = [](int v) { calls.push_back("all volumes " + std::to_string(v)); };
    t.PauseAllSounds = [] { Note("pause"); };
    t.ResumeAllSounds = [] { Note("resume"); };
    t.ReleaseGameData = [] { Note("release game data"); };
    t.ReleaseEffectSystem = [] { Note("release effects"); };
    t.ShutdownGraphics = [] { Note("shutdown graphics"); };
    t.ShutdownSound = [] { Note("shutdown sound"); };
    t.ShutdownInput = [] { Note("shutdown input"); };
    t.ShutdownMoviePlayer = [] { Note("shutdown movie"); };
    return t;
}

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        failing.clear();
        GameServices = RecordingServices();
        // A quit message left in the queue by an earlier test would end the next loop at once, so
        // the queue is emptied first.
        WindowMessage m;
        while (WindowPeekMessage(&m)) {
        }
    }
    void TearDown() override {
        if (GetTaskListHead()) DestroyTasks();
        GameServices = DefaultGameServices();
    }
};

TEST_F(StartupTest, StartsInOrderAndShutsDownInTheFixedOrder) {
    // With the quit already queued, the loop ends before it runs a frame, which is why no "update
    // sound" or "begin frame" stands between start and shut-down in the list.
    WindowPostQuitMessage(0);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    // The shut-down is not the start order reversed: after the game data and effects come
    // graphics, sound, input and movie, in the order they were started.
    const std::vector<std::string> expected = {
        "window",          "graphics",          "sound",          "input",
        "movie",           "effects",           "game",           "release game data",
        "release effects", "shutdown graphics", "shutdown sound", "shutdown input",
        "shutdown movie"};
    EXPECT_EQ(calls, expected);
}

TEST_F(StartupTest, AFailingStepEndsWithMinusOneAndStartsNothingAfterIt) {
    const char* steps[] = {"window", "graphics", "sound", "input", "movie", "effects", "game"};
    // What each started step is stopped by, in the shut-down order.
    const std::vector<std::pair<std::string, std::string>> stops = {
        {"game", "release game data"}, {"effects", "release effects"}, {"graphics", "shutdown graphics"},
        {"sound", "shutdown sound"},   {"input", "shutdown input"},    {"movie", "shutdown movie"}};
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        SCOPED_TRACE(steps[i]);
        calls.clear();
        failing = steps[i];
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), -1);
        std::string err = ::testing::internal::GetCapturedStderr();
        // Only the game initialisation has a message of the entry's own.
        bool message = err.find("游戏启动失败") != std::string::npos && err.find("错误") != std::string::npos;
        EXPECT_EQ(message, failing == "game");
        // What had started is stopped again (the game data also after a failed initialisation).
        std::vector<std::string> expected(steps, steps + i + 1);
        for (const auto& [step, stop] : stops) {
            // Only the steps up to the failing one are searched, and a step not found gives i + 1,
            // which passes neither test below. If "input" fails, i is 3: graphics (1) and sound
            // (2) get their stops, while input (3) and movie (4, not found) do not.
            size_t at = std::find(steps, steps + i + 1, step) - steps;
            if (at < i || (at == i && step == "game")) expected.push_back(stop);
        }
        EXPECT_EQ(calls, expected);
        // A task list left by this run must not be carried into the next one.
        if (GetTaskListHead()) DestroyTasks();
    }
}

// Drives the loop pass by pass with a fake clock.
uint32_t fakeNow = 0;
uint32_t FakeClock() {
    return fakeNow;
}
int taskUpdates = 0, taskDraws = 0;

class FrameLoopTest : public StartupTest {
  protected:
    void SetUp() override {
        StartupTest::SetUp();
        // The fake clock has to be in place before InitFrameTimer, or the timer would start from
        // real time and the first elapsed time would be meaningless.
        SysSetClockSource(FakeClock);
        fakeNow = 5000;
        *GetConfig() = tag_KLDCONFIG{};
        AppWindow = CAppWindow();
        DrawAccumulator = 0;
        InitFrameTimer(0);
        CreateTaskList();
        taskUpdates = taskDraws = 0;
        AddTask(
            1, [](CTaskNode*) { ++taskUpdates; }, nullptr, [](CTaskNode*) { ++taskDraws; });
        // Whatever this first wait records is wiped by the next line, so the tests compare only
        // the calls of their own passes.
        WaitFrame(&AppWindow);
        calls.clear();
    }
    void TearDown() override {
        SysSetClockSource(nullptr);
        *GetConfig() = tag_KLDCONFIG{};
        StartupTest::TearDown();
    }
    // Each entry moves the clock by that many milliseconds and then runs one pass. A failed ASSERT
    // here leaves only this helper; the calling test carries on.
    void Passes(const std::vector<uint32_t>& advances) {
        for (uint32_t a : advances) {
            fakeNow += a;
            ASSERT_EQ(RunFramePass(), 1);
        }
    }
};

TEST_F(FrameLoopTest, UpdatesOnElapsedTimeAndDrawsThroughTheGate) {
    struct Row {
        uint32_t frameRate60;
        std::vector<uint32_t> advances;
        int updates, draws;
    };
    const Row rows[] = {
        {1, {0, 0, 5, 5, 5, 5}, 4, 1}, // no elapsed time: no update; 20 ms: one draw
        {1, {40}, 1, 1},               // a 40 ms hitch: one draw, not two
        {0, {17, 16}, 2, 0},           // 30 fps: 33 ms is not yet a frame
        {0, {17, 17}, 2, 1},
    };
    for (const Row& r : rows) {
        GetConfig()->FrameRate60 = r.frameRate60;
        // Time left over from the previous row would shift the draw gate. A frame at 30 fps takes
        // about 33.3 ms, so 17 + 16 = 33 falls just short and 17 + 17 = 34 draws once.
        DrawAccumulator = 0;
        taskUpdates = taskDraws = 0;
        Passes(r.advances);
        EXPECT_EQ(taskUpdates, r.updates);
        EXPECT_EQ(taskDraws, r.draws);
    }
}

TEST_F(FrameLoopTest, DrawnFrameRunsBeginDrawOverlayEndInOrder) {
    GetConfig()->FrameRate60 = 1;
    // 17 ms is just over one frame at 60 fps (about 16.7 ms), so a single pass both updates and
    // draws.
    Passes({17});
    EXPECT_EQ(calls, (std::vector<std::string>{"update sound", "begin frame", "overlay", "end frame"}));
}

TEST_F(FrameLoopTest, InactiveWindowStandsStillUnlessRunInactiveIsOn) {
    GetConfig()->FrameRate60 = 1;
    WindowProc(WMSG_ACTIVATE, 0, 0);
    Passes({20, 20, 20});
    EXPECT_EQ(taskUpdates, 0);
    EXPECT_EQ(taskDraws, 0);
    // On activation the next frame measures only the time since the last idle pass.
    WindowProc(WMSG_ACTIVATE, 1, 0);
    Passes({3});
    // The 60 ms spent inactive must not show up as one large step. The result is 3 and not 63
    // because the idle passes keep the timer current. 3 ms is also too short for a draw, so the
    // list has no "begin frame".
    EXPECT_EQ(GetFrameMs(), 3u);
    EXPECT_EQ(taskUpdates, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume", "update sound"}));

    calls.clear();
    GetConfig()->RunInactive = 1;
    WindowProc(WMSG_ACTIVATE, 0, 0);
    Passes({20});
    WindowProc(WMSG_ACTIVATE, 1, 0);
    EXPECT_EQ(taskUpdates, 2);
    // With RunInactive on, losing focus mutes the sound instead of pausing it, the frame still
    // updates and draws, and activation applies the volumes again.
    EXPECT_EQ(calls, (std::vector<std::string>{"all volumes -10000", "update sound", "begin frame", "overlay",
                                               "end frame", "apply volumes"}));
}

TEST_F(FrameLoopTest, QuitMessageEndsTheLoopAndOtherMessagesAreDispatched) {
    WindowPostMessage(WMSG_USER + 1, 0, 0);
    WindowPostQuitMessage(0);
    // Both messages are queued, yet the first pass returns 1: it takes only the user message and
    // leaves the quit for the second pass.
    EXPECT_EQ(RunFramePass(), 1);
    EXPECT_EQ(RunFramePass(), 0);
}

TEST(WindowProcTest, SwallowsAltKeyUpAndPostsQuitOnDestroy) {
    WindowMessage m;
    while (WindowPeekMessage(&m)) {
    }
    // Both keys return 0 and neither may post a message, which the empty queue below confirms.
    EXPECT_EQ(WindowProc(WMSG_SYSKEYUP, VKEY_MENU, 0), 0);
    EXPECT_EQ(WindowProc(WMSG_KEYDOWN, VKEY_RETURN, 0), 0);
    EXPECT_FALSE(WindowPeekMessage(&m));
    WindowProc(WMSG_DESTROY, 0, 0);
    ASSERT_TRUE(WindowPeekMessage(&m));
    EXPECT_EQ(m.message, uint32_t(WMSG_QUIT));
}
TEST(WindowProcTest, TypingAndEditingKeysReachTheEntryLineOnlyWhileItTakesThem) {
    // These tests have no fixture, so each one sets up the entry line itself and at the end
    // destroys it and resets the scene and chat setting.
    ASSERT_EQ(TextEntryLine.Init(TEXT_ENTRY_CAPACITY), 1);
    auto typeAll = [] {
        for (char c : std::string("abc"))
            WindowProc(WMSG_CHAR, uint8_t(c), 0);
        const uint32_t keys[] = {VKEY_LEFT, VKEY_BACK, VKEY_RIGHT, VKEY_LEFT, VKEY_DELETE, VKEY_F1};
        for (uint32_t k : keys)
            EXPECT_EQ(WindowProc(WMSG_KEYDOWN, k, 0), 0);
    };
    typeAll();
    // Chat is off in this first round, so the same typing and editing keys must leave the line
    // empty.
    EXPECT_STREQ(TextEntryLine.text, "");

    SetChatEntryEnabled(1);
    SceneMode = SCENE_NETWORK;
    typeAll(); // "abc", left, back: "ac" before c; right, left, delete: "a"
    EXPECT_STREQ(TextEntryLine.text, "a");
    SceneMode = SCENE_TITLE;
    SetChatEntryEnabled(0);
    TextEntryLine.Destroy();
}

TEST(WindowProcTest, AFinishedCompositionReachesTheEntryLineAsOneResult) {
    ASSERT_EQ(TextEntryLine.Init(TEXT_ENTRY_CAPACITY), 1);
    SetChatEntryEnabled(1);
    SceneMode = SCENE_NETWORK;
    WindowMessage m;
    while (WindowPeekMessage(&m)) {
    }
    // The unfinished composition holds the first character of the finished text. If it reached the
    // line too, that character would appear twice.
    WindowInjectTextEditing("\xE4\xB8\xAD", 0, 1);
    WindowInjectTextInput("\xE4\xB8\xAD\xE6\x96\x87"); // two characters
    WindowInjectTextInput("a");
    while (WindowPeekMessage(&m))
        WindowProc(m.message, m.wParam, m.lParam);
    // The six UTF-8 bytes arrive as four, two for each character. The literal is split before "a"
    // because a hex escape takes in every hex digit after it, and "a" is one.
    EXPECT_STREQ(TextEntryLine.text, "\xD6\xD0\xCE\xC4" "a");
    SceneMode = SCENE_TITLE;
    SetChatEntryEnabled(0);
    TextEntryLine.Destroy();
}
} // namespace
