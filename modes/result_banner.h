// The win, lose or draw banner a battle mode shows in a view during its wind-down: it grows in
// from 4 s, holds, and stretches out until 6.34 s.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

// The winner team value of a battle nobody won.
enum : uint8_t { RESULT_DRAW_TEAM = 4 };

// The banner of the viewer's team over the view `rect`, for the wind-down's timer in ms.
void DrawResultBanner(const TexelRect& rect, uint8_t viewerTeam, uint8_t winnerTeam, uint32_t phaseTimer);
