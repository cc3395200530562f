/*
 * Keeps one window and one graphics device for a whole test suite and brings the device back to
 * its creation state before each test. SetUp resets the device and opens a frame, the test draws
 * into it, and TearDown closes it. The window procedure appends to the static messages list, which
 * the tests of a suite share.
 */
#include "tests/support/graphics_fixture.h"
#include "engine/app_window.h"
#include "engine/graphics/app_window_create.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "platform/gfx/gfx.h"

std::vector<uint32_t> GraphicsTest::messages;

namespace {
intptr_t RecordMessage(uint32_t message, uintptr_t, intptr_t) {
    GraphicsTest::messages.push_back(message);
    return 0;
}
} // namespace

void GraphicsTest::SetUpTestSuite() {
    AppWindow.windowed = 1;
    ASSERT_EQ(CreateAppWindow(&AppWindow, nullptr, "QZV", kWidth, kHeight, 101, RecordMessage), 1);
    ASSERT_EQ(InitGraphics(&AppWindow, 0, 0, 0), 1);
}

void GraphicsTest::TearDownTestSuite() {
    ShutdownGraphics();
    WindowDestroy();
}

void GraphicsTest::SetUp() {
    // A reset brings every state back to what creation leaves.
    GfxSimulateDeviceLoss(0, 0);
    ASSERT_EQ(ResetDevice(), 1);
    // Emptied after the reset, so a test does not see messages left by an earlier test or by the
    // reset.
    messages.clear();
    ASSERT_EQ(BeginFrame(), 1);
}

void GraphicsTest::TearDown() {
    GfxEndScene();
}

void GraphicsTest::LookAtOriginFrom(float eyeZ) {
    Set3DMode();
    SetProjection(60, -1.0f, 0.1f, 100.0f, 0);
    CkldVector3 eye = CkldVector3::Make(0, 0, eyeZ), at, up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
}

std::vector<uint32_t> GraphicsTest::ReadFrame() {
    std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
    EXPECT_EQ(GfxReadBackBuffer(frame.data(), kWidth, kHeight), 1);
    return frame;
}
