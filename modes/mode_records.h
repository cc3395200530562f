// The save of the records the modes keep in the settings file (mission progress, story unlock
// bits, the survival best). A save that fails keeps everything in memory and shows a one-line
// notice until a later save succeeds; every save writes the whole state again.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

// Writes the settings file; true when it reached the disk.
bool SaveModeRecords();
// True while the last save failed.
bool ModeRecordsUnsaved();
// The notice shown meanwhile.
extern const char RecordsUnsavedText[];
// The notice along the bottom of the screen while the last save failed.
void DrawRecordsUnsavedNotice(const TexelRect& screen, uint8_t alpha);
// Forgets a failed save (a new run of the game starts saved).
void ResetModeRecordsNotice();
