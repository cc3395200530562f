// The sample pictures of the network scene's menus, painted where the scene's table cuts them
// from the window frame's texture.
#pragma once

#include "tools/sample_content/sheet_art.h"

#include <string>
#include <vector>

// Adds the scene's pictures when the entry is the texture they draw from.
void AddNetSheetAreas(const std::string& entry, std::vector<SheetArea>* areas);
