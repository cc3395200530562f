/*
 * Plays scripted frame times through the fade-in and fade-out steps and compares value, timer and
 * result after each call. Value and timer belong to the caller and carry over from call to call,
 * so the order of calls in a row matters. The frame time comes from the global FrameMs, which is
 * saved first and put back at the end.
 */
#include "engine/helpers/fade_step.h"

#include "engine/frame_timer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct Call {
    uint32_t frameMs;
    uint8_t value; // after the call
    uint32_t timer;
    bool done;
};

struct Sequence {
    const char* name;
    bool fadeIn;
    uint8_t start, step;
    std::vector<Call> calls;
};

TEST(FadeStepTest, SequencesTable) {
    // A step is taken once the timer passes 16 ms, and the timer then restarts at 0: 16 waits, 16
    // + 1 = 17 steps. The result is true only in a call that steps, so a value already at 255 is
    // not done after a 0 ms frame.
    const Sequence rows[] = {
        {"in reaches 255", true, 250, 5, {{17, 255, 0, true}}},
        {"in clamps at 255", true, 252, 5, {{20, 255, 0, true}}},
        {"in below 255", true, 200, 5, {{17, 205, 0, false}}},
        {"in with 16 ms frames moves every second call",
         true,
         240,
         5,
         {{16, 240, 16, false}, {16, 245, 0, false}, {16, 245, 16, false}, {16, 250, 0, false}}},
        {"in drops the excess, one step per call", true, 0, 10, {{100, 10, 0, false}, {5, 10, 5, false}}},
        {"in from 255 stays and reports done", true, 255, 1, {{0, 255, 0, false}, {17, 255, 0, true}}},
        {"out from 15 by 20", false, 15, 20, {{17, 0, 0, true}}},
        {"out exactly to 0", false, 20, 20, {{17, 0, 0, true}}},
        {"out above 0", false, 100, 20, {{16, 100, 16, false}, {1, 80, 0, false}}},
        {"zero step never finishes", false, 100, 0, {{17, 100, 0, false}}},
    };
    const uint32_t savedMs = FrameMs;
    for (const Sequence& s : rows) {
        SCOPED_TRACE(s.name);
        uint8_t value = s.start;
        uint32_t timer = 0;
        int i = 0;
        for (const Call& c : s.calls) {
            SCOPED_TRACE(i++);
            FrameMs = c.frameMs;
            bool done = s.fadeIn ? FadeInStep(&value, &timer, s.step) : FadeOutStep(&value, &timer, s.step);
            EXPECT_EQ(done, c.done);
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(timer, c.timer);
        }
    }
    // A 17 ms frame is long enough for a step, so the false results come from the null pointers.
    FrameMs = 17;
    uint8_t v = 0;
    uint32_t t = 0;
    EXPECT_FALSE(FadeInStep(nullptr, &t, 5));
    EXPECT_FALSE(FadeOutStep(&v, nullptr, 5));
    FrameMs = savedMs;
}
} // namespace
