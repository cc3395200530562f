// The team plates at the top of a view and a pip per stock left, placed by the view's width.
#include "engine/graphics/render_state.h"
#include "fighter/chara.h"
#include "fighter/hud_atlas.h"
#include "platform/gfx/gfx.h"
#include "tests/support/battle_view_fixture.h"

#include <gtest/gtest.h>

namespace {
// Draws the team plates for several view widths and team counts into a cleared frame, then samples
// single pixels for plate colour, lit pips and the edge of the row. In the expected positions
// plates stand 96 pixels apart, and two or three teams are centred: 1024 / 2 - 2 * 48 = 416.
class TeamStocks : public BattleView {};
} // namespace

TEST_F(TeamStocks, PlatesAndPipsByWidthAndTeamCount) {
    const struct {
        const char* name;
        int32_t width;
        uint8_t teams;
        int firstPlate;
    } rows[] = {
        {"4 teams on 800", 800, 4, 198},
        {"4 teams on 640", 640, 4, 118},
        {"3 teams on 640", 640, 3, 176},
        {"2 teams on 1024", 1024, 2, 416},
    };
    const uint8_t plates[4] = {0, 1, 2, 3}, stocks[4] = {2, 0, 1, 3};
    for (const auto& row : rows) {
        GfxClear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Set2DMode();
        SetBlendMode(BLEND_ALPHA);
        const int32_t rect[3] = {0, 0, row.width};
        DrawTeamStockIcons(rect, row.teams, plates, stocks);
        const std::vector<uint32_t> frame = ReadFrame();
        for (uint8_t t = 0; t < row.teams; ++t) {
            const int x = row.firstPlate + 96 * t;
            // Plates reaching past the frame's width are skipped, since their pixels can't be read
            // back.
            if (x + 90 >= int(kWidth)) continue;
            EXPECT_LT(ColourDistance(PixelAt(frame, x + 3, 8), HudTeamColour(t)), 40)
                << row.name << " team " << int(t);
            // Pips are 14 pixels apart; with stocks of 2, pips 0 and 1 must be bright and 2 and 3
            // dark.
            for (uint8_t s = 0; s < 4; ++s)
                EXPECT_EQ(IsBright(PixelAt(frame, x + 20 + 14 * s + 7, 16)), s < stocks[t])
                    << row.name << " team " << int(t) << " pip " << int(s);
        }
        EXPECT_EQ(PixelAt(frame, row.firstPlate - 3, 8), 0xFF000000u) << row.name;
    }
}
