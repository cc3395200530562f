// The tool's settings file: read once at start, written on every "保存".
#pragma once

#include "shell/config_file.h"

// 1 when the settings are in memory: read from the per-user file, else from the program's
// Data folder, else made new (and written) when neither exists. 0 after the messages, when a
// file is there but cannot be read whole, or is of a newer version; such a file is left as it is.
int LoadConfigFile(tag_KLDGAMECONFIG* file);
// Writes the settings to the per-user file: 1, or 0 after the message with the old file as it was.
int WriteConfigFile(const tag_KLDGAMECONFIG* file);
