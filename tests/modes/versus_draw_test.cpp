// The versus scene's drawing on the offscreen device at 640 x 480: faces only inside the
// stencil mask's windows, the views of one and two humans, the result banner of each view, the
// intro banners and the menu window.
#include "engine/data_packs.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "fighter/chara.h"
#include "modes/battle_intro.h"
#include "modes/battle_menu.h"
#include "modes/versus_pictures.h"
#include "modes/versus_result.h"
#include "modes/versus_state.h"
#include "platform/gfx/gfx.h"
#include "tests/support/temp_folder.h"
#include "tests/support/versus_fixture.h"
#include "tools/writers/file_bytes.h"
#include "tools/writers/image_writer.h"

#include <gtest/gtest.h>

namespace {
// 640 / 0.625 is 1024, so a layout position of 1024 lands on the right edge of the frame and 768
// on the bottom one. Expected pixels are worked out from layout positions with this factor.
constexpr float kScale = 0.625f; // the layouts at 640 wide
constexpr uint32_t kMagenta = 0xFFFF00FF;

// Starts the versus scene, draws one part of it at a time and judges the frame read back by single
// pixels. The background is black throughout, so a pixel that is not black counts as drawn.
class VersusDraw : public VersusTest {
  protected:
    void SetUp() override {
        VersusTest::SetUp();
        Start();
        // The scene's own texture list does not include the console texture, so the fixture loads
        // it after the scene has started and frees it before the base class tears down.
        ASSERT_TRUE(LoadTexturePack(&GetPackFiles()[PACK_GAMEDATA], "Texture\\Battle\\Console_01.dds", TEX_CONSOLE));
    }
    void TearDown() override {
        FreeTexture(TEX_CONSOLE);
        VersusTest::TearDown();
    }
    // The stencil goes back to 0 together with colour and depth, so a mask drawn for an earlier
    // frame can't let pixels of the next one through.
    static void Clear() { GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0); }
    // The alpha byte is left out of the test: the cleared background 0xFF000000 counts as black
    // although its value is not 0.
    static bool Black(uint32_t p) { return (p & 0xFFFFFF) == 0; }
    // Compares red, green and blue one by one and allows each to be off by up to 24. For magenta,
    // red and blue may fall to 231 and green may rise to 24.
    static bool NearColour(uint32_t p, uint32_t c) {
        for (int shift : {16, 8, 0})
            if (std::abs(int((p >> shift) & 0xFF) - int((c >> shift) & 0xFF)) > 24) return false;
        return true;
    }
    // Any pixel not black in the rows [top, bottom).
    static bool Drawn(const std::vector<uint32_t>& frame, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < int(kWidth); ++x)
                if (!Black(PixelAt(frame, x, y))) return true;
        return false;
    }
};

