// What the battle loaders choose from: stage packs, battle music, unlock lists, loading pictures.
#pragma once

#include <cstdint>

// The built-in battle tracks, by table index; a user music file is index 18.
enum { BATTLE_TRACK_COUNT = 18, USER_TRACK_INDEX = 18, USER_MUSIC_MAX = 21, LOADING_PICTURE_COUNT = 46 };

struct BattleTrack {
    const char* entry;
    float loopStart;
};
extern const BattleTrack BattleTracks[BATTLE_TRACK_COUNT];

struct LoadingPicture {
    const char* entry;
    uint8_t pack;
};
// The entry name and pack of loading picture n (0-45).
LoadingPicture GetLoadingPicture(uint8_t index);

// The pack that holds stage n's resources.
uint8_t GetStagePack(uint32_t stage);

// The loose file name of user music file k (1-21): "BGM\Bgm01.wav" ...
void FormatUserMusicName(int k, char* out, int size);
// Counts user music files up to the first missing number and adds them to the music count.
void CountUserBgm();
int RebuildUnlockLists();

// A chosen battle track: a table index, or USER_TRACK_INDEX with the user file number.
struct BattleTrackChoice {
    uint32_t tableIndex;
    uint32_t userFile;
};
// By table index with a limit (story, mission, survival); rand() picks when out of range.
BattleTrackChoice ChooseBattleTrack(uint32_t index, uint32_t limit);
// By position in the music list (versus, network battle).
BattleTrackChoice ChooseSelectedBattleTrack(uint32_t position, uint32_t builtinCount);
// The loading picture to show, by the loading-picture setting and the missions cleared.
uint8_t ChooseLoadingPicture(uint32_t loadingPictures, uint8_t clearedMissions);
