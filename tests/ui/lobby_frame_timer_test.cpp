/*
 * Checks the lobby's frame pacing against a fake clock, and the system object that the timer
 * refers to. Starting the timer sets the interval and seeds the random generator from the clock;
 * each wait then holds until the interval has passed and records the elapsed time. The timer and
 * the clock source are global, so each test starts the timer anew and puts the real clock back.
 */
#include "ui/lobby_frame_timer.h"

#include "platform/sys/sys.h"
#include "ui/lobby_system.h"

#include <gtest/gtest.h>

namespace {
// A clock that moves 1 ms each time it is read, from a start the test sets.
uint32_t fakeNow;
uint32_t Tick() {
    return fakeNow++;
}

// The destructor restores the normal clock even when a failed assertion leaves the test early.
struct FakeClock {
    explicit FakeClock(uint32_t start) {
        fakeNow = start;
        SysSetClockSource(Tick);
    }
    ~FakeClock() { SysSetClockSource(nullptr); }
};

TEST(LobbyFrameTimer, WaitsOutTheIntervalAndMeasuresTheFrame) {
    // At 60 frames the interval is 1000 / 60 = 16 ms: a gap of 5 waits until 16, a gap of 40 does
    // not wait. The last row starts 16 ms before the counter wraps, where unsigned subtraction
    // still gives the right difference.
    struct Row {
        const char* name;
        uint32_t start, fps, gap;
        uint32_t elapsed;
    } rows[] = {
        {"sixty: 5 ms apart waits to 16", 1000, 60, 5, 16},
        {"sixty: later than the interval does not wait", 1000, 60, 40, 40},
        {"zero frames per second never waits", 1000, 0, 1, 1},
        {"the clock wraps", 0xFFFFFFF0u, 60, 5, 16},
    };
    for (const Row& row : rows) {
        FakeClock clock(row.start);
        CSystem system(nullptr, nullptr, 1024, 768, kLobbyWindowStyle, "QZV");
        StartFrameTimer(&system, row.fps);
        EXPECT_EQ(LobbyFrameTimer.interval, row.fps ? 1000 / row.fps : 0) << row.name;
        EXPECT_EQ(LobbyFrameTimer.context, &system);
        // Placed relative to the last frame, so the next reading is exactly gap later. Each
        // further reading adds 1 ms, which lets a waiting loop finish.
        fakeNow = LobbyFrameTimer.lastFrameTime + row.gap;
        uint32_t now = WaitForNextFrame();
        EXPECT_EQ(LobbyFrameTimer.elapsed, row.elapsed) << row.name;
        EXPECT_EQ(now, LobbyFrameTimer.lastFrameTime) << row.name;
        EXPECT_FLOAT_EQ(LobbyFrameTimer.frameSeconds, float(row.elapsed) * 0.001f) << row.name;
    }
}

TEST(LobbyFrameTimer, StartingReseedsTheLibraryGenerator) {
    // The seed is the clock's second reading.
    SysSrand(5001);
    // A braced list is evaluated left to right, so the two numbers keep their order.
    const int expected[2] = {SysRand(), SysRand()};
    // Moves the generator elsewhere, so the test fails if the timer does not seed it.
    SysSrand(1);
    FakeClock clock(5000);
    StartFrameTimer(nullptr, 60);
    EXPECT_EQ(SysRand(), expected[0]);
    EXPECT_EQ(SysRand(), expected[1]);
}

TEST(LobbySystem, KeepsACopyOfTheTitle) {
    char title[] = "QZV";
    CSystem system(nullptr, nullptr, 800, 600, kLobbyWindowStyle, title);
    title[0] = 'x';
    EXPECT_STREQ(system.title, "QZV");
    EXPECT_STREQ(system.GetClassName(), "CSystem");
    EXPECT_EQ(system.clientHeight, 600u);
    EXPECT_EQ(system.windowStyle, 0x10CA0000u);
    // One comparison covers three bytes: their bitwise OR is zero only if each of them is.
    EXPECT_EQ(system.buffer[0] | system.buffer[259] | system.block[311], 0);
}
} // namespace
