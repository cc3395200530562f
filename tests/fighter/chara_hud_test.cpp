// The viewer's display on the offscreen device, read back: the HP bar's strip and pips by
// sixths, the MP, skill and escape gauges, the white-out, the clock, counter and combo digits,
// the training read-out and its key, the radar's walls kept inside its circle, the burst
// ring's vertices, and the status panels of the others.
#include "battle/stage_file.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/text_texture.h"
#include "engine/input/input.h"
#include "fighter/chara_hud.h"
#include "fighter/hud_atlas.h"
#include "fighter/player_chara.h"
#include "platform/gfx/gfx.h"
#include "tests/support/battle_view_fixture.h"
#include "tools/sample_content/battle_art.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {
// Left, top, right and bottom edges in pixels, not a width and height; WhiteOutCoversTheViewOnly
// passes a rectangle that starts at (320, 240) in the same form.
const int32_t kView[4] = {0, 0, 640, 480};

// The colour the sample atlas gives a bar cell.
uint32_t BarColour(const TexelRect* rect) {
    // Called without a buffer, ListHudCells gives the number of cells, so the first call sizes the
    // vector and the second fills it.
    std::vector<CHudCell> cells(ListHudCells(nullptr, 0));
    ListHudCells(cells.data(), uint32_t(cells.size()));
    // A cell matches only when its atlas and all four edges agree. No match gives 0, which callers
    // either assert against or take to mean that there is no such cell.
    for (const CHudCell& c : cells)
        if (c.atlas == HUD_ATLAS && c.rect.left == rect->left && c.rect.top == rect->top &&
            c.rect.right == rect->right && c.rect.bottom == rect->bottom)
            return c.colour;
    return 0;
}

// Fixture with one fighter, f, as the viewer. A test sets f's fields, calls DrawHud and measures
// the returned pixels; the fields keep their values from one DrawHud to the next, so rows set
// whatever they depend on.
class Hud : public BattleView {
  protected:
    CPlayerChara* f = nullptr;
    void SetUp() override {
        BattleView::SetUp();
        f = AddFighter(0, 0, 0);
        ASSERT_NE(f, nullptr);
        f->name[0] = 0; // the name plate, not text
    }
    std::vector<uint32_t> DrawHud(float battleTime = 0, uint32_t clock = 0, CChara** others = nullptr,
                                  uint8_t count = 0, const int32_t* rect = kView) {
        // Clearing to opaque black before each draw keeps frames independent and lets the tests
        // read black as "nothing drawn here".
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
        Set2DMode();
        SetBlendMode(BLEND_ALPHA);
        f->DrawHud(stage, &cameras[0], rect, others, count, battleTime, clock);
        return ReadFrame();
    }
    // The digit of a cell drawn with its top left at (x, y): the atlas digit whose ink matches
    // the bright pixels there best (columns left of the screen are not compared).
    static int ReadDigit(const std::vector<uint32_t>& frame, int x, int y, bool large) {
        // Static, so the atlas is built once and shared by all later calls.
        static const std::vector<uint32_t> atlas = HudAtlasPixels(HUD_ATLAS);
        // The starting minimum is above any possible count of wrong pixels, so the first digit
        // tried always replaces it and the result is always 0 to 9, even where no digit was drawn.
        int best = -1, fewest = 1 << 30;
        for (uint32_t d = 0; d < 10; ++d) {
            const TexelRect* r = large ? HudLargeDigit(d) : HudSmallDigit(d);
            int wrong = 0;
            for (int ty = r->top; ty < r->bottom; ++ty)
                for (int tx = r->left; tx < r->right; ++tx) {
                    const int px = x + tx - r->left, py = y + ty - r->top;
                    if (px < 0 || px >= int(kWidth) || py < 0 || py >= int(kHeight)) continue;
                    const uint32_t t = atlas[size_t(ty) * 1024 + size_t(tx)];
                    // Ink is opaque and strong in red and green. Blue is left out, so white and
                    // yellow both count; the frame's test below needs no alpha, as the background
                    // is black.
                    const bool ink = (t >> 24) > 128 && Red(t) > 150 && Green(t) > 150;
                    const uint32_t p = PixelAt(frame, px, py);
                    // Ink missing from the frame and bright pixels outside the ink both count as
                    // wrong. Without the second kind, a thin digit could match inside a fuller
                    // one.
                    wrong += ink != (Red(p) > 150 && Green(p) > 150);
                }
            if (wrong < fewest) {
                fewest = wrong;
                best = int(d);
            }
        }
        return best;
    }
    // Each x is the left edge of one digit in reading order; all of them share the top edge y.
    std::string ReadSmallDigits(const std::vector<uint32_t>& frame, std::initializer_list<int> xs, int y) {
        std::string s;
        for (int x : xs)
            s += char('0' + ReadDigit(frame, x, y, false));
        return s;
    }
};
} // namespace

