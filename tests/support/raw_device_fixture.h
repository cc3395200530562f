// A window and the platform device, made once per test suite, for tests below the engine.
#pragma once

#include "platform/gfx/gfx.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

constexpr uint32_t RAW_DEVICE_WIDTH = 64, RAW_DEVICE_HEIGHT = 48;

class RawDeviceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        WindowDesc desc{"device", int(RAW_DEVICE_WIDTH), int(RAW_DEVICE_HEIGHT), 101, nullptr};
        ASSERT_EQ(WindowCreate(&desc), 1);
        ASSERT_EQ(GfxCreateDevice(RAW_DEVICE_WIDTH, RAW_DEVICE_HEIGHT), 1) << GfxGetLastError();
    }
    static void TearDownTestSuite() {
        GfxDestroyDevice();
        WindowDestroy();
    }
};
