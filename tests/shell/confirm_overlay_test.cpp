// The confirm overlay's state machine over scripted input and frame times.
#include "shell/confirm_overlay.h"
#include "engine/frame_timer.h"
#include "engine/input/input.h"
#include "platform/gfx/gfx.h"
#include "tests/support/scene_draw_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<uint16_t> Sounds;
void RecordSound(uint16_t id) {
    Sounds.push_back(id);
}

class Overlay : public ::testing::Test {
  protected:
    void SetUp() override {
        InputInjectEnable(true);
        InputInjectReset();
        InputInjectJoystickCount(0);
        ASSERT_EQ(InitInput(nullptr), 1);
        FrameMs = 16;
        Sounds.clear();
        kept = ConfirmOverlaySound;
        ConfirmOverlaySound = RecordSound;
    }
    void TearDown() override {
        ConfirmOverlaySound = kept;
        ShutdownInput();
        InputInjectReset();
        InputInjectEnable(false);
    }
    // One frame: the key's pressed edge (0 none), the poll, the overlay's update.
    int Frame(uint8_t key) {
        if (key) InputInjectKey(key, true);
        UpdateInput();
        int r = UpdateConfirmOverlay();
        if (key) {
            InputInjectKey(key, false);
            UpdateInput();
        }
        return r;
    }
    // Opens and runs the opening until the overlay waits for a choice.
    void OpenAndWait() {
        OpenConfirmOverlay();
        while (ConfirmOverlay.counter <= 450)
            ASSERT_EQ(Frame(0), 0);
    }
    // Runs the closing; the answer of the frame that closed it.
    int Close() {
        for (int i = 0; i < 100; ++i) {
            int r = Frame(0);
            if (!IsConfirmOverlayOpen()) return r;
            EXPECT_EQ(r, 0);
        }
        ADD_FAILURE() << "overlay never closed";
        return 1;
    }
    void (*kept)(uint16_t) = nullptr;
};
} // namespace

TEST_F(Overlay, ChoicesAnswerOnceWhenClosed) {
    // Keys: Z is button 0 (bit 0x10), X button 1 (bit 0x20).
    const struct {
        std::vector<uint8_t> keys;
        int answer;
        uint32_t cursor;
        std::vector<uint16_t> sounds;
    } rows[] = {
        {{DIK_Z}, -1, CONFIRM_YES, {11}},
        {{DIK_DOWN, DIK_Z}, 0, CONFIRM_NO, {10, 11}},
        {{DIK_DOWN, DIK_UP, DIK_Z}, -1, CONFIRM_YES, {10, 10, 11}},
        // Button 1 answers no with the cursor on yes.
        {{DIK_X}, 0, CONFIRM_NO, {11}},
        // Up at yes and down at no play nothing.
        {{DIK_UP, DIK_DOWN, DIK_DOWN, DIK_Z}, 0, CONFIRM_NO, {10, 11}},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(n++);
        Sounds.clear();
        OpenAndWait();
        for (uint8_t key : row.keys)
            EXPECT_EQ(Frame(key), 0);
        EXPECT_EQ(ConfirmOverlay.decided, 1u);
        EXPECT_EQ(ConfirmOverlay.counter, 450u);
        EXPECT_EQ(Close(), row.answer);
        EXPECT_EQ(ConfirmOverlay.cursor, row.cursor);
        EXPECT_EQ(Sounds, row.sounds);
        // Once closed the overlay answers nothing more.
        EXPECT_EQ(Frame(0), 0);
    }
}

TEST_F(Overlay, OpeningAndClosingFollowFrameTime) {
    OpenConfirmOverlay();
    EXPECT_EQ(IsConfirmOverlayOpen(), 1u);
    EXPECT_EQ(ConfirmOverlay.cursor, uint32_t(CONFIRM_YES));
    // A button during the opening is not taken.
    EXPECT_EQ(Frame(DIK_Z), 0);
    EXPECT_EQ(ConfirmOverlay.decided, 0u);
    EXPECT_TRUE(Sounds.empty());

    // 200 ms jumps from the opening straight to waiting on the next call.
    OpenConfirmOverlay();
    FrameMs = 200;
    EXPECT_EQ(Frame(0), 0);
    EXPECT_EQ(ConfirmOverlay.counter, 500u);
    EXPECT_EQ(Frame(DIK_Z), 0);
    EXPECT_EQ(ConfirmOverlay.decided, 1u);
    // From 450 one frame of 200 ms opens the closing, the next one closes.
    EXPECT_EQ(Frame(0), 0);
    EXPECT_EQ(IsConfirmOverlayOpen(), 1u);
    EXPECT_EQ(Frame(0), -1);
    EXPECT_EQ(IsConfirmOverlayOpen(), 0u);

    // Waiting lasts as long as no button comes.
    FrameMs = 16;
    OpenAndWait();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Frame(0), 0);
    EXPECT_EQ(IsConfirmOverlayOpen(), 1u);
    EXPECT_EQ(ConfirmOverlay.decided, 0u);
}

TEST_F(Overlay, HeldButtonCountsOnlyByItsEdge) {
    OpenConfirmOverlay();
    InputInjectKey(DIK_Z, true);
    while (ConfirmOverlay.counter <= 450) {
        UpdateInput();
        UpdateConfirmOverlay();
    }
    UpdateInput();
    EXPECT_EQ(UpdateConfirmOverlay(), 0);
    EXPECT_EQ(ConfirmOverlay.decided, 0u);
    InputInjectKey(DIK_Z, false);
}

using OverlayPixels = SceneDrawTest;

TEST_F(OverlayPixels, OpensAndClosesScaledAboutItsCentreBetweenFullSize) {
    // At full size the frame covers x 232..408 and y 197..283 around the centre (320, 240);
    // half way through the opening or the closing it is 1.5 times as wide and half as tall.
    struct Row {
        uint32_t counter, decided;
        bool wide, tall; // (200, 240) inside only while scaled; (320, 205) only at full size
    };
    const Row rows[] = {
        {375, 0, true, false}, {451, 0, false, true}, {525, 1, true, false}, {600, 1, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.counter);
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        OpenConfirmOverlay();
        ConfirmOverlay.counter = r.counter;
        ConfirmOverlay.decided = r.decided;
        DrawConfirmOverlay();
        std::vector<uint32_t> f = ReadFrame();
        EXPECT_EQ(Near(PixelAt(f, 200, 240), kConsole), r.wide) << std::hex << PixelAt(f, 200, 240);
        EXPECT_EQ(Near(PixelAt(f, 320, 205), kConsole), r.tall) << std::hex << PixelAt(f, 320, 205);
        EXPECT_EQ(Near(PixelAt(f, 320, 240), kConsole), r.counter < 600) << "the middle row";
        EXPECT_TRUE(Near(PixelAt(f, 20, 20), 0xFF000000));
    }
    CloseConfirmOverlay();
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawConfirmOverlay();
    EXPECT_TRUE(Near(PixelAt(ReadFrame(), 300, 240), 0xFF000000)) << "a closed overlay draws nothing";
}
