// The sample pictures of a battle view: the two console atlases, every cell showing what the
// HUD cuts from it (digits in digit cells, bars for gauges, faces and name plates, frames and
// rings), the ground shadow, the trace textures of trails and afterimages, and the beam.
#pragma once

#include "engine/data_packs.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using PackEntries = std::map<std::string, std::vector<uint8_t>>;

// The ARGB pixels (1024 x 1024, top row first) of console atlas 22 or 23.
std::vector<uint32_t> HudAtlasPixels(uint16_t atlas);
// Puts the pictures into their packs in place of plain labels.
void AddBattleArt(PackEntries (&packs)[DATA_PACK_COUNT]);
