// The story screens' sample pictures: the select sheet, the portrait sheets, each script's
// title card pictures, painted from the story drawing's own rectangles.
#pragma once

#include "tools/sample_content/sheet_art.h"

#include <string>
#include <vector>

// The areas of a story picture; empty for any other entry.
std::vector<SheetArea> StorySheetAreas(const std::string& entry);
// The story-pack pictures the story scene itself loads (select sheet and portraits).
std::vector<std::string> StoryScenePictures();
