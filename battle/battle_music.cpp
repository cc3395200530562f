// Battle music into slot 3.
#include "battle/battle_music.h"
#include "battle/battle_resources.h"
#include "engine/config.h"
#include "engine/data_packs.h"
#include "engine/sound/sound.h"

namespace {
enum { USER_MUSIC_NAME_SIZE = 32 };

// An index of 18 or more takes the else branch, where userFile alone decides the file; tableIndex
// is returned unchanged whether or not the load succeeded.
uint32_t LoadBattleTrack(BattleTrackChoice choice) {
    if (choice.tableIndex < BATTLE_TRACK_COUNT) {
        CPackFile* packs = GetPackFiles();
        const char* entry = BattleTracks[choice.tableIndex].entry;
        // The order is a priority: the first pack that loads the entry ends the search, so a track
        // in PACK_EXDATA02 hides one of the same name in the later packs.
        for (uint8_t pack : {PACK_EXDATA02, PACK_EXDATA01, PACK_SOUNDDATA})
            if (LoadStreamPack(&packs[pack], entry, BATTLE_MUSIC_SLOT, 1)) break;
    } else {
        char name[USER_MUSIC_NAME_SIZE];
        FormatUserMusicName(int(choice.userFile), name, sizeof(name));
        LoadStreamFile(name, BATTLE_MUSIC_SLOT, 1);
    }
    SetSoundMasterVolume(BATTLE_MUSIC_SLOT, GetBgmVolume());
    return choice.tableIndex;
}
} // namespace

uint32_t PlayBattleBgm(uint32_t index, uint32_t limit) {
    return LoadBattleTrack(ChooseBattleTrack(index, limit));
}

uint32_t PlaySelectedBattleBgm(uint32_t position, uint32_t builtinCount) {
    return LoadBattleTrack(ChooseSelectedBattleTrack(position, builtinCount));
}
