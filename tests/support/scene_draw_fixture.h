// The offscreen device with the title scene's textures as flat colours, for pixel checks of
// the title's pages and the shared scene draws.
#pragma once

#include "tests/support/graphics_fixture.h"

#include <cstdint>

class SceneDrawTest : public GraphicsTest {
  protected:
    // Texture slot colours (opaque): what a sprite of that slot shows where it is drawn.
    static constexpr uint32_t kMessage = 0xFF2040E0; // slot 0
    static constexpr uint32_t kTitle = 0xFFE02020;   // slot 1
    static constexpr uint32_t kSelect = 0xFF20A060;  // slot 2
    static constexpr uint32_t kDecor = 0xFFC0C020;   // slots 20 and 21
    static constexpr uint32_t kFrame = 0xFF8040C0;   // slot 6
    static constexpr uint32_t kConsole = 0xFF40C0C0; // slot 22
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The frame as drawn so far, and whether a pixel is near a colour (times a grey level
    // and an alpha over black).
    static bool Near(uint32_t pixel, uint32_t colour, int tolerance = 6);
    static uint32_t Scaled(uint32_t colour, uint32_t numerator, uint32_t denominator = 255);
    // A layout point (1024x768 units) at 640x480.
    static int At(float layout) { return int(layout * 0.625f); }
};
