// What each area of the sprite sheets the game draws from stands for, taken from the game's
// own sprite tables: the title, options and keys pages, the loading screens, the confirm
// overlay and the window frame.
#pragma once

#include "tools/sample_content/sheet_art.h"

#include <string>
#include <vector>

// The areas of a sheet, by pack entry name; empty for a picture the game draws whole.
std::vector<SheetArea> SheetAreas(const std::string& entry);
