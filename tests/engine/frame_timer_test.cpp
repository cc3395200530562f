/*
 * Drives the frame timer with a fake clock, so elapsed times are exact and no test depends on real
 * time. Each pass moves the clock and then calls WaitFrame, after which the measured time or the
 * draw gates are read.
 */
#include "engine/app_window.h"
#include "engine/frame_timer.h"
#include "platform/sys/sys.h"

#include <gtest/gtest.h>

namespace {
uint32_t fakeNow = 0;
uint32_t FakeClock() {
    return fakeNow;
}

class FrameTimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock must be set and installed before InitFrameTimer, which takes its starting time
        // from it; otherwise the first pass would measure from another clock.
        fakeNow = 1000;
        SysSetClockSource(FakeClock);
        AppWindow = CAppWindow();
        DrawAccumulator = 0;
        InitFrameTimer(0);
    }
    void TearDown() override { SysSetClockSource(nullptr); }
    void Pass(uint32_t ms) {
        fakeNow += ms;
        WaitFrame(&AppWindow);
    }
};

TEST_F(FrameTimerTest, PeriodZeroNeverWaitsAndMeasuresEachPass) {
    struct Row {
        uint32_t advance, ms;
        float seconds;
    };
    const Row rows[] = {{0, 0, 0.0f}, {0, 0, 0.0f}, {16, 16, 0.016f}, {500, 500, 0.5f}, {1, 1, 0.001f}};
    for (const Row& r : rows) {
        Pass(r.advance);
        EXPECT_EQ(GetFrameMs(), r.ms);
        EXPECT_FLOAT_EQ(GetFrameSeconds(), r.seconds);
    }
}

TEST_F(FrameTimerTest, ClockWrapStillGivesTheElapsedTime) {
    // Adding 0x20 wraps the clock to 0x10. Unsigned subtraction, 0x10 - 0xFFFFFFF0, still gives
    // 0x20.
    fakeNow = 0xFFFFFFF0u;
    InitFrameTimer(0);
    Pass(0x20);
    EXPECT_EQ(GetFrameMs(), 0x20u);
}

// The 500 ms row shows that the excess is dropped: if 483 ms were carried over, the two following
// frames of 0 ms would open the gate again.
TEST_F(FrameTimerTest, GatesOpenAtTheirThresholdAndDropTheExcess) {
    struct Row {
        bool sixty;
        uint32_t frames[4];
        uint32_t answers[4];
    };
    const Row rows[] = {
        {true, {10, 10, 10, 10}, {0, 1, 0, 1}}, // 20 >= 17 restarts at 0, not at 3
        {true, {17, 16, 1, 40}, {1, 0, 1, 1}},  // a 40 ms hitch gives one draw
        {true, {500, 0, 0, 17}, {1, 0, 0, 1}},  // a stall gives one draw
        {false, {17, 16, 1, 33}, {0, 0, 1, 0}}, // 34 ms gate
        {false, {34, 0, 40, 10}, {1, 0, 1, 0}},
    };
    for (const Row& r : rows) {
        // The accumulator is global and outlives a row, so leftover time from one row would shift
        // the answers of the next.
        DrawAccumulator = 0;
        for (int i = 0; i < 4; ++i) {
            Pass(r.frames[i]);
            uint32_t due = r.sixty ? AppWindow.IsFrameDue60() : AppWindow.IsFrameDue30();
            EXPECT_EQ(due, r.answers[i]) << "gate " << (r.sixty ? 60 : 30) << " frame " << i;
        }
    }
}
} // namespace
