// A real device on the offscreen window for graphics tests, with read-back helpers.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

// Creates the application window and the device once per test suite (640 x 480).
class GraphicsTest : public ::testing::Test {
  public:
    // Messages the window procedure saw.
    static std::vector<uint32_t> messages;

  protected:
    static constexpr uint32_t kWidth = 640, kHeight = 480;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Each test starts from a cleared frame in the state the device has after creation.
    void SetUp() override;
    void TearDown() override;

    // 3D mode, a 60-degree projection (near 0.1, far 100) and camera 0 at (0, 0, eyeZ) looking at
    // the origin, y up.
    static void LookAtOriginFrom(float eyeZ);
    static std::vector<uint32_t> ReadFrame();
    static uint32_t PixelAt(const std::vector<uint32_t>& frame, int x, int y) {
        return frame[size_t(y) * kWidth + size_t(x)];
    }
    static int Red(uint32_t argb) { return int(argb >> 16 & 0xFF); }
    static int Green(uint32_t argb) { return int(argb >> 8 & 0xFF); }
    static int Blue(uint32_t argb) { return int(argb & 0xFF); }
};