// The lengths fit a sixth of 166, the whole part of 1000 / 6. 249 / 166 is 1.5: one pip and half
// of the 182-pixel strip, 91. 500 / 166 is 3.012: three pips and 2 pixels. 664 is exactly 4
// sixths, so its strip is empty. At 1000 the pips stop at five and the strip is capped at its full
// width.
TEST_F(Hud, HpBarInSixths) {
    ASSERT_EQ(f->maxHp, 1000);
    const struct {
        const char* name;
        float hp, shownHp;
        // Picks the colour that is counted, so a row of length 0 says that this strip's colour is
        // absent, not that the bar is blank.
        uint32_t strip; // which sixth's strip shows
        int length, pips, trail;
    } rows[] = {
        {"full: five pips and the last strip whole", 1000, 1000, 4, 182, 5, 0},
        {"a sixth and a half", 249, 249, 1, 91, 1, 0},
        {"half", 500, 500, 3, 2, 3, 0},
        {"on a sixth's boundary", 664, 664, 4, 0, 4, 0},
        {"a trail two sixths above: no current strip", 583, 915, 3, 0, 3, 182},
        {"no HP: nothing", 0, 0, 0, 0, 0, 0},
    };
    const uint32_t trailColour = BarColour(HudPictureRect(HUD_HP_TRAIL));
    const uint32_t pipColour = BarColour(HudPictureRect(HUD_HP_PIP));
    for (const auto& row : rows) {
        f->hp = row.hp;
        // The trail depends on shownHp standing above hp: 915 and 583 are 5.5 and 3.5 sixths, so
        // the trail fills the whole strip. Equal values leave no trail.
        f->shownHp = row.shownHp;
        const std::vector<uint32_t> frame = DrawHud();
        const uint32_t colour = BarColour(HudHpStrip(row.strip));
        ASSERT_NE(colour, 0u);
        // Two pixels below the bar's top edge at 440. Only this one row is counted, so the number
        // of matching pixels is the strip's length.
        const int y = 480 - 40 + 2;
        auto near = [](uint32_t want) { return [want](uint32_t p) { return ColourDistance(p, want) < 30; }; };
        EXPECT_NEAR(Count(frame, 100, y, 320, y + 1, near(colour)), row.length, 1) << row.name;
        EXPECT_NEAR(Count(frame, 100, y, 320, y + 1, near(trailColour)), row.trail, 1) << row.name;
        // Pips are 8 pixels apart and each is sampled 6 pixels in. Six places are looked at
        // although at most five pips show, so a sixth would be noticed.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(ColourDistance(PixelAt(frame, 120 + 8 * i + 6, 480 - 48), pipColour) < 40, i < row.pips)
                << row.name << " pip " << i;
    }
}

