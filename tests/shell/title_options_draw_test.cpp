// The options pages on the offscreen device: background, selected and grey rows, current
// choices, and the keys page's rows by joystick.
#include "engine/graphics/render_state.h"
#include "engine/input/input.h"
#include "platform/gfx/gfx.h"
#include "platform/window/input.h"
#include "shell/config_store.h"
#include "shell/title_scene.h"
#include "tests/support/scene_draw_fixture.h"

#include <vector>

namespace {
// Draws one options page from a state written by hand and reads the frame back. The keys page also
// depends on the joysticks, so the fixture starts the input system with injected devices and takes
// both down after a test.
class OptionsPixels : public SceneDrawTest {
  protected:
    // Input is closed before the injection behind it is reset and switched off, and the drawing
    // fixture comes down last.
    void TearDown() override {
        ShutdownInput();
        InputInjectReset();
        InputInjectEnable(false);
        SceneDrawTest::TearDown();
    }
    // Input is started anew for each page, with the joystick count set before InitInput runs. A
    // failed start is reported with EXPECT, because ASSERT returns without a value and this
    // function has to give back the frame.
    static std::vector<uint32_t> DrawPage(uint8_t step, uint8_t cursor, uint8_t alpha, int joysticks = 0) {
        ShutdownInput();
        InputInjectEnable(true);
        InputInjectReset();
        InputInjectJoystickCount(joysticks);
        EXPECT_EQ(InitInput(nullptr), 1);
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        TitleScene = TitleSceneState{};
        TitleScene.subState = TITLE_OPTIONS;
        TitleScene.step = step;
        TitleScene.cursor = cursor;
        TitleScene.alphaA = TitleScene.alphaB = alpha;
        TitleDraw(nullptr);
        return ReadFrame();
    }
    // The background: the select picture, or the decoration planes over it.
    static bool Background(uint32_t p) {
        // Three colours pass: the bare picture, one plane over it and two planes over it. A check
        // therefore need not know where the planes lie.
        return Near(p, kSelect) || Near(p, Mix(kDecor, kSelect, 160)) ||
               Near(p, Mix(kDecor, Mix(kDecor, kSelect, 160), 160));
    }
    // Blends channel by channel in whole numbers and sets the result's alpha to 0xFF. White at 160
    // over black gives 160; a second white layer gives (255 * 160 + 160 * 95) / 255 = 219.
    static uint32_t Mix(uint32_t over, uint32_t under, uint32_t alpha) {
        uint32_t out = 0xFF000000;
        for (int shift : {16, 8, 0})
            out |= ((((over >> shift) & 0xFF) * alpha + ((under >> shift) & 0xFF) * (255 - alpha)) / 255)
                   << shift;
        return out;
    }
};
} // namespace

TEST_F(OptionsPixels, SettingsPageShowsTheSelectedRowAndCurrentChoicesWhite) {
    // The page draws its choices from the pending settings, so these are set and not the live
    // ones.
    GetPendingConfig()->Resolution = 1;
    GetPendingConfig()->FullScreen = 0;
    std::vector<uint32_t> f = DrawPage(1, 0, 255);
    const uint32_t grey = Scaled(kTitle, 0x80);
    struct Probe {
        float x, y;
        uint32_t colour;
        const char* what;
    };
    // White has two causes here: the cursor is on the row's label, or the word is the current
    // choice. So "off" in row 1 is white although the label of that row is grey.
    const Probe probes[] = {
        {150, 130, kTitle, "row 0 label, selected"},
        {660, 134, kTitle, "800x600, the current resolution"},
        {510, 134, grey, "640x480"},
        {120, 174, grey, "row 1 label"},
        {790, 174, kTitle, "off, the current full-screen choice"},
        {610, 174, grey, "on"},
        {40, 40, kSelect, "page title (texture 2)"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(PixelAt(f, At(p.x), At(p.y)), p.colour, 8))
            << p.what << " " << std::hex << PixelAt(f, At(p.x), At(p.y));
    EXPECT_TRUE(Background(PixelAt(f, At(1000), At(20)))) << std::hex << PixelAt(f, At(1000), At(20));
    // The decoration planes cover part of the picture at 160 of 255 each; they start in the
    // same pose, so both lie over each other.
    size_t decor = 0;
    for (uint32_t p : f)
        decor += Near(p, Mix(kDecor, Mix(kDecor, kSelect, 160), 160));
    EXPECT_GT(decor, f.size() / 20);
    EXPECT_LT(decor, f.size());
    EXPECT_TRUE(Background(PixelAt(f, At(20), At(740)))) << std::hex << PixelAt(f, At(20), At(740));

    // Fading in: everything at alpha A and B over black.
    f = DrawPage(0, 0, 0);
    // Alpha 0 hides the row text and the background alike, which leaves the black of the clear.
    EXPECT_TRUE(Near(PixelAt(f, At(150), At(130)), 0xFF000000));
    EXPECT_TRUE(Near(PixelAt(f, At(1000), At(20)), 0xFF000000));
}

TEST_F(OptionsPixels, KeysPageShowsButtonRowsOnlyWithAJoystick) {
    for (int joysticks : {0, 1}) {
        SCOPED_TRACE(joysticks);
        std::vector<uint32_t> f = DrawPage(5, 10, 255, joysticks);
        EXPECT_TRUE(Near(PixelAt(f, At(120), At(650)), kTitle)) << "row 10, selected";
        EXPECT_TRUE(Near(PixelAt(f, At(200), At(698)), Scaled(kTitle, 0x80))) << "row 11";
        EXPECT_TRUE(Near(PixelAt(f, At(40), At(30)), kSelect)) << "player title";
        // Row 4 is a button row. With a joystick its label is grey, as the cursor is on row 10;
        // without one nothing is drawn there and the background shows.
        const uint32_t row4 = PixelAt(f, At(170), At(338));
        if (joysticks) {
            EXPECT_TRUE(Near(row4, Scaled(kTitle, 0x80))) << std::hex << row4;
            EXPECT_TRUE(Near(PixelAt(f, At(670), At(338)), kTitle)) << "the button word";
        } else {
            EXPECT_TRUE(Background(row4)) << std::hex << row4;
        }
    }
}
