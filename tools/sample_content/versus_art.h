// The sample pictures of the versus select screens and the battle states, from the tables the
// screens cut them with: the ten select textures whole, and what the select screens and the
// battle menus add to the backdrop and console textures.
#pragma once

#include "tools/sample_content/sheet_art.h"

#include <string>
#include <vector>

// The areas of one of the select textures the versus scene loads; empty for another entry.
std::vector<SheetArea> VersusSheetAreas(const std::string& entry);
// What the versus screens and the battle states draw from the backdrop (Select_01) and the
// console (Console_01), added to the areas the other screens take from them.
void AddVersusSheetAreas(const std::string& entry, std::vector<SheetArea>* areas);