TEST_F(Hud, ClockCounterAndComboDigits) {
    // With the last argument 1 the time is split into minutes, seconds and hundredths: 65.25 gives
    // 01, 05 and 25. A quarter second is exact in a float, so the hundredths cannot round down to
    // 24.
    const std::vector<uint32_t> clock = DrawHud(65.25f, 1);
    EXPECT_EQ(ReadSmallDigits(clock, {12, 36}, 16), "01") << "minutes";
    EXPECT_EQ(ReadSmallDigits(clock, {66, 92}, 16), "05") << "seconds";
    EXPECT_EQ(ReadSmallDigits(clock, {124, 148}, 16), "25") << "hundredths";

    // With the last argument 0 the time is a plain count of seconds, cut and not rounded: 123.7
    // shows 123.
    const std::vector<uint32_t> counter = DrawHud(123.7f, 0);
    EXPECT_EQ(ReadSmallDigits(counter, {12, 32, 52}, 16), "123");
    // From 999 on the endless sign stands where the digits were.
    const std::vector<uint32_t> endless = DrawHud(999.0f, 0);
    // ReadDigit names some digit for any picture, so the sign can only be shown to read
    // differently from 123; the bright pixels counted next prove that something is drawn there at
    // all.
    EXPECT_NE(ReadSmallDigits(endless, {12, 32, 52}, 16), ReadSmallDigits(counter, {12, 32, 52}, 16));
    EXPECT_GT(Count(endless, 24, 16, 72, 48, IsBright), 10);

    // Large digits stand 36 pixels apart, units at 44 and tens at 8. The hundreds of 123 would
    // start at -28, left of the screen, so only the 3 and the 2 are read.
    f->hitCount = 123;
    f->hitCountTime = 0.5f; // no swell
    const std::vector<uint32_t> combo = DrawHud(0, 1);
    EXPECT_EQ(ReadDigit(combo, 44, 60, true), 3);
    EXPECT_EQ(ReadDigit(combo, 8, 60, true), 2);
    f->hitCount = 7;
    const std::vector<uint32_t> seven = DrawHud(0, 1);
    EXPECT_EQ(ReadDigit(seven, 44, 60, true), 7);
    EXPECT_EQ(Count(seven, 8, 60, 44, 100, IsBright), 0) << "no tens digit below 10";
}

TEST_F(Hud, RadarWallsStayInsideItsCircle) {
    ASSERT_TRUE(UseStage(0));
    // A stage so large that its walls' lines reach past the radar's circle.
    stage->GetHalfExtents()->Set(700, 100, 700);
    // With the viewer in the middle, the walls are equally far off on every side and their lines
    // lie evenly about the radar's centre.
    f->position.Set(0, 0, 0);
    const std::vector<uint32_t> frame = DrawHud();
    const float cx = 640 - 79, cy = 8 + 60;
    // The line of a wall 700 units off, 6.25 pixels in from the radar's edge.
    const int x = int(cx + 53.75f);
    EXPECT_TRUE(IsBright(PixelAt(frame, x, int(cy) + 2))) << "inside the circle";
    EXPECT_FALSE(IsBright(PixelAt(frame, x, int(cy) + 30))) << "past the circle";
    EXPECT_FALSE(IsBright(PixelAt(frame, x, int(cy) - 30))) << "past the circle";
    // Walls beyond 800 units draw no line: inside the circle only the viewer's own arrow shows.
    auto lines = [&](const std::vector<uint32_t>& fr) {
        int n = 0;
        // Counts bright pixels within 54.5 of the centre, short of the radius of 60, and skips the
        // square of 9 pixels each way that holds the viewer's arrow. The wall lines at 53 still
        // pass through this area.
        for (int y = int(cy) - 55; y <= int(cy) + 55; ++y)
            for (int px = int(cx) - 55; px <= int(cx) + 55; ++px)
                if (std::hypot(px - cx, y - cy) < 54.5f && (std::abs(px - cx) > 9 || std::abs(y - cy) > 9))
                    n += IsBright(PixelAt(fr, px, y));
        return n;
    };
    // Shows that the count does see wall lines, without which the 0 expected for the larger stage
    // would prove nothing.
    EXPECT_GT(lines(frame), 20);
    stage->GetHalfExtents()->Set(900, 100, 900);
    EXPECT_EQ(lines(DrawHud()), 0);
    stage->GetHalfExtents()->Set(250, 100, 250);
}