// Works by colour: with every face magenta, each magenta pixel of the frame must lie in one of the
// mask's windows, whatever the face pictures look like.
TEST_F(VersusDraw, FacesShowOnlyThroughTheStencilMasksWindows) {
    AtSelect(1);
    // The scene starts with slots 0 and 1 occupied. Filling slot 3 leaves slot 2 as the one empty
    // window between occupied ones.
    VersusState.Setup.Slots[3].kind = SLOT_COMPUTER;
    // Every face picture one colour, and only the faces and the mask drawn.
    TempFolder folder;
    const std::string plain = folder.File("plain.bmp");
    ASSERT_TRUE(WriteFileBytes(plain, WriteBmp24(64, 64, std::vector<uint32_t>(64 * 64, kMagenta))));
    ASSERT_TRUE(LoadTextureFile(plain.c_str(), TEX_FACES_A));
    for (uint16_t t : {TEX_BACKDROP, TEX_SELECT_A, TEX_SELECT_B, TEX_SELECT_C, TEX_STAGES_A})
        FreeTexture(t);
    Clear();
    VersusDrawSlotSetup();
    const std::vector<uint32_t> frame = ReadFrame();
    const TexelRect& mask = VersusPicture(VP_MASK).rect;
    // Takes a window from the mask's own texels to the frame: the mask sits at (30, 92) in the
    // layout, so a window starting at texel (0, 0) would begin at pixel (18.75, 57.5). The margin
    // widens the window on all four sides.
    auto inWindow = [&](int x, int y, int margin) {
        for (const TexelRect& w : FaceWindows) {
            const float left = (30 + float(w.left)) * kScale, top = (92 + float(w.top)) * kScale;
            const float right = (30 + float(w.right)) * kScale, bottom = (92 + float(w.bottom)) * kScale;
            if (x >= left - margin && x < right + margin && y >= top - margin && y < bottom + margin) return true;
        }
        return false;
    };
    (void)mask;
    int inside = 0, outside = 0;
    for (int y = 0; y < int(kHeight); ++y)
        for (int x = 0; x < int(kWidth); ++x) {
            if (!NearColour(PixelAt(frame, x, y), kMagenta)) continue;
            // One pixel of margin, since scaled window edges seldom fall on whole pixels and a
            // face may colour the pixel it only partly covers.
            if (inWindow(x, y, 1))
                ++inside;
            else
                ++outside;
        }
    EXPECT_EQ(outside, 0);
    // Without this the test would also pass on a frame with no faces at all, as then nothing is
    // outside either.
    EXPECT_GT(inside, 1000);
    // Occupied slots 0, 1 and 3 show their faces; the empty slot 2 none.
    for (int slot = 0; slot < 4; ++slot) {
        const TexelRect& w = FaceWindows[slot];
        // The middle of the window, far from its edges, so no margin is needed here.
        const int x = int((30 + float(w.left + w.right) / 2) * kScale), y = int((92 + float(w.top + w.bottom) / 2) * kScale);
        EXPECT_EQ(NearColour(PixelAt(frame, x, y), kMagenta), slot != 2) << "slot " << slot;
    }
}

// Two battles in one test: the first has a human on each pad and gets two half views, the second
// has its one human on pad 2 and gets a single view.
TEST_F(VersusDraw, TwoHumansSplitTheScreenAndThePadTwoOnlyViewTakesPadTwosCamera) {
    ASSERT_TRUE(LoadBattle({SLOT_PAD1, SLOT_PAD2}));
    ASSERT_TRUE(RunIntro());
    Clear();
    VersusDrawBattleView();
    const std::vector<uint32_t> frame = ReadFrame();
    // The split is at row 240: rows 0 to 239 belong to pad 1 and rows 240 to 479 to pad 2. Each
    // half is checked alone, so one view filling a single half is not enough.
    EXPECT_TRUE(Drawn(frame, 0, int(kHeight) / 2)) << "pad 1's view on top";
    EXPECT_TRUE(Drawn(frame, int(kHeight) / 2, int(kHeight))) << "pad 2's view below";
    // Each half view needs its own viewport and aspect. Afterwards the record must be back at the
    // full 640 x 480 with aspect 4:3, or what is drawn next would be squeezed into the last half.
    const CProjectionRecord& after = *GetProjectionRecord();
    EXPECT_EQ(after.viewportHeight, kHeight) << "the whole back buffer again";
    EXPECT_EQ(after.viewportY, 0u);
    EXPECT_FLOAT_EQ(after.aspect, float(kWidth) / float(kHeight));
    // The first battle has to be gone before the same slots are loaded with other kinds.
    VersusReleaseBattle();

    ASSERT_TRUE(LoadBattle({SLOT_COMPUTER, SLOT_PAD2}));
    ASSERT_TRUE(RunIntro());
    // Pad 1's camera is put far away, so a view wrongly taken from index 0 would miss the distance
    // check below by hundreds of units.
    VersusState.PlayerCamera[0].eye = CkldVector3::Make(900, 900, 900);
    Clear();
    VersusDrawBattleView();
    const CCameraRecord* camera = GetCurrentCamera();
    ASSERT_NE(camera, nullptr);
    const CkldVector3 d = camera->eye - VersusState.PlayerCamera[1].eye;
    EXPECT_LT(d.Length(), 1.0f) << "pad 2's camera";
    EXPECT_EQ(GetProjectionRecord()->viewportHeight, kHeight) << "one whole view";
}

