// The ten data packs of the Data folder, open for the whole run.
#pragma once

#include "shell/pack_file.h"
#include "shell/resource_catalogue_table.h"

// Pack paths by pack index (GameData first).
extern const char* const DataPackPaths[DATA_PACK_COUNT];

// The ten pack readers, GameData first.
CPackFile* GetPackFiles();
// Opens the ten packs in index order; 0 at the first that does not open (the ones before it
// stay open), 1 when all are open.
int OpenDataPacks();
// Closes the ten packs in the shut-down order.
void CloseDataPacks();