TEST_F(Hud, BurstRingVertices) {
    // Two vertices for each pair, the outer one first. The longest row here fills 55 pairs, that
    // is 110 vertices.
    CScreenColourVertex v[2 * HUD_RING_PAIRS];
    const struct {
        const char* name;
        float gauge;
        uint32_t pairs;
        float lastDegrees;
    } rows[] = {
        {"full: every segment, no closing pair", 100, 54, 53 * 5.0185184f + 2},
        {"half: 28 segments and the closing pair", 50, 29, 137.5f},
        {"just below full: 54 segments and the closing pair", 99.99f, 55, 99.99f * 0.54f * 5.0185184f + 2},
        {"a sliver", 0.5f, 2, 0.5f * 0.54f * 5.0185184f + 2},
    };
    // A gauge g covers g * 0.54 segments. At 50 that is 27: one more segment is begun, making 28,
    // and a closing pair makes 29, the last at 27 * 5.0185184 + 2 = 137.5 degrees. At 99.99 it is
    // 53.99, so 54 segments and 55 pairs. Exactly 100 ends with pair 53 and has no closing pair.
    for (const auto& row : rows) {
        const uint32_t pairs = BuildBurstRing(row.gauge, false, 10, 400, v);
        ASSERT_EQ(pairs, row.pairs) << row.name;
        const CScreenColourVertex& outer = v[2 * (pairs - 1)];
        const CScreenColourVertex& inner = v[2 * (pairs - 1) + 1];
        // The x and y passed in are the left and bottom of the ring's place, so the centre is to
        // the right of x and above y: (77.5, 331.5).
        const float cx = 10 + 67.5f, cy = 400 - 68.5f;
        // atan2 answers within half a turn either way, so the expected angle is folded into the
        // same range: 267.98 degrees becomes -92.02.
        EXPECT_NEAR(std::atan2(outer.y - cy, outer.x - cx),
                    std::remainder(row.lastDegrees, 360.0f) * kDegToRad, 1e-3)
            << row.name;
        EXPECT_NEAR(std::hypot(outer.x - cx, outer.y - cy), 53, 1e-3) << row.name;
        EXPECT_NEAR(std::hypot(inner.x - cx, inner.y - cy), 47, 1e-3) << row.name;
    }
    BuildBurstRing(100, false, 0, 0, v);
    EXPECT_EQ(v[0].diffuse, 0xFFB40000u) << "red 180 at the start";
    // Index 2 * 53 is the outer vertex of the last of the 54 pairs, as each pair takes two places.
    EXPECT_EQ(v[2 * 53].diffuse, 0xFFFD0000u) << "red 253 at the end";
    BuildBurstRing(100, true, 0, 0, v);
    EXPECT_EQ(v[0].diffuse, 0xFFB4B4B4u) << "flashing in the burst";
}

