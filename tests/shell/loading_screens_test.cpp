// The loading hand-shake with the real drawing threads on the offscreen device.
#include "shell/loading_screens.h"
#include "engine/graphics/device.h"
#include "engine/graphics/resource_tables.h"
#include "engine/graphics/text_texture.h"
#include "engine/input/input.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"
#include "platform/window/window.h"
#include "shell/config_store.h"
#include "shell/loading_lock.h"
#include "shell/state_report.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/xfile_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

namespace {
// The four areas of the slot-0 picture, each in its own colour; the rest is clear.
constexpr uint32_t kPicture = 0xFFC00000, kLabel = 0xFF0000C0, kDot = 0xFFC0C000, kPrompt = 0xFF00C0C0;

std::vector<uint32_t> AtlasTexels() {
    std::vector<uint32_t> texels(1024 * 1024, 0);
    auto fill = [&](int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                texels[size_t(y) * 1024 + size_t(x)] = colour;
    };
    fill(2, 0, 1020, 768, kPicture);
    fill(0, 769, 264, 833, kLabel);
    fill(264, 769, 280, 833, kDot);
    fill(0, 833, 384, 889, kPrompt);
    return texels;
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 8) return false;
    return true;
}

// What one frame of a drawing thread showed at 640 x 480 (scale 0.625): points inside the
// label, each dot, the part of the key prompt beside the label, the open picture, and the
// ink of the version text.
struct FrameSample {
    uint32_t label, dots[3], prompt, picture;
    int whiteInk, blackInk; // light and dark pixels where the version text goes
    bool afterRelease;      // drawn after the test let go of a key held from the start

    int DotCount() const {
        int n = 0;
        for (uint32_t d : dots)
            n += Near(d, kDot);
        return n;
    }
    // The prompt's strength: its green over the picture, which has none.
    int PromptLevel() const { return int(prompt >> 8 & 0xFF); }
    bool ShowsLabel() const { return Near(label, kLabel); }
};

// One hold of the loading lock from free to free, with the device's draw count at both ends.
struct LockHold {
    bool mainThread;
    uint32_t drawsAtEnter, drawsAtLeave;
};

