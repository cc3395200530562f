/*
 * Checks the quads that textures and plain shapes send to the device. Most tests create a
 * UiRecordingDevice first, then compare the corners, texture coordinates, formats and bind counts
 * it captured. Quad corners run top-left, top-right, bottom-right, bottom-left. The device test
 * instead loads, copies, draws and clears textures on its fixture's device and reads the frame
 * back. Both kinds depend on the current graphics context, without which loading returns 0.
 */
#include "ui/texture.h"

#include "engine/graphics/render_state.h"
#include "platform/gfx/gfx.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/ui_recording_device.h"
#include "tools/writers/image_writer.h"

#include <gtest/gtest.h>

namespace {
struct Uv {
    float u, v;
};

// A 100 x 50 texture record without a device texture: the quads' coordinates show alone.
CTexture Sized(uint32_t w, uint32_t h) {
    CTexture t;
    t.width = w;
    t.height = h;
    return t;
}

// The count check ends this helper alone, before missing vertices are indexed; the calling test
// goes on.
void ExpectCorners(const RecordedDraw& d, const float (&x)[4], const float (&y)[4], const char* what) {
    ASSERT_EQ(d.textured.size(), 4u) << what;
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(d.textured[i].x, x[i], 1e-4) << what << " corner " << i;
        EXPECT_NEAR(d.textured[i].y, y[i], 1e-4) << what << " corner " << i;
    }
}

TEST(TextureDraw, OrientationsLayTheSourceOnTheCorners) {
    UiRecordingDevice rec;
    CTexture t = Sized(100, 50);
    const CRect source = CRect::Make(10, 5, 60, 25); // L 0.1, T 0.1, R 0.6, B 0.5
    const Uv L_T{0.1f, 0.1f}, R_T{0.6f, 0.1f}, R_B{0.6f, 0.5f}, L_B{0.1f, 0.5f};
    // Each row tells which source corner appears at each destination corner. 1 mirrors left to
    // right, 2 top to bottom, 3 does both, which is a half turn; 4 is a quarter turn clockwise, 5
    // one counter-clockwise. For 4 the top-right corner shows L_T: the image's top-left has moved
    // to the right.
    struct Row {
        uint8_t orientation;
        Uv corners[4]; // top-left, top-right, bottom-right, bottom-left
    } rows[] = {
        {0, {L_T, R_T, R_B, L_B}}, {1, {R_T, L_T, L_B, R_B}}, {2, {L_B, R_B, R_T, L_T}},
        {3, {R_B, L_B, L_T, R_T}}, {4, {L_B, L_T, R_T, R_B}}, {5, {R_T, R_B, L_B, L_T}},
    };
    const CRect dest = CRect::Make(1, 2, 3, 4);
    for (const Row& row : rows) {
        rec.draws.clear();
        t.DrawRect(&dest, &source, 0xFF112233, row.orientation);
        ASSERT_EQ(rec.draws.size(), 1u);
        const RecordedDraw& d = rec.draws[0];
        EXPECT_EQ(d.type, uint32_t(GFXPT_TRIANGLEFAN));
        EXPECT_EQ(d.primitiveCount, 2u);
        EXPECT_EQ(d.fvf, kTexturedVertexFormat);
        // The image is fitted into dest whatever the orientation.
        ExpectCorners(d, {1, 3, 3, 1}, {2, 2, 4, 4}, "dest");
        for (int i = 0; i < 4; i++) {
            EXPECT_FLOAT_EQ(d.textured[i].u, row.corners[i].u) << int(row.orientation) << " corner " << i;
            EXPECT_FLOAT_EQ(d.textured[i].v, row.corners[i].v) << int(row.orientation) << " corner " << i;
            EXPECT_EQ(d.textured[i].colour, 0xFF112233u);
            EXPECT_EQ(d.textured[i].z, 0.0f);
            EXPECT_EQ(d.textured[i].rhw, 1.0f);
        }
    }
}