TEST_F(Hud, StatusPanelsOfTheFirstSixOthersTopDown) {
    CChara* others[7];
    // Only three fighters are made; places 3 to 6 repeat them in order, so place 6 holds the first
    // one again. That gives seven entries, one more than the panels that may show.
    for (uint8_t i = 0; i < 7; ++i) {
        others[i] = i < 3 ? AddFighter(i + 1, uint8_t(i + 1), 1) : nullptr;
        if (!others[i]) others[i] = others[i % 3];
    }
    // Distinct faces by roster entry: the panel's small face tells whose it is.
    for (uint8_t i = 0; i < 3; ++i) {
        // The index is changed after the fighter is made, so the display must look up the face
        // from it at drawing time.
        others[i]->rosterIndex = uint8_t(10 + i);
        others[i]->name[0] = 0;
    }
    const std::vector<uint32_t> frame = DrawHud(0, 0, others, 7);
    const std::vector<uint32_t> atlas = HudAtlasPixels(HUD_ATLAS);
    // The mean colour of a patch of a picture: the face's patch on screen against its cell's.
    const auto mean = [](const std::vector<uint32_t>& px, size_t width, int x0, int y0) {
        // Sums red, green and blue over a patch of 6 by 6 pixels, hence the division by 36. A mean
        // bears small differences in filtering better than a single pixel.
        int sum[3] = {};
        for (int y = y0; y < y0 + 6; ++y)
            for (int x = x0; x < x0 + 6; ++x)
                for (int k = 0; k < 3; ++k)
                    sum[k] += int(px[size_t(y) * width + size_t(x)] >> (16 - 8 * k) & 0xFF);
        return 0xFF000000u | uint32_t(sum[0] / 36) << 16 | uint32_t(sum[1] / 36) << 8 | uint32_t(sum[2] / 36);
    };
    // k counts panels upwards from the bottom, each 48 pixels high. Panel 1 at y 432 belongs to
    // others[5], panel 6 at y 192 to others[0], so the list reads from the top down.
    for (int k = 1; k <= 7; ++k) {
        const int y0 = 480 - 48 * k;
        if (k == 7) {
            EXPECT_EQ(PixelAt(frame, 640 - 48 + 6, y0 + 20), 0xFF000000u) << "no seventh panel";
            continue;
        }
        const CChara* owner = others[6 - k];
        const TexelRect cell = HudSmallFace(owner->rosterIndex);
        // The same offset of (4, 16) is used in the panel and in the atlas cell, so the patches
        // agree only if the face is drawn unscaled from the panel's corner.
        const uint32_t seen = mean(frame, 640, 640 - 48 + 4, y0 + 16);
        const uint32_t face = mean(atlas, 1024, cell.left + 4, cell.top + 16);
        EXPECT_LT(ColourDistance(seen, face), 30) << "panel " << k;
    }
    // And the three faces differ from each other.
    for (uint8_t i = 0; i < 3; ++i) {
        // If two faces had nearly the same mean colour, the match above could not tell a wrong
        // order of panels from the right one.
        const TexelRect a = HudSmallFace(others[i]->rosterIndex),
                        b = HudSmallFace(others[(i + 1) % 3]->rosterIndex);
        EXPECT_GT(ColourDistance(mean(atlas, 1024, a.left + 4, a.top + 16),
                                 mean(atlas, 1024, b.left + 4, b.top + 16)),
                  30);
    }
}

namespace {
// Pixels of a row near a bar cell's colour.
int RunOf(const std::vector<uint32_t>& frame, int x0, int x1, int y, uint32_t colour) {
    // Counts every pixel in the range whose channel differences add up to less than 30; they need
    // not be adjacent. Alpha is ignored and the frame is taken to be 640 wide.
    int n = 0;
    for (int x = x0; x < x1; ++x) {
        const uint32_t p = frame[size_t(y) * 640 + size_t(x)];
        const int d = std::abs(int(p >> 16 & 0xFF) - int(colour >> 16 & 0xFF)) +
                      std::abs(int(p >> 8 & 0xFF) - int(colour >> 8 & 0xFF)) +
                      std::abs(int(p & 0xFF) - int(colour & 0xFF));
        n += d < 30;
    }
    return n;
}
} // namespace