// Recognises the banners by their width alone: a pixel at a chosen distance from the middle is lit
// or dark depending on which banner is there.
TEST_F(VersusDraw, EachViewShowsItsOwnPlayersWinOrLoseAndADrawInEvery) {
    ASSERT_TRUE(LoadBattle({SLOT_PAD1, SLOT_PAD2}));
    VersusState.State = VERSUS_AFTER_BATTLE;
    VersusState.Flow.MenuOpen = 0;
    // The state is set by hand instead of fighting a battle to its end; 5000 ms lies within the
    // time in which the banner shows.
    VersusState.Flow.PhaseTimer = 5000;
    const int w = int(kWidth), h = int(kHeight), half = h / 2;
    const TexelRect views[2] = {{0, 0, w, half}, {0, half, w, h}};
    // Reads the middle row of a view, y 120 for the top and 360 for the bottom, at dx from x 320.
    // Half widths are 144, 156 and 200, so -100 lies in every banner, -150 in lose and draw, and
    // -180 in the draw banner alone.
    auto probe = [&](const std::vector<uint32_t>& f, int view, int dx) {
        return !Black(PixelAt(f, w / 2 + dx, views[view].top + half / 2));
    };
    // Pad 2 is down: pad 1's team wins.
    VersusState.Fighters[1]->state = CHARA_DOWN;
    VersusState.Fighters[1]->stateTimer = 5;
    // The banner is called directly and not through the battle view, so the test has to switch to
    // 2D drawing itself.
    Set2DMode();
    Clear();
    for (int v = 0; v < 2; ++v)
        VersusDrawResultBanner(views[v], VersusState.Fighters[v]);
    std::vector<uint32_t> f = ReadFrame();
    // The win banner is 288 wide, the lose banner 312, the draw banner 400, all centred.
    EXPECT_TRUE(probe(f, 0, -100));
    // The win banner begins at x 176 and this probe reads x 170, six pixels to its left; the wider
    // lose banner begins at 164 and would cover it.
    EXPECT_FALSE(probe(f, 0, -150)) << "top: win";
    EXPECT_TRUE(probe(f, 1, -150));
    EXPECT_FALSE(probe(f, 1, -180)) << "bottom: lose";
    // Both down: a draw in both views.
    VersusState.Fighters[0]->state = CHARA_DOWN;
    VersusState.Fighters[0]->stateTimer = 5;
    // The earlier banners must be wiped first, or their pixels would still be there under the new
    // ones.
    Clear();
    for (int v = 0; v < 2; ++v)
        VersusDrawResultBanner(views[v], VersusState.Fighters[v]);
    f = ReadFrame();
    EXPECT_TRUE(probe(f, 0, -180));
    EXPECT_TRUE(probe(f, 1, -180));
    // Only between 4000 and 6340 ms.
    for (uint32_t t : {4000u, 6400u}) {
        // The lower bound itself is outside: at exactly 4000 nothing shows yet. Both fighters are
        // still down, so the time is what holds the banner back.
        VersusState.Flow.PhaseTimer = t;
        Clear();
        VersusDrawResultBanner(views[0], VersusState.Fighters[0]);
        EXPECT_FALSE(Drawn(ReadFrame(), 0, h)) << t;
    }
}