TEST(TextureDraw, NullRectanglesMeanTheWholeScreenAndTheWholeTexture) {
    UiRecordingDevice rec;
    CTexture t = Sized(100, 50);
    t.DrawRect(nullptr, nullptr, 0xFFFFFFFF, 0);
    ExpectCorners(rec.draws.at(0), {0, 1024, 1024, 0}, {0, 0, 768, 768}, "screen");
    EXPECT_FLOAT_EQ(rec.Corner(0, 2).u, 1.0f);
    EXPECT_FLOAT_EQ(rec.Corner(0, 2).v, 1.0f);
    FillRect(nullptr, 0x80FF0000);
    const RecordedDraw& fill = rec.draws.at(1);
    EXPECT_EQ(fill.fvf, kColourVertexFormat);
    EXPECT_EQ(fill.texture, nullptr);
    ASSERT_EQ(fill.coloured.size(), 4u);
    EXPECT_EQ(fill.coloured[2].x, 1024.0f);
    EXPECT_EQ(fill.coloured[2].y, 768.0f);
    EXPECT_EQ(fill.coloured[0].colour, 0x80FF0000u);
    // An outline without a rectangle draws nothing, unlike FillRect, which takes null as the whole
    // screen.
    DrawRectOutline(nullptr, 0xFF000000);
    EXPECT_EQ(rec.draws.size(), 2u);
    const CRect box = CRect::Make(1, 2, 3, 4);
    DrawRectOutline(&box, 0xFF000000);
    const RecordedDraw& outline = rec.draws.at(2);
    EXPECT_EQ(outline.type, uint32_t(GFXPT_LINESTRIP));
    EXPECT_EQ(outline.primitiveCount, 4u);
    // Four lines in a strip need five points; the fifth repeats the first to close the box.
    ASSERT_EQ(outline.coloured.size(), 5u);
    const float xs[5] = {1, 3, 3, 1, 1}, ys[5] = {2, 2, 4, 4, 2};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(outline.coloured[i].x, xs[i]) << i;
        EXPECT_EQ(outline.coloured[i].y, ys[i]) << i;
    }
}

TEST(TextureDraw, ScaledQuadsAboutTheirAnchor) {
    UiRecordingDevice rec;
    CTexture t = Sized(64, 64);
    const CRect source = CRect::Make(0, 0, 10, 20);
    struct Row {
        const char* name;
        // The factors follow the source's own axes: in the quarter turn row, 10 x 20 scaled by 3
        // and 1 gives 30 x 20, which lies 20 wide and 30 high on screen.
        float scaleX, scaleY;
        // With centreX and centreY at 0 the anchor names the point of the scaled quad that lies at
        // (100, 200). Scaled by 2 and 3 the source is 20 x 60, so centre and middle put its left
        // at 100 - 10 = 90 and its top at 200 - 30 = 170.
        uint8_t orientation, anchor;
        // At 1 the quad is placed unscaled by its anchor, then grown about its own centre. Left
        // top gives the centre (105, 210), so left is 105 - 10 = 95 and top 210 - 30 = 180; right
        // and bottom give (95, 190), hence 85 and 160.
        uint32_t centreX, centreY;
        float left, top, right, bottom;
    } rows[] = {
        {"left top", 2, 3, 0, ANCHOR_LEFT | ANCHOR_TOP, 0, 0, 100, 200, 120, 260},
        {"no anchor bits is left top", 2, 3, 0, 0, 0, 0, 100, 200, 120, 260},
        {"centre and middle", 2, 3, 0, ANCHOR_CENTRE | ANCHOR_MIDDLE, 0, 0, 90, 170, 110, 230},
        {"right and bottom", 2, 3, 0, ANCHOR_RIGHT | ANCHOR_BOTTOM, 0, 0, 80, 140, 100, 200},
        {"centre wins over right", 1, 1, 0, ANCHOR_CENTRE | ANCHOR_RIGHT, 0, 0, 95, 200, 105, 220},
        {"about the unscaled centre", 2, 3, 0, 0, 1, 1, 95, 180, 115, 240},
        {"right, about the unscaled centre", 2, 3, 0, ANCHOR_RIGHT | ANCHOR_BOTTOM, 1, 1, 85, 160, 105, 220},
        {"quarter turn swaps the sides", 3, 1, 4, 0, 0, 0, 100, 200, 120, 230},
    };
    for (const Row& row : rows) {
        rec.draws.clear();
        t.DrawScaled(100, 200, 0.5f, &source, row.scaleX, row.scaleY, 0xFFFFFFFF, row.orientation,
                     row.centreX, row.centreY, row.anchor);
        ExpectCorners(rec.draws.at(0), {row.left, row.right, row.right, row.left},
                      {row.top, row.top, row.bottom, row.bottom}, row.name);
        EXPECT_EQ(rec.Corner(0, 0).z, 0.5f) << row.name;
    }
    // The quarter turn shows the image's top along the right edge.
    rec.draws.clear();
    t.DrawScaled(0, 0, 0, &source, 3, 1, 0xFFFFFFFF, 4, 0, 0, 0);
    EXPECT_EQ(rec.Corner(0, 1).v, 0.0f);
    EXPECT_EQ(rec.Corner(0, 2).v, 0.0f);
}