class LoadingScreens : public GraphicsTest {
  protected:
    static void SetUpTestSuite() {
        GraphicsTest::SetUpTestSuite();
        atlasPath = WriteTempFile("loading_atlas.dds", WriteDdsMasked(1024, 1024, AtlasTexels(), 32, 0xFF0000,
                                                                      0xFF00, 0xFF, 0xFF000000));
        smallTexturePath =
            WriteTempFile("loading_step.png", WritePng32(4, 4, std::vector<uint32_t>(16, kDot)));
    }
    void SetUp() override {
        GraphicsTest::SetUp();
        // The drawing threads begin their own scenes.
        GfxEndScene();
        CreateLoadingLock();
        InputInjectEnable(true);
        InputInjectReset();
        ASSERT_EQ(InitInput(nullptr), 1);
        saved = LoadingTimes;
        LoadingTimes = {40, 2, 40};
        savedResolution = GetConfig()->Resolution;
        GetConfig()->Resolution = 0;
        ASSERT_TRUE(LoadTextureFile(atlasPath.c_str(), 0));
        holds.clear();
        frames.clear();
        sampleFrames = false;
        drawnFrames = 0;
        pumps = 0;
        keyReleased = false;
        SetLoadingLockObserver(Observe);
        // The splash reports its phases and the keys its polls see, as the game's does.
        reportPath = report.File("state-report.txt");
        setenv("QZV_STATE_REPORT", reportPath.c_str(), 1);
        ASSERT_EQ(StartStateReport(), 1);
    }
    void TearDown() override {
        StopStateReport();
        unsetenv("QZV_STATE_REPORT");
        SetLoadingLockObserver(nullptr);
        SysSetMainThreadPump(WindowPumpEvents);
        FreeTexture(0);
        FreeTexture(kStepTexture);
        GetConfig()->Resolution = savedResolution;
        LoadingTimes = saved;
        ShutdownInput();
        InputInjectReset();
        InputInjectEnable(false);
        GraphicsTest::TearDown();
    }
    // Polls the loader word until it reads the value; false after the time (ms).
    static bool WaitFor(uint32_t value, uint32_t ms) {
        uint32_t start = SysGetMilliseconds();
        while (GetLoaderState() != value) {
            if (SysGetMilliseconds() - start > ms) return false;
            SysSleep(1);
        }
        return true;
    }
    // A load step that uses the device under the lock.
    static void LockedStep() {
        EnterLoadingLock();
        EXPECT_EQ(ReadFrame().size(), size_t(kWidth) * kHeight);
        SysSleep(10);
        LeaveLoadingLock();
    }
    // A load step as the loaders make it: a texture upload under the lock, the loader word
    // read and written inside it.
    static void TextureStep() {
        EnterLoadingLock();
        EXPECT_TRUE(LoadTextureFile(smallTexturePath.c_str(), kStepTexture));
        SetLoaderState(GetLoaderState());
        SysSleep(1);
        LeaveLoadingLock();
    }
    // Texture steps until the drawing thread has drawn the frames; false after 10 s.
    static bool LoadUntilFrames(int count) {
        uint32_t start = SysGetMilliseconds();
        while (drawnFrames < count) {
            if (SysGetMilliseconds() - start > 10000) return false;
            TextureStep();
            SysSleep(1);
        }
        return true;
    }
    // The report's lines so far.
    static std::vector<std::string> ReportLines() {
        std::vector<std::string> lines;
        std::ifstream in(reportPath);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The index of the first report line from `from` on that `wanted` accepts; -1 when none came
    // within 30 s.
    template <typename Wanted> static int WaitReport(size_t from, Wanted wanted) {
        for (uint32_t start = SysGetMilliseconds(); SysGetMilliseconds() - start < 30000; SysSleep(1)) {
            const std::vector<std::string> lines = ReportLines();
            for (size_t i = from; i < lines.size(); ++i)
                if (wanted(lines[i])) return int(i);
        }
        return -1;
    }
    static int WaitForPrompt(size_t from = 0) {
        return WaitReport(from, [](const std::string& l) { return l == "input scene=splash phase=prompt"; });
    }
    // Until a poll after line `from` has seen the key down (or up): that line's index, or -1.
    static int WaitForKey(size_t from, uint8_t key, bool down) {
        char code[8];
        snprintf(code, sizeof code, " %02x", key);
        return WaitReport(from, [&](const std::string& l) {
            return l.rfind("keys", 0) == 0 &&
                   ((l + " ").find(std::string(code) + " ") != std::string::npos) == down;
        });
    }
    // Player 0 presses a key once the splash (started after report line `from`) takes keys:
    // down until the splash's poll has seen it, then up.
    static void PressWhenPrompt(size_t from = 0) {
        const int prompt = WaitForPrompt(from);
        ASSERT_GE(prompt, 0) << "the splash never took keys";
        InputInjectKey(DIK_Z, true);
        EXPECT_GE(WaitForKey(size_t(prompt), DIK_Z, true), 0) << "the splash never saw the key";
        InputInjectKey(DIK_Z, false);
    }
    // The main thread's waits count their event pumps.
    static void CountPumps() {
        SysSetMainThreadPump([] {
            ++pumps;
            WindowPumpEvents();
        });
    }

    // Runs under the lock on the thread that takes or gives it up.
    static void Observe(int entered) {
        uint32_t draws = GfxGetDrawCallCount();
        if (entered) {
            holds.push_back({SysIsMainThread(), draws, draws});
            return;
        }
        LockHold& hold = holds.back();
        hold.drawsAtLeave = draws;
        if (hold.mainThread || draws == hold.drawsAtEnter) return;
        ++drawnFrames;
        if (sampleFrames) frames.push_back(Sample(ReadFrame()));
    }
    static FrameSample Sample(const std::vector<uint32_t>& f) {
        FrameSample s{PixelAt(f, 90, 455),
                      {PixelAt(f, 177, 477), PixelAt(f, 185, 477), PixelAt(f, 195, 477)},
                      PixelAt(f, 220, 450),
                      PixelAt(f, 320, 240),
                      0,
                      0,
                      keyReleased};
        for (int y = 95; y < 130; ++y)
            for (int x = 220; x < 310; ++x) {
                uint32_t p = PixelAt(f, x, y);
                // The picture has neither green nor blue, nor a dark red.
                s.whiteInk += Green(p) > 100 && Blue(p) > 100;
                s.blackInk += Red(p) < 40 && Green(p) < 40 && Blue(p) < 40;
            }
        return s;
    }
    // Draws by anyone happen only inside the lock, and never while the main thread holds it.
    // Returns how often the lock went between the main thread (loads and polls) and a drawn
    // frame.
    static int ExpectDrawsOnlyInDrawingHolds() {
        int switches = 0;
        enum { NONE, LOAD, DRAW } last = NONE;
        for (size_t i = 0; i < holds.size(); ++i) {
            const LockHold& h = holds[i];
            if (i > 0) {
                EXPECT_EQ(h.drawsAtEnter, holds[i - 1].drawsAtLeave) << "a draw outside the lock, " << i;
            }
            if (h.mainThread) {
                EXPECT_EQ(h.drawsAtLeave, h.drawsAtEnter) << "a draw inside a locked load, " << i;
            }
            auto kind = h.mainThread ? LOAD : h.drawsAtLeave != h.drawsAtEnter ? DRAW : NONE;
            if (kind == NONE) continue;
            switches += last != NONE && kind != last;
            last = kind;
            if (::testing::Test::HasFailure()) break;
        }
        return switches;
    }

    static constexpr uint16_t kStepTexture = 5;
    static inline std::string atlasPath, smallTexturePath;
    // Written under the loading lock only; read once the drawing thread has answered.
    static inline std::vector<LockHold> holds;
    static inline std::vector<FrameSample> frames;
    static inline bool sampleFrames = false;
    static inline std::atomic<int> drawnFrames{0}, pumps{0};
    static inline std::atomic<bool> keyReleased{false};
    static inline std::string reportPath;
    TempFolder report;
    LoadingScreenTimes saved{};
    uint32_t savedResolution = 0;
};
} // namespace