TEST_F(Hud, MpSkillAndEscapeGauges) {
    const uint32_t mpColour = BarColour(HudPictureRect(HUD_MP));
    const uint32_t gaugeColour = BarColour(HudPictureRect(HUD_SKILL_GAUGE));
    const uint32_t meterColour = BarColour(HudPictureRect(HUD_SKILL_METER));
    const uint32_t escapeColour = BarColour(HudPictureRect(HUD_ESCAPE));
    // BarColour gives 0 for an unknown cell, and RunOf would then match the black background, so
    // each colour must be found before anything is counted.
    ASSERT_NE(mpColour, 0u);
    ASSERT_NE(gaugeColour, 0u);
    ASSERT_NE(meterColour, 0u);
    ASSERT_NE(escapeColour, 0u);
    // MP: a strip 176 wide cut at mp / 100.
    const struct {
        const char* name;
        float mp;
        int length;
    } mpRows[] = {
        {"full", 100, 176}, {"half", 50, 88}, {"a tenth", 10, 17}, {"none", 0, 0}, {"past full", 180, 176},
    };
    // The cut falls at 176 * mp / 100: 10 gives 17.6, counted as 17 with one pixel of tolerance.
    // 180 is held at the full 176.
    for (const auto& row : mpRows) {
        f->mp = row.mp;
        EXPECT_NEAR(RunOf(DrawHud(), 90, 300, 480 - 24 + 2, mpColour), row.length, 1) << "MP " << row.name;
    }
    f->mp = 100;

    // Skill slots: each gauge 31 wide, the ready mark beside a full one; the meter of a charge
    // (or of a stored one) over the gauge of its slot.
    const struct {
        const char* name;
        float gauges[3];
        uint8_t charging, stored, slot;
        float meter;
        int gaugeLength[3], meterLength;
    } skillRows[] = {
        {"gauges filling", {0.5f, 0, 1}, 0, 0, 0, 0, {15, 0, 31}, 0},
        {"a charge under way", {0, 0, 0}, 1, 0, 1, 0.5f, {0, 0, 0}, 15},
        {"a stored charge", {0, 0, 0}, 0, 1, 2, 0.25f, {0, 0, 0}, 7},
        {"no meter without a charge", {0, 0, 0}, 0, 0, 1, 0.5f, {0, 0, 0}, 0},
    };
    const int y = 480 - 50 + 1;
    // Lengths are the value times 31, cut to whole pixels: 0.5 gives 15 and 0.25 gives 7. The last
    // row keeps a meter of 0.5 with both flags clear, to show that the value alone draws nothing.
    for (const auto& row : skillRows) {
        for (int i = 0; i < 3; ++i)
            f->skillGauges[i] = row.gauges[i];
        f->skillStateFlag = row.charging;
        f->skillTimedFlag = row.stored;
        f->skillSlot = row.slot;
        f->skillMeter = row.meter;
        const std::vector<uint32_t> frame = DrawHud();
        for (int i = 0; i < 3; ++i) {
            // Gauges start 44 pixels apart. The range searched, from x - 2 to x + 34, is wider
            // than a gauge but does not reach the next one, so a gauge that is too long is noticed
            // and a neighbour is not counted.
            const int x = 177 + 44 * i;
            EXPECT_NEAR(RunOf(frame, x - 2, x + 34, y, gaugeColour), row.gaugeLength[i], 1)
                << row.name << ": gauge " << i;
            EXPECT_NEAR(RunOf(frame, x - 2, x + 34, y, meterColour), i == row.slot ? row.meterLength : 0, 1)
                << row.name << ": meter over gauge " << i;
            const uint32_t ready = BarColour(HudSkillReady(uint32_t(i)));
            // A ready mark without a listed colour cannot be told from the background, so its
            // check is left out.
            if (ready == 0) continue;
            // The marks are 43 pixels apart, not 44 like the gauges, and are sampled 3 pixels
            // inside their corner.
            const bool shown = ColourDistance(PixelAt(frame, 168 + 43 * i + 3, 480 - 51 + 3), ready) < 30;
            EXPECT_EQ(shown, row.gauges[i] >= 1) << row.name << ": ready mark " << i;
        }
    }
    f->skillStateFlag = f->skillTimedFlag = 0;
    f->skillMeter = 0;

    // Escape: a strip 100 wide, flashing white when an escape can be afforded (the burst
    // needed falls as HP is lost).
    const struct {
        const char* name;
        float gauge, mp, burst, hp;
        int length;
        bool flash;
    } escapeRows[] = {
        {"half", 0.5f, 100, 100, 1000, 50, false},
        {"full and affordable", 1, 15, 55, 1000, 100, true},
        {"a little short of burst", 1, 100, 54, 1000, 100, false},
        {"short of MP", 1, 14, 100, 1000, 100, false},
        {"at half HP less burst will do", 1, 100, 40, 500, 100, true},
        {"out of HP: nothing", 1, 100, 100, 0, 0, false},
        {"empty: nothing", 0, 100, 100, 1000, 0, false},
    };
    f->msCounter = 750; // the flash at its brightest
    // The rows sit on both sides of the limits: at full HP, 15 MP and 55 burst are enough, while
    // 14 MP or 54 burst is not. At half HP a burst of 40 is enough.
    for (const auto& row : escapeRows) {
        f->escapeGauge = row.gauge;
        f->mp = row.mp;
        f->burstGauge = row.burst;
        // shownHp follows hp so that the HP bar has no trail in these frames.
        f->hp = f->shownHp = row.hp;
        const std::vector<uint32_t> frame = DrawHud();
        const int ey = 480 - 14 + 1;
        // While flashing, the strip is nearly white and its own colour must be gone from the row,
        // so the length is compared only in rows that do not flash.
        if (row.flash) {
            const uint32_t p = PixelAt(frame, 150, ey);
            EXPECT_GT(ColourDistance(p, escapeColour), 100) << row.name;
            EXPECT_TRUE(IsBright(p)) << row.name;
            EXPECT_EQ(RunOf(frame, 90, 300, ey, escapeColour), 0) << row.name;
        } else {
            EXPECT_NEAR(RunOf(frame, 90, 300, ey, escapeColour), row.length, 1) << row.name;
        }
    }
}

