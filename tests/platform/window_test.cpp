// The window's message queue as the start-up's waits see it.
#include "platform/window.h"

#include <gtest/gtest.h>

namespace {
void Drain() {
    WindowMessage m;
    while (WindowPeekMessage(&m)) {
    }
}

TEST(WindowQueueTest, QuitIsPendingWhileACloseOrTheQuitMessageWaits) {
    Drain();
    EXPECT_FALSE(WindowQuitPending());
    struct Row {
        uint32_t message;
        bool pending;
    };
    const Row rows[] = {{WMSG_KEYDOWN, false}, {WMSG_CHAR, false}, {WMSG_CLOSE, true}, {WMSG_QUIT, true}};
    for (const Row& r : rows) {
        WindowPostMessage(WMSG_ACTIVATE, 1, 0);
        WindowPostMessage(r.message, 0, 0);
        EXPECT_EQ(WindowQuitPending(), r.pending) << r.message;
        // Only while it waits: once taken, nothing is pending any more.
        Drain();
        EXPECT_FALSE(WindowQuitPending()) << r.message;
    }
}
} // namespace