TEST_F(LoadingScreens, SplashWaitsForKeyThenAnswers) {
    SetLoaderState(LOADER_LOADING);
    ASSERT_EQ(StartLoadingThread(SplashThread), 1);
    for (int i = 0; i < 8; ++i)
        LockedStep();
    SetLoaderState(LOADER_DONE);
    // The splash shows its prompt and waits for a key.
    ASSERT_GE(WaitForPrompt(), 0) << "the splash never took keys";
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_DONE));
    InputInjectKey(DIK_Z, true);
    EXPECT_TRUE(WaitFor(LOADER_ANSWERED, 10000));
    InputInjectKey(DIK_Z, false);
}

TEST_F(LoadingScreens, FastLoadStillShowsThePrompt) {
    SetLoaderState(LOADER_LOADING);
    SetLoaderState(LOADER_DONE);
    ASSERT_EQ(StartLoadingThread(SplashThread), 1);
    ASSERT_GE(WaitForPrompt(), 0) << "the splash never took keys";
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_DONE));
    InputInjectKey(DIK_X, true);
    EXPECT_TRUE(WaitFor(LOADER_ANSWERED, 10000));
    InputInjectKey(DIK_X, false);
}

TEST_F(LoadingScreens, BattleScreenEndsAfterLoaderAndOnFailure) {
    SetLoaderState(LOADER_LOADING);
    ASSERT_EQ(StartLoadingThread(LoadingScreenThread), 1);
    for (int i = 0; i < 5; ++i)
        LockedStep();
    WaitLoadingScreen();
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_ANSWERED));

    // A failed first step with the lock held twice: the end still lets the thread finish.
    SetLoaderState(LOADER_LOADING);
    ASSERT_EQ(StartLoadingThread(LoadingScreenThread), 1);
    EnterLoadingLock();
    EnterLoadingLock();
    SetLoaderState(LOADER_LOADING);
    EXPECT_EQ(EndLoadingScreen(), uint32_t(LOADER_ANSWERED));
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_ANSWERED));
}