TEST(TextureDraw, RotatedQuadsTurnClockwiseAboutTheirPivot) {
    UiRecordingDevice rec;
    CTexture t = Sized(64, 64);
    const CRect source = CRect::Make(0, 0, 20, 10);
    struct Row {
        const char* name;
        float angle;
        // In these rows a set anchor is both the point laid at (100, 50) and the pivot. With 0 the
        // top-left lies there and the quad turns about its centre. As y points down, 90 degrees
        // takes an offset (x, y) from the pivot to (-y, x): the top-left, (-10, -5) from (110,
        // 55), goes to (5, -10), which is (115, 45).
        uint8_t anchor;
        float x[4], y[4];
    } rows[] = {
        {"no turn, left top", 0, ANCHOR_LEFT | ANCHOR_TOP, {100, 120, 120, 100}, {50, 50, 60, 60}},
        // The centre of a 20 x 10 quad at (100, 50) is (110, 55).
        {"90 degrees about the centre", 90, 0, {115, 115, 105, 105}, {45, 65, 65, 45}},
        {"90 degrees about the top-left", 90, ANCHOR_LEFT | ANCHOR_TOP, {100, 100, 90, 90}, {50, 70, 70, 50}},
        {"180 degrees about the right bottom",
         180,
         ANCHOR_RIGHT | ANCHOR_BOTTOM,
         {120, 100, 100, 120},
         {60, 60, 50, 50}},
    };
    for (const Row& row : rows) {
        rec.draws.clear();
        t.DrawRotated(100, 50, 0, &source, row.angle, 1, 1, 0xFFFFFFFF, 0, row.anchor);
        ExpectCorners(rec.draws.at(0), row.x, row.y, row.name);
    }
}

TEST(TextureDraw, DrawingOriginAndStateCache) {
    UiRecordingDevice rec;
    CTexture t = Sized(8, 8);
    rec.context.originX = 10;
    rec.context.originY = 20;
    t.DrawAt(1, 2, nullptr, 1, 1, 0xFFFFFFFF, 0, 0, 0);
    EXPECT_EQ(rec.Corner(0, 0).x, 11.0f);
    EXPECT_EQ(rec.Corner(0, 0).y, 22.0f);
    // The render target's origin replaces the context's instead of adding to it: x is 100 + 1 =
    // 101, not 111.
    CRenderTargetOrigin target{100, 200};
    rec.context.renderTarget = &target;
    t.DrawAtDepth(1, 2, 0.25f, nullptr, 1, 1, 0xFFFFFFFF, 0, 0, 0);
    EXPECT_EQ(rec.Corner(1, 0).x, 101.0f);
    EXPECT_EQ(rec.Corner(1, 0).y, 202.0f);
    EXPECT_EQ(rec.Corner(1, 0).z, 0.25f);
    rec.context.renderTarget = nullptr;

    // Consecutive draws of one texture set the texture and the format once; a shape in
    // between binds null and its own format.
    rec.draws.clear();
    rec.textureSets = rec.formatSets = 0;
    // Both the recorder's bindings and the context's remembered ones are reset, so that the first
    // draw below has to set each once.
    rec.texture = nullptr;
    rec.fvf = 0;
    rec.context.texture = nullptr;
    rec.context.fvf = 0;
    GfxTexture* fake = reinterpret_cast<GfxTexture*>(&t);
    t.texture = fake;
    t.DrawAt(0, 0, nullptr, 1, 1, 0xFFFFFFFF, 0, 0, 0);
    t.DrawAt(0, 0, nullptr, 1, 1, 0xFFFFFFFF, 0, 0, 0);
    EXPECT_EQ(rec.textureSets, 1);
    EXPECT_EQ(rec.formatSets, 1);
    FillRect(nullptr, 0);
    EXPECT_EQ(rec.textureSets, 2);
    EXPECT_EQ(rec.formatSets, 2);
    EXPECT_EQ(rec.draws.back().texture, nullptr);
    // Someone else bound another texture: the cache does not hide it.
    t.DrawAt(0, 0, nullptr, 1, 1, 0xFFFFFFFF, 0, 0, 0);
    // Only the device's binding changes here; rec.context is left as it was. The next draw has to
    // bind again, which makes four sets: one for the first pair, one for the fill, one after it
    // and one after this line.
    rec.texture = nullptr;
    t.DrawAt(0, 0, nullptr, 1, 1, 0xFFFFFFFF, 0, 0, 0);
    EXPECT_EQ(rec.draws.back().texture, fake);
    EXPECT_EQ(rec.textureSets, 4);
    // The made-up address is taken out before t is destroyed, so that it cannot be released as a
    // texture.
    t.texture = nullptr;
}

