// The tool's own defaults: those of its options page and those of a new settings file.
#pragma once

#include "shell/config.h"
#include "shell/game_profile.h"

// The options page's "初期設定に戻す": display, sound and game options; the spare word,
// control methods and button maps are left alone.
void SetOptionDefaults(tag_KLDCONFIG* config);
// A new settings file as the tool makes it: the option defaults, both players on the joypad
// with buttons 0..9, and empty name, lists, records and macros.
void SetNewConfigDefaults(tag_KLDCONFIG* config, CGameProfile* profile);