// Start-up as the game runs it: the splash draws while the loader loads under the lock, the
// loader says it is done and waits pumping events, a key held from before is not taken, a
// new press fades the splash out and it answers.
TEST_F(LoadingScreens, SplashHandshakeFramesAndKey) {
    ASSERT_EQ(InitTextTexture(1024, 1024, "SIMHEI", 22), 1);
    sampleFrames = true;
    InputInjectKey(DIK_Z, true);
    SetLoaderState(LOADER_LOADING);
    ASSERT_EQ(StartLoadingThread(SplashThread), 1);
    ASSERT_TRUE(LoadUntilFrames(5));
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_LOADING));

    // Once the splash takes keys, the key held from the start is let go; once the splash has
    // seen it go, a new press.
    std::thread player([] {
        const int prompt = WaitForPrompt();
        ASSERT_GE(prompt, 0) << "the splash never took keys";
        keyReleased = true;
        InputInjectKey(DIK_Z, false);
        const int up = WaitForKey(size_t(prompt), DIK_Z, false);
        ASSERT_GE(up, 0) << "the splash never saw the held key go";
        PressWhenPrompt();
    });
    CountPumps();
    WaitLoadingScreen();
    player.join();
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_ANSWERED));
    EXPECT_GT(pumps, 10);
    FreeTextTexture();

    ASSERT_GE(frames.size(), 56u);
    // While loading: the label with its dots growing one a frame from the second frame.
    const int dots[] = {0, 1, 2, 3, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(frames[size_t(i)].ShowsLabel());
        EXPECT_EQ(frames[size_t(i)].DotCount(), dots[i]);
        EXPECT_EQ(frames[size_t(i)].PromptLevel(), 0);
    }
    size_t firstPrompt = 0;
    while (firstPrompt < frames.size() && frames[firstPrompt].PromptLevel() == 0)
        ++firstPrompt;
    ASSERT_LT(firstPrompt, frames.size());
    // From the prompt on: no label, no dots; the prompt blinks, then fades for the last 50
    // frames and is gone in the last.
    for (size_t i = firstPrompt; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(frames[i].ShowsLabel());
        EXPECT_EQ(frames[i].DotCount(), 0);
    }
    EXPECT_GT(frames[firstPrompt].PromptLevel(), 0xB0);
    // The key seen in the 51st frame from the end is a new press, not the one held throughout.
    EXPECT_TRUE(frames[frames.size() - 51].afterRelease);
    for (size_t i = frames.size() - 50; i < frames.size(); ++i)
        EXPECT_LE(frames[i].PromptLevel(), frames[i - 1].PromptLevel()) << i;
    EXPECT_TRUE(Near(frames.back().prompt, kPicture));
    // Every frame: the picture over the window and the version text, white with a black outline.
    for (const FrameSample& f : frames) {
        EXPECT_TRUE(Near(f.picture, kPicture));
        EXPECT_GT(f.whiteInk, 20);
        EXPECT_GT(f.blackInk, 20);
    }
    EXPECT_GT(ExpectDrawsOnlyInDrawingHolds(), 8);
}

// A start-up whose first locked load fails while the loader holds the lock twice: the splash
// draws its first frame with the label, turns to the prompt at once, and the end returns once
// a key has faded it out; the lock is free again afterwards.
TEST_F(LoadingScreens, EndLoadingScreenStopsTheSplashFromARecursiveHold) {
    sampleFrames = true;
    // Time enough for the end to set the loader word before the first frame.
    LoadingTimes.splashLoadingMs = 300;
    SetLoaderState(LOADER_LOADING);
    EnterLoadingLock();
    ASSERT_EQ(StartLoadingThread(SplashThread), 1);
    EnterLoadingLock();
    std::thread player([] { PressWhenPrompt(); });
    CountPumps();
    EXPECT_EQ(EndLoadingScreen(), uint32_t(LOADER_ANSWERED));
    player.join();
    EXPECT_GT(pumps, 10);
    // The loader's own leave after the end changes nothing.
    LeaveLoadingLock();
    std::thread other([] { TextureStep(); });
    other.join();

    ASSERT_GE(frames.size(), 52u);
    EXPECT_TRUE(frames[0].ShowsLabel());
    EXPECT_EQ(frames[0].PromptLevel(), 0);
    EXPECT_GT(frames[1].PromptLevel(), 0xB0);
    EXPECT_FALSE(frames[1].ShowsLabel());
    EXPECT_TRUE(Near(frames.back().prompt, kPicture));
    EXPECT_GT(ExpectDrawsOnlyInDrawingHolds(), 0);
}

