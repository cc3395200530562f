// The team plates at the top of a battle view, each with a pip per stock the team has left.
#include "engine/graphics/draw_front.h"
#include "fighter/chara.h"
#include "fighter/hud_atlas.h"

void DrawTeamStockIcons(const int32_t* rect, uint8_t teamCount, const uint8_t* plates,
                        const uint8_t* stocks) {
    if (!rect || !plates || !stocks) return;
    const float centre = rect[2] == 640 ? 320.0f : rect[2] == 800 ? 400.0f : 512.0f;
    const float x0 = centre - (teamCount == 3 ? 144.0f : teamCount == 4 ? 202.0f : 96.0f);
    const float x = float(rect[0]), y = float(rect[1]);
    for (uint8_t t = 0; t < teamCount; ++t) {
        DrawSprite(x + x0 + 96.0f * t, y + 4, HudTeamPlate(plates[t]), 0xFFFFFFFF, 0, HUD_ATLAS);
        for (uint8_t s = 0; s < stocks[t]; ++s)
            DrawSprite(x + x0 + 20.0f + 96.0f * t + 14.0f * s, y + 12, HudStockPip(plates[t]), 0xFFFFFFFF, 0,
                       HUD_ATLAS);
    }
}