TEST(TextureDraw, NothingIsDrawnWithoutAContext) {
    CTexture t = Sized(8, 8);
    // The draw calls below carry no expectations: getting through them without a context is what
    // is tested.
    SetGraphicsContext(nullptr);
    t.DrawRect(nullptr, nullptr, 0, 0);
    t.DrawScaled(0, 0, 0, nullptr, 1, 1, 0, 0, 0, 0, 0);
    t.DrawRotated(0, 0, 0, nullptr, 10, 1, 1, 0, 0, 0);
    FillRect(nullptr, 0);
    uint8_t png[4] = {1, 2, 3, 4};
    EXPECT_EQ(t.CreateFromFileInMemory(png, "x", 4), 0);
}

class TextureDeviceTest : public GraphicsTest {};

TEST_F(TextureDeviceTest, LoadedGreenIsTransparentAndCopiesShareTheTexture) {
    CSystem system(nullptr, nullptr, kWidth, kHeight, kLobbyWindowStyle, "QZV");
    CGraphicsContext context;
    context.system = &system;
    SetGraphicsContext(&context);

    // Red, pure green, blue, white in a 2 x 2 picture.
    ImageBytes png = WritePng32(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    auto* texture = new CTexture;
    EXPECT_EQ(texture->GetFlag(), 1);
    // A null name, a size of 0 and undecodable bytes are each refused with 0, and after all three
    // the object still has no texture.
    EXPECT_EQ(texture->CreateFromFileInMemory(png.data(), nullptr, uint32_t(png.size())), 0);
    EXPECT_EQ(texture->CreateFromFileInMemory(png.data(), "Pic", 0), 0);
    const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(texture->CreateFromFileInMemory(junk, "Junk", sizeof junk), 0);
    EXPECT_EQ(texture->texture, nullptr);
    ASSERT_EQ(texture->CreateFromFileInMemory(png.data(), "Pic", uint32_t(png.size())), 1);
    EXPECT_STREQ(texture->GetName(), "Pic");
    EXPECT_EQ(texture->width, 2u);
    EXPECT_EQ(texture->height, 2u);
    EXPECT_EQ(texture->pool, uint32_t(GFXPOOL_MANAGED));
    EXPECT_EQ(texture->format, 0u);

    // The copy outlives the original's release.
    auto* copy = static_cast<CTexture*>(texture->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->texture, texture->texture);
    // The original gives up its share only; the pixels read below come from the copy, which shows
    // that the device texture is still alive.
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(texture->texture, nullptr);
    DestroyObject(texture);

    Set2DMode();
    SetBlendMode(1);
    GfxSetSamplerState(0, GFXSAMP_MINFILTER, GFXTEXF_POINT);
    GfxSetSamplerState(0, GFXSAMP_MAGFILTER, GFXTEXF_POINT);
    GfxSetSamplerState(0, GFXSAMP_MIPFILTER, GFXTEXF_NONE);
    GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Two texels across 64 pixels give blocks of 32, so (16, 16), (48, 16) and (16, 48) sit in the
    // middle of the red, green and blue blocks. Point filtering keeps neighbouring colours out.
    const CRect dest = CRect::Make(0, 0, 64, 64);
    copy->DrawRect(&dest, nullptr, 0xFFFFFFFF, 0);
    std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 16, 16) & 0xFFFFFF, 0xFF0000u);
    // Keyed green lets the black background through.
    EXPECT_EQ(PixelAt(frame, 48, 16) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(PixelAt(frame, 16, 48) & 0xFFFFFF, 0x0000FFu);
    DestroyObject(copy);

    // A created texture is named "Create" and clears to zero.
    CTexture blank;
    ASSERT_EQ(blank.Create(4, 4, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED), 1);
    EXPECT_STREQ(blank.GetName(), "Create");
    // Filled first, so that a zero read back can only come from Clear.
    GfxFillTexture(blank.texture, 0xFFFFFFFF);
    EXPECT_EQ(blank.Clear(), 1);
    GfxLockedRect locked{};
    ASSERT_EQ(GfxLockRect(blank.texture, 0, &locked, 0), 1);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[5], 0u);
    GfxUnlockRect(blank.texture, 0);
    CTexture none;
    EXPECT_EQ(none.Clear(), 0);
    // The context is a local of this test, so it must not stay the current one after the test
    // returns.
    SetGraphicsContext(nullptr);
}
} // namespace
