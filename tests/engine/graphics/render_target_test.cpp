/*
 * Checks off-screen targets: their slot table, capturing the back buffer into one, drawing it back
 * plain or through a colour filter, and surviving a device reset. The pixel tests share one path:
 * draw a known pattern, capture it, clear the frame to black, draw the target and read the frame.
 * After the clear, any colour found can only have come from the target. Targets and effects are
 * global, so the fixture frees them after each test.
 */
#include "engine/graphics/render_target.h"

#include "engine/graphics/device.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/text_texture.h"
#include "engine/graphics/texture_record.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"

#include <algorithm>
#include <cmath>

namespace {
class RenderTargetTest : public GraphicsTest {
  protected:
    void TearDown() override {
        // Both hold device resources, so they go before the base class takes its own set-up down.
        FreeRenderTargets();
        FreeEffects();
        GraphicsTest::TearDown();
    }
    // Four quadrants of different colours and a white mark at the top-left.
    static void DrawPattern() {
        Set2DMode();
        const uint32_t w = kWidth, h = kHeight;
        // The last quad is drawn over the first. Five different colours placed without symmetry
        // make a flipped or mirrored copy show up as wrong pixels.
        struct Q {
            float x0, y0, x1, y1;
            uint32_t colour;
        } quads[] = {{0, 0, w / 2.0f, h / 2.0f, 0xFFFF0000},
                     {w / 2.0f, 0, float(w), h / 2.0f, 0xFF00FF00},
                     {0, h / 2.0f, w / 2.0f, float(h), 0xFF0000FF},
                     {w / 2.0f, h / 2.0f, float(w), float(h), 0xFFC08040},
                     {0, 0, 4, 3, 0xFFFFFFFF}};
        for (const Q& q : quads) {
            // Positions are already in screen space (z 0, rhw 1), and the corners run round the
            // quad, as a fan of two triangles needs. The struct's layout must match the vertex
            // format set below.
            CScreenColourVertex v[4] = {{q.x0, q.y0, 0, 1, q.colour},
                                        {q.x1, q.y0, 0, 1, q.colour},
                                        {q.x1, q.y1, 0, 1, q.colour},
                                        {q.x0, q.y1, 0, 1, q.colour}};
            GfxSetTexture(0, nullptr);
            GfxSetVertexFormat(GFXFVF_XYZRHW | GFXFVF_DIFFUSE);
            // ASSERT returns from the enclosing function, which therefore has to be void; a
            // failure leaves DrawPattern but does not stop the calling test.
            ASSERT_EQ(GfxDrawPrimitiveUP(GFXPT_TRIANGLEFAN, 2, v, sizeof(CScreenColourVertex)), 1);
        }
    }
};

TEST_F(RenderTargetTest, SlotsGrowToTheIdAndFreeOnlyWhatIsThere) {
    ASSERT_EQ(CreateRenderTarget(1024, 1024, GetFullscreenFormat(), 0), 1);
    EXPECT_EQ(GetRenderTargetCount(), 1u);
    // Id 3 stretches the table from one slot to four and leaves 1 and 2 empty, so callers must
    // expect null from ids below the count.
    ASSERT_EQ(CreateRenderTarget(64, 64, GetFullscreenFormat(), 3), 1);
    EXPECT_EQ(GetRenderTargetCount(), 4u);
    EXPECT_EQ(GetRenderTarget(1), nullptr);
    EXPECT_EQ(GetRenderTarget(2), nullptr);
    EXPECT_EQ(GetRenderTarget(3)->GetWidth(), 64u);
    FreeRenderTarget(1); // empty: nothing happens
    FreeRenderTarget(3);
    // Freeing empties the slot but never shrinks the table, so other ids stay valid.
    EXPECT_EQ(GetRenderTarget(3), nullptr);
    EXPECT_EQ(GetRenderTargetCount(), 4u);
    // A reset releases and recreates only the occupied slots.
    ReleaseRenderTargets();
    // The record survives without its texture; the restore rebuilds the texture from it.
    EXPECT_EQ(GetRenderTarget(0)->texture, nullptr);
    RestoreRenderTargets();
    EXPECT_NE(GetRenderTarget(0)->texture, nullptr);
    EXPECT_EQ(GetRenderTarget(3), nullptr);
    // Id 255 would overflow the byte count.
    EXPECT_EQ(CreateRenderTarget(64, 64, GetFullscreenFormat(), 255), 0);
    EXPECT_EQ(GetRenderTargetCount(), 4u);
    // Slot 3 was freed above and 9 lies beyond the table: both are refused with 0.
    EXPECT_EQ(CaptureBackBuffer(nullptr, nullptr, 3), 0);
    EXPECT_EQ(CaptureBackBuffer(nullptr, nullptr, 9), 0);
}

TEST_F(RenderTargetTest, CaptureThenDrawGivesTheSameFrameTheRightWayUp) {
    ASSERT_EQ(CreateRenderTarget(1024, 1024, GetFullscreenFormat(), 0), 1);
    DrawPattern();
    std::vector<uint32_t> before = ReadFrame();
    ASSERT_EQ(CaptureBackBuffer(nullptr, nullptr, 0), 1);
    // Wipes the pattern, so that a match afterwards proves the pixels were in the target.
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    Set2DMode();
    DrawRenderTarget(nullptr, nullptr, 0xFFFFFFFF, 0);
    std::vector<uint32_t> after = ReadFrame();
    for (size_t i = 0; i < before.size(); i++)
        ASSERT_EQ(after[i] & 0xFFFFFF, before[i] & 0xFFFFFF) << "pixel " << i % kWidth << "," << i / kWidth;
    // Pixel (1, 1) lies in the 4 x 3 white mark and (10, 10) in the red quadrant around it, which
    // fixes the top-left corner independently of the full comparison.
    EXPECT_EQ(PixelAt(after, 1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(PixelAt(after, 10, 10) & 0xFFFFFF, 0xFF0000u);
    // A rectangle beyond the target is refused.
    TexelRect tooWide{0, 0, 2000, 10};
    // 2000 texels exceed the target's width of 1024.
    EXPECT_EQ(CaptureBackBuffer(nullptr, &tooWide, 0), 0);
}

TEST_F(RenderTargetTest, FiltersLoadTheirEffectAndFollowTheFormulas) {
    // Starts without effects, so that finding effect 3 after the first draw shows that the filter
    // loaded it on demand.
    FreeEffects();
    ASSERT_EQ(CreateRenderTarget(1024, 1024, GetFullscreenFormat(), 0), 1);
    DrawPattern();
    ASSERT_EQ(CaptureBackBuffer(nullptr, nullptr, 0), 1);
    auto luma = [](uint32_t c) {
        return 0.298912 * Red(c) / 255.0 + 0.586611 * Green(c) / 255.0 + 0.114478 * Blue(c) / 255.0;
    };
    // Clamps and rounds as an 8-bit target would. Red has a luma of 0.2989, so monochrome gives 76
    // in each channel and sepia gives 112, 54, 54.
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFC08040};
    // One point well inside each quadrant, in the order of colours; the quadrants meet at (320,
    // 240).
    const int probes[4][2] = {{100, 100}, {500, 100}, {100, 400}, {500, 400}};
    for (int sepia = 0; sepia < 2; sepia++) {
        SCOPED_TRACE(sepia ? "sepia" : "monochrome");
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Set2DMode();
        if (sepia)
            DrawSepia(nullptr, nullptr, 0);
        else
            DrawMonochrome(nullptr, nullptr, 0);
        EXPECT_NE(GetBuiltinEffect(3), nullptr);
        std::vector<uint32_t> f = ReadFrame();
        for (int i = 0; i < 4; i++) {
            uint32_t got = PixelAt(f, probes[i][0], probes[i][1]);
            double y = luma(colours[i]);
            EXPECT_NEAR(Red(got), byte(sepia ? y + 0.14026 : y), 1) << i;
            EXPECT_NEAR(Green(got), byte(sepia ? y - 0.08836 : y), 1) << i;
            EXPECT_NEAR(Blue(got), byte(sepia ? y - 0.08665 : y), 1) << i;
        }
    }
    // The filter's states are the caller's: nothing the technique sets, nothing changed.
    EXPECT_EQ(GfxGetRenderState(GFXRS_ZENABLE), 0u);
    // Bad ids draw nothing.
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Only slot 0 exists, so id 7 must leave the cleared frame black.
    DrawMonochrome(nullptr, nullptr, 7);
    DrawRenderTarget(nullptr, nullptr, 0xFFFFFFFF, 7);
    for (uint32_t px : ReadFrame())
        ASSERT_EQ(px & 0xFFFFFF, 0u);
}
TEST_F(RenderTargetTest, ADeviceResetRecreatesTargetsEmptyAndEmptiesTheTextCache) {
    // HandleLostDevice reaches the targets and the text texture through these hooks.
    InstallRenderTargetHooks();
    ASSERT_EQ(CreateRenderTarget(1024, 1024, GetFullscreenFormat(), 0), 1);
    ASSERT_EQ(CreateRenderTarget(64, 64, GetFullscreenFormat(), 2), 1);
    // Emptied before the reset, so that slot 2 shows whether a freed target is wrongly brought
    // back.
    FreeRenderTarget(2);
    ASSERT_EQ(InitTextTexture(256, 256, "SIMHEI", 22), 1);
    // Puts one entry into the cache; without it the count of 0 after the reset would prove
    // nothing.
    ASSERT_EQ(GetTextTexture()->RenderString("Damage"), 1);
    DrawPattern();
    ASSERT_EQ(CaptureBackBuffer(nullptr, nullptr, 0), 1);
    ASSERT_EQ(HandleLostDevice(), 1);
    // Entries name places in the old texture, whose texels are gone. Keeping them would make a
    // cached string draw blank.
    EXPECT_EQ(GetTextTexture()->cache.entries.size(), 0u);
    EXPECT_NE(GetTextTexture()->texture, nullptr);
    EXPECT_EQ(GetRenderTarget(2), nullptr);
    // The target is back, holding transparent black: drawing it leaves the cleared frame.
    ASSERT_NE(GetRenderTarget(0)->texture, nullptr);
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    Set2DMode();
    DrawRenderTarget(nullptr, nullptr, 0xFFFFFFFF, 0);
    for (uint32_t px : ReadFrame())
        ASSERT_EQ(px & 0xFFFFFF, 0u);
    // The hooks are global, so they are removed before later tests can trigger a reset through
    // them.
    SetGraphicsResourceHooks(nullptr);
    FreeTextTexture();
}
} // namespace
