// The ten data packs of the Data folder, open for the whole run.
#pragma once

#include "engine/pack_file.h"

#include <cstdint>

// Index of each pack in the pack array.
enum DataPackIndex : uint8_t {
    PACK_GAMEDATA,
    PACK_SOUNDDATA,
    PACK_EFFECTDATA,
    PACK_STAGEDATA,
    PACK_CHARADATA,
    PACK_STORYDATA,
    PACK_EXDATA01,
    PACK_MISSIONDATA,
    PACK_LOADING,
    PACK_EXDATA02,
    DATA_PACK_COUNT
};

// Pack paths by pack index (GameData first).
extern const char* const DataPackPaths[DATA_PACK_COUNT];

// The ten pack readers, GameData first.
CPackFile* GetPackFiles();
// Opens the ten packs in index order; 0 at the first that does not open (the ones before it
// stay open), 1 when all are open.
int OpenDataPacks();
// Closes the ten packs in the shut-down order.
void CloseDataPacks();
// Test seam: called with each pack's index right after CloseDataPacks has closed it; null for
// none.
void SetDataPackCloseObserver(void (*observer)(int pack));
