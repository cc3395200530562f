// A battle view on the offscreen device: the battle fixture with the pictures the fighters and
// the HUD draw from (console atlases, shadow, traces, beam, the stage wall model), the game's
// shader state, a camera placed at will and small readers of the frame.
#pragma once

#include "engine/math/vector.h"
#include "tests/support/battle_fixture.h"

#include <cstdint>
#include <functional>
#include <vector>

class BattleView : public BattleFixture {
  protected:
    static void SetUpTestSuite();
    // The effects the shader state compiled go with the device, and the skinning through them.
    static void TearDownTestSuite();
    // The battle fixture's set-up, then the shader state (level in `shaderLevel`), a cleared
    // frame (black, depth 1, stencil 0) and 3D mode with a 60-degree projection (near 0.1,
    // far 2000).
    void SetUp() override;

    // Camera 0 at eye looking at target (y up unless given), and the model shader's constants.
    static void LookAt(const CkldVector3& eye, const CkldVector3& target,
                       const CkldVector3& up = CkldVector3::Make(0, 1, 0));
    // The most frequent colour of the square of half size r around (x, y).
    static uint32_t DominantColour(const std::vector<uint32_t>& frame, int x, int y, int r);
    // Pixels of the rectangle [x0, x1) x [y0, y1) for which the test holds.
    static int Count(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1,
                     const std::function<bool(uint32_t)>& test);
    static bool IsBright(uint32_t argb) { return Red(argb) > 150 && Green(argb) > 150 && Blue(argb) > 150; }
    static bool IsGrey(uint32_t argb, int tolerance = 6);
    // Distance between two colours (sum of the channel differences).
    static int ColourDistance(uint32_t a, uint32_t b);

    uint8_t shaderLevel = 0;
};