// The display fades up from white: the view's rectangle (and only it) under white of the
// remaining time's alpha, the display drawn over it.
TEST_F(Hud, WhiteOutCoversTheViewOnly) {
    // The lower right quarter of the screen, given by its edges.
    const int32_t quarter[4] = {320, 240, 640, 480};
    const struct {
        const char* name;
        float time;
        int grey;
    } rows[] = {
        {"none", 0, 0},
        {"half", 0.5f, 127},
        {"a quarter", 0.25f, 63},
        {"more than a second: white", 1.5f, 255},
    };
    // Over black, the grey seen equals the white's alpha, which is the time times 255: 0.5 gives
    // 127 and 0.25 gives 63. From one second on it stays at 255.
    for (const auto& row : rows) {
        f->displayTime = row.time;
        const std::vector<uint32_t> frame = DrawHud(0, 0, nullptr, 0, quarter);
        const uint32_t inside = PixelAt(frame, 470, 335);
        EXPECT_NEAR(Red(inside), row.grey, 2) << row.name;
        EXPECT_NEAR(Blue(inside), row.grey, 2) << row.name;
        // This point is both left of the view and above it; the next lies within the view's
        // columns and is only above it.
        EXPECT_EQ(PixelAt(frame, 100, 100), 0xFF000000u) << row.name << ": outside the view";
        EXPECT_EQ(PixelAt(frame, 470, 100), 0xFF000000u) << row.name << ": outside the view";
        // The panel stands over the white.
        const uint32_t mp = BarColour(HudPictureRect(HUD_MP));
        // The panel moves with the view's left edge but is not scaled: the MP strip is still 176
        // pixels long in a view half as wide.
        EXPECT_NEAR(RunOf(frame, 400, 620, 480 - 24 + 2, mp), 176, 1) << row.name;
    }
    f->displayTime = 0;
}

namespace {
// The training read-out is drawn as text, so this fixture adds a text texture. It is made after
// the base set-up and freed before the base tear-down.
class HudTraining : public Hud {
  protected:
    void SetUp() override {
        Hud::SetUp();
        ASSERT_EQ(InitTextTexture(512, 512, "SIMHEI", 22), 1);
    }
    void TearDown() override {
        FreeTextTexture();
        Hud::TearDown();
    }
    // Pixels of [x0, x1) x [y0, y1) that differ between two frames.
    static int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int x1, int y0,
                       int y1) {
        // Counts pixels that are not exactly equal, which finds text of any colour without knowing
        // the shape of its letters.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += PixelAt(a, x, y) != PixelAt(b, x, y);
        return n;
    }
};
} // namespace

