// The tool's own defaults: those of its options page and those of a new settings file.
#pragma once

#include "shell/config_file.h"

// The options page's "初期設定に戻す": display, sound and game options; the spare word,
// control methods and button maps are left alone.
void SetOptionDefaults(tag_KLDCONFIG* config);
// A new settings file as the tool makes it: the game's new file, with the tool's options
// (the barrier around the fighters whatever the display) and both players on the joypad.
void SetNewConfigDefaults(tag_KLDGAMECONFIG* file);
