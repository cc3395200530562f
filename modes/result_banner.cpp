// The result banner: the console texture's WIN, LOSE or DRAW picture centred in the view.
#include "modes/result_banner.h"
#include "engine/graphics/draw_front.h"
#include "modes/battle_pictures.h"

#include <algorithm>

namespace {
// Turns the wind-down timer into the size and opacity of one sprite, with no state kept between
// calls: the same timer gives the same picture. The phases meet at size 1 and full alpha, so
// nothing jumps between them.
const uint32_t kFromMs = 4000, kToMs = 6340;
const float kInMs = 4320, kOutMs = 5820;
} // namespace

void DrawResultBanner(const TexelRect& rect, uint8_t viewerTeam, uint8_t winnerTeam, uint32_t phaseTimer) {
    if (phaseTimer <= kFromMs || phaseTimer > kToMs) return;
    const bool draw = winnerTeam == RESULT_DRAW_TEAM, win = !draw && viewerTeam == winnerTeam;
    const ModePicture& p = BattlePicture(draw ? BP_DRAW : win ? BP_WIN : BP_LOSE);
    const float w = float(rect.right - rect.left), h = float(rect.bottom - rect.top);
    const float x = float(rect.left) + w / 2 - (draw ? 200.0f : win ? 144.0f : 156.0f);
    const float y = float(rect.top) + h / 2 - (draw || win ? 64.0f : 56.0f);
    const float t = float(phaseTimer);
    float sx = 1, sy = 1, alpha = 1;
    if (t <= kInMs) {
        const float u = (t - float(kFromMs)) / (kInMs - float(kFromMs));
        // At 4160 u is 0.5: a win is 2.5 times its size both ways, the others 2.5 wide and half
        // high.
        sx = 4 - 3 * u, sy = win ? 4 - 3 * u : u, alpha = u;
    } else if (t > kOutMs) {
        // At 6340 u is 520 / 640 = 0.8125, so the last frame is 3.44 wide with alpha 47.
        const float u = (t - kOutMs) / 640;
        sx = 1 + 3 * u, sy = 1 - u, alpha = 1 - u;
    }
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    DrawSpriteScaledXY(x, y, &p.rect, sx, sy, a << 24 | 0xFFFFFFu, 0, 1, 1, p.texture);
}
