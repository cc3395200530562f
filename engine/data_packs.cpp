// The ten data packs.
#include "engine/data_packs.h"

namespace {
// Opens a fixed set of pack readers in index order and closes them in an order of their own. The
// readers, the paths and CloseOrder each have one entry per pack index, so a new pack needs a path
// at its enum position and a place in CloseOrder.
CPackFile DataPacks[DATA_PACK_COUNT];

// Shut-down closes the mission and loading packs before the two additional ones.
const uint8_t CloseOrder[DATA_PACK_COUNT] = {
    PACK_GAMEDATA,  PACK_SOUNDDATA,   PACK_EFFECTDATA, PACK_STAGEDATA, PACK_CHARADATA,
    PACK_STORYDATA, PACK_MISSIONDATA, PACK_LOADING,    PACK_EXDATA01,  PACK_EXDATA02,
};
void (*CloseObserver)(int pack) = nullptr;
} // namespace

const char* const DataPackPaths[DATA_PACK_COUNT] = {
    "Data\\GameData.gdp",  "Data\\SoundData.gdp", "Data\\EffectData.gdp", "Data\\StageData.gdp",
    "Data\\CharaData.gdp", "Data\\StoryData.gdp", "Data\\ExData01.gdp",   "Data\\MissionData.gdp",
    "Data\\Loading.gdp",   "Data\\ExData02.gdp",
};

CPackFile* GetPackFiles() {
    return DataPacks;
}

int OpenDataPacks() {
    for (int i = 0; i < DATA_PACK_COUNT; ++i)
        if (!DataPacks[i].Open(DataPackPaths[i])) return 0;
    return 1;
}

void CloseDataPacks() {
    // The observer gets the pack's index, not its place in the order: the seventh call reports 7,
    // PACK_MISSIONDATA.
    for (uint8_t i : CloseOrder) {
        DataPacks[i].Close();
        if (CloseObserver) CloseObserver(i);
    }
}

void SetDataPackCloseObserver(void (*observer)(int pack)) {
    CloseObserver = observer;
}