// The battle loading screen: a frame now and after each wait, with the label and the dots,
// no prompt and no version text, until the loader is done. The loader used the device just
// before starting it, as a battle loader shows its picture first.
TEST_F(LoadingScreens, BattleScreenFramesShowLabelAndDots) {
    sampleFrames = true;
    SetLoaderState(LOADER_LOADING);
    ReadFrame();
    ASSERT_EQ(StartLoadingThread(LoadingScreenThread), 1);
    // The first frame comes without the loader touching the lock.
    for (uint32_t start = SysGetMilliseconds(); drawnFrames == 0 && SysGetMilliseconds() - start < 2000;)
        SysSleep(1);
    ASSERT_TRUE(LoadUntilFrames(6));
    WaitLoadingScreen();
    ASSERT_GE(frames.size(), 6u);
    const int dots[] = {0, 0, 1, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(frames[size_t(i)].picture, kPicture));
        EXPECT_TRUE(frames[size_t(i)].ShowsLabel());
        EXPECT_EQ(frames[size_t(i)].DotCount(), dots[i]);
        EXPECT_EQ(frames[size_t(i)].PromptLevel(), 0);
        EXPECT_EQ(frames[size_t(i)].whiteInk, 0);
    }
    EXPECT_GT(ExpectDrawsOnlyInDrawingHolds(), 8);
}

// A battle load failing at its first locked step: one frame, and the end comes without
// waiting out the screen's pause.
TEST_F(LoadingScreens, BattleLoadFailingAtOnceGetsOneFrame) {
    LoadingTimes.battleLoadingMs = 400;
    SetLoaderState(LOADER_LOADING);
    EnterLoadingLock();
    ASSERT_EQ(StartLoadingThread(LoadingScreenThread), 1);
    uint32_t start = SysGetMilliseconds();
    EXPECT_EQ(EndLoadingScreen(), uint32_t(LOADER_ANSWERED));
    // The screen may slip in its frame before the loader word reads 0, and then waits once.
    EXPECT_GE(drawnFrames, 1);
    EXPECT_LE(drawnFrames, 2);
    if (drawnFrames == 1) {
        EXPECT_LT(SysGetMilliseconds() - start, LoadingTimes.battleLoadingMs);
    }
}

// Many loads against both drawing threads: no draw ever falls inside a locked load or outside
// the lock.
TEST_F(LoadingScreens, DrawsNeverOverlapLockedLoads) {
    LoadingTimes = {1, 1, 1};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        bool splash = round % 2 == 0;
        SetLoaderState(LOADER_LOADING);
        const size_t from = ReportLines().size();
        ASSERT_EQ(StartLoadingThread(splash ? SplashThread : LoadingScreenThread), 1);
        for (int i = 0; i < 25; ++i) {
            TextureStep();
            SysSleep(1);
        }
        std::thread player;
        if (splash) player = std::thread([from] { PressWhenPrompt(from); });
        WaitLoadingScreen();
        if (player.joinable()) player.join();
    }
    EXPECT_GT(ExpectDrawsOnlyInDrawingHolds(), 100);
}

// A device lost under either drawing thread is reset inside that thread's hold, the window
// hears of the restored device, and the frames after show the picture again.
TEST_F(LoadingScreens, DeviceLostUnderADrawingThreadIsResetInsideTheLock) {
    struct Row {
        const char* name;
        void (*thread)();
    };
    const Row rows[] = {{"splash", SplashThread}, {"battle screen", LoadingScreenThread}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        holds.clear();
        frames.clear();
        drawnFrames = 0;
        messages.clear();
        sampleFrames = true;
        GfxSimulateDeviceLoss(1, 0);
        SetLoaderState(LOADER_LOADING);
        const size_t from = ReportLines().size();
        ASSERT_EQ(StartLoadingThread(r.thread), 1);
        ASSERT_TRUE(LoadUntilFrames(4));
        std::thread player;
        if (r.thread == SplashThread) player = std::thread([from] { PressWhenPrompt(from); });
        WaitLoadingScreen();
        if (player.joinable()) player.join();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), uint32_t(WMSG_USER + 12)), 1);
        ASSERT_GE(frames.size(), 4u);
        EXPECT_TRUE(Near(frames[3].picture, kPicture));
        EXPECT_TRUE(frames[3].ShowsLabel());
        EXPECT_TRUE(Near(frames.back().picture, kPicture));
        EXPECT_GT(ExpectDrawsOnlyInDrawingHolds(), 0);
    }
}

using LoadingPictureFrame = GraphicsTest;

TEST_F(LoadingPictureFrame, DrawsAFrameWithoutPacks) {
    EXPECT_EQ(ShowLoadingPicture(), 1);
}