// The read-out of a training fighter: "Damage", the damage dealt (six digits at most) and the
// last combo's damage (four at most), right-aligned digit by digit.
TEST_F(HudTraining, DamageReadOut) {
    f->training = 1;
    f->hudToggle = 0;
    // The baseline is the same training fighter with the read-out switched off, so what differs
    // later comes from the read-out alone.
    const std::vector<uint32_t> off = DrawHud();
    f->hudToggle = 1;
    const struct {
        const char* name;
        uint32_t damage, combo;
        int damageDigits, comboDigits;
    } rows[] = {
        {"one digit each", 7, 3, 1, 1},
        {"six digits", 123456, 1234, 6, 4},
        {"past six digits only six show", 1234567, 12345, 6, 4},
        {"zero shows its digit", 0, 0, 1, 1},
    };
    for (const auto& row : rows) {
        f->stats.counters[STAT_DAMAGE_DEALT] = row.damage;
        f->stats.counters[STAT_COMBO_DAMAGE] = row.combo;
        const std::vector<uint32_t> on = DrawHud();
        EXPECT_GT(Changed(off, on, 88, 150, 10, 28), 20) << row.name << ": the label";
        // Digit 0 is the rightmost, at x 226, and each further one is 12 pixels to the left. Seven
        // places are checked, so the seventh digit of 1234567 must be missing. This tells whether
        // a digit is there, not which one it is.
        for (int i = 0; i < 7; ++i) {
            const int x = 226 - 12 * i;
            EXPECT_EQ(Changed(off, on, x + 1, x + 11, 10, 28) > 0, i < row.damageDigits)
                << row.name << ": damage digit " << i;
            EXPECT_EQ(Changed(off, on, x + 1, x + 11, 28, 44) > 0, i < row.comboDigits)
                << row.name << ": combo digit " << i;
        }
    }
    // Nothing for a fighter out of training, whatever its switch says.
    f->training = 0;
    // hudToggle is still 1 here; the frame must equal that of a training fighter with the switch
    // off.
    const std::vector<uint32_t> notTraining = DrawHud();
    f->training = 1;
    f->hudToggle = 0;
    EXPECT_EQ(Changed(DrawHud(), notTraining, 0, 640, 0, 60), 0);
}

// F1 in training switches the read-out on and off, once for each press.
TEST_F(HudTraining, F1SwitchesTheReadOut) {
    // Key states come from the test instead of a real keyboard. Injection is turned on and reset
    // before InitInput, so input starts with no key held.
    InputInjectEnable(true);
    InputInjectReset();
    ASSERT_EQ(InitInput(nullptr), 1);
    // One game frame: the key is set, UpdateInput takes it in, the fighter's Update acts on it,
    // and only then is the display drawn. In another order the picture would lag behind the key.
    auto frameWithF1 = [&](bool down) {
        InputInjectKey(DIK_F1, down);
        UpdateInput();
        f->Update(GetPlayerInput(0), &cameras[0], nullptr, 0);
        return DrawHud();
    };
    f->training = 1;
    f->hudToggle = 0;
    f->stats.counters[STAT_DAMAGE_DEALT] = 4321;
    // Serves as the picture without the read-out, and also as a frame with the key up, so that the
    // next call is a fresh press.
    const std::vector<uint32_t> off = frameWithF1(false);
    auto shown = [&](const std::vector<uint32_t>& frame) {
        // Looks only at the label and the damage line, and asks for more than 20 changed pixels.
        int n = 0;
        for (int y = 10; y < 28; ++y)
            for (int x = 88; x < 240; ++x)
                n += PixelAt(frame, x, y) != PixelAt(off, x, y);
        return n > 20;
    };
    EXPECT_TRUE(shown(frameWithF1(true))) << "the first press";
    // The switch acts on the change from up to down: holding the key or letting it go keeps the
    // read-out on, and only the second press turns it off.
    EXPECT_TRUE(shown(frameWithF1(true))) << "held: no second switch";
    EXPECT_TRUE(shown(frameWithF1(false)));
    EXPECT_FALSE(shown(frameWithF1(true))) << "the next press";
    // The key is released and injection is reset and turned off again, so no held key or injected
    // input carries over into a later test.
    frameWithF1(false);
    ShutdownInput();
    InputInjectReset();
    InputInjectEnable(false);
}