// Feeds the banner a hand-made flow for each moment, so no battle has to be loaded and the times
// can be tried in any order.
TEST_F(VersusDraw, TheReadyAndGoBannersFollowTheirTimeline) {
    struct Row {
        uint8_t subState, overlay;
        uint32_t t;
        bool drawn;
    };
    // Sub-state and time count together: at 800 ms the ready sub-state shows its banner while the
    // sweep shows none. The last row has the ready banner due, but under a fully opaque overlay.
    const Row rows[] = {
        {INTRO_READY, 0, 100, true},   {INTRO_READY, 0, 800, true},  {INTRO_READY, 0, 1500, true},
        {INTRO_READY, 0, 1700, false}, {INTRO_GO, 0, 2000, true},    {INTRO_GO, 0, 2600, false},
        {INTRO_SWEEP, 0, 800, false},  {INTRO_READY, 255, 800, false},
    };
    const int w = int(kWidth), h = int(kHeight);
    Set2DMode();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "sub-state " << int(r.subState) << " at " << r.t);
        // Starts zeroed for each row, so nothing but the three fields set below can decide the
        // outcome.
        CModeFlow flow{};
        flow.SubState = r.subState;
        flow.OverlayAlpha = r.overlay;
        flow.PhaseTimer = r.t;
        Clear();
        DrawBattleIntroBanner(flow);
        // The banners cover the middle of the screen, so pixel (320, 240) stands for the whole
        // banner. The opaque overlay leaves it black, just as no banner does.
        EXPECT_EQ(!Black(PixelAt(ReadFrame(), w / 2, h / 2)), r.drawn);
    }
    // The black overlay covers whatever was there.
    CModeFlow flow{};
    flow.OverlayAlpha = 255;
    // The screen is made white first. On a black screen the check would pass even if the overlay
    // were not drawn.
    FillScreenRect(nullptr, 0xFFFFFFFF);
    DrawBattleIntroBanner(flow);
    EXPECT_FALSE(Drawn(ReadFrame(), 0, h));
}

// Draws the window from a flow and a list of rows with no battle behind it, and finds its size by
// probing inside and just outside of it.
TEST_F(VersusDraw, TheMenuWindowOpensToItsRowsAndALeavingChoiceFadesToBlack) {
    const uint8_t codes[4] = {MENU_RESUME, MENU_RETRY, MENU_SELECT, MENU_LEAVE};
    const CMenuRows rows{codes, 4};
    const TexelRect screen = {0, 0, int32_t(kWidth), int32_t(kHeight)};
    // x0 is 232, the left edge that the probes count from: 20 pixels to its left must be empty, 90
    // to its right is close to the middle of the window.
    const int w = int(kWidth), h = int(kHeight), x0 = w / 2 - 88;
    Set2DMode();
    CModeFlow flow{};
    flow.MenuOpen = 1;
    flow.PhaseTimer = 200; // open, nothing chosen yet
    Clear();
    DrawBattleMenu(flow, rows, screen);
    std::vector<uint32_t> f = ReadFrame();
    // Rows are 23 pixels high and stand around the middle of the screen. The four probes fall at y
    // 206, 229, 252 and 275, about half way down each row.
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(Black(PixelAt(f, x0 + 90, h / 2 + (k - 2) * 23 + 12))) << "row " << k;
    EXPECT_TRUE(Black(PixelAt(f, x0 - 20, h / 2)));
    EXPECT_TRUE(Black(PixelAt(f, x0 + 90, h / 2 - 80))) << "above the window";
    // Half open: squeezed to half its height.
    flow.PhaseTimer = 75;
    Clear();
    DrawBattleMenu(flow, rows, screen);
    f = ReadFrame();
    // Four rows take 92 pixels, from 194 to 286. At half height that is about 217 to 263, so y 200
    // is now empty although the open window covers it, and y 235 is still drawn.
    EXPECT_TRUE(Black(PixelAt(f, x0 + 90, h / 2 - 40)));
    EXPECT_FALSE(Black(PixelAt(f, x0 + 90, h / 2 - 5)));
    // A confirmed leaving choice: black over everything at the overlay's alpha.
    flow.SubState = 1;
    flow.OverlayAlpha = 255;
    // White again, so that a black frame can come from the overlay alone; it has to cover the menu
    // window as well.
    FillScreenRect(nullptr, 0xFFFFFFFF);
    DrawBattleMenu(flow, rows, screen);
    EXPECT_FALSE(Drawn(ReadFrame(), 0, h));
}
} // namespace
