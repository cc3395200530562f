// The loading hand-shake with the real drawing threads on the offscreen device.
#include "shell/loading_screens.h"
#include "engine/input/input.h"
#include "platform/sys.h"
#include "shell/loading_lock.h"
#include "tests/support/graphics_fixture.h"

#include <gtest/gtest.h>

namespace {
class LoadingScreens : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        CreateLoadingLock();
        InputInjectEnable(true);
        InputInjectReset();
        ASSERT_EQ(InitInput(nullptr), 1);
        saved = LoadingTimes;
        LoadingTimes = {40, 2, 40};
    }
    void TearDown() override {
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
    LoadingScreenTimes saved{};
};
} // namespace

TEST_F(LoadingScreens, SplashWaitsForKeyThenAnswers) {
    SetLoaderState(LOADER_LOADING);
    ASSERT_EQ(StartLoadingThread(SplashThread), 1);
    for (int i = 0; i < 8; ++i)
        LockedStep();
    SetLoaderState(LOADER_DONE);
    // The splash shows its prompt and waits; a key held before does not count until its edge.
    SysSleep(200);
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_DONE));
    InputInjectKey(DIK_Z, true);
    EXPECT_TRUE(WaitFor(LOADER_ANSWERED, 10000));
    InputInjectKey(DIK_Z, false);
}

TEST_F(LoadingScreens, FastLoadStillShowsThePrompt) {
    SetLoaderState(LOADER_LOADING);
    SetLoaderState(LOADER_DONE);
    ASSERT_EQ(StartLoadingThread(SplashThread), 1);
    SysSleep(150);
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
