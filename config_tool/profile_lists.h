// The address lists of the settings, heap arrays of a count of entries.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/game_profile.h"

// Replaces a list with these entries (null and 0 when there are none).
void SetAddressFilters(tag_KLDIPFILTER** list, uint16_t* count, const std::vector<tag_KLDIPFILTER>& entries);
// Replaces the mission records with count zeroed records (ClearedMissionCount = count).
void SetMissionRecords(CGameProfile* profile, uint8_t count);
