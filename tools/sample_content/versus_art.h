// The sample pictures of the versus screens and the battle states: the select textures, the
// backdrop and its rings, and the console texture's banners and menus, each painted from the
// tables the screens cut them with, so every picture shows what it stands for.
#pragma once

#include "tools/sample_content/sheet_art.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The cells painted on a texture slot the versus screens or the battle menus draw from.
std::vector<SheetCell> VersusSheetCells(uint16_t texture);
// The painted textures into the main pack under their entry names.
void AddVersusPictures(std::map<std::string, std::vector<uint8_t>>& mainPack);
