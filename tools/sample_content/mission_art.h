// The sample pictures of the mission and survival scenes: what they cut from the window
// frame's texture, painted where the scenes' table cuts them.
#pragma once

#include "tools/sample_content/sheet_art.h"

#include <string>
#include <vector>

// Adds the scenes' pictures when the entry is the texture they draw from.
void AddMissionSheetAreas(const std::string& entry, std::vector<SheetArea>* areas);
