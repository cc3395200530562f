// Battle music into slot 3 and the loading picture into texture slot 0.
#include "shell/battle_music.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "shell/battle_resources.h"
#include "shell/config.h"
#include "shell/data_packs.h"
#include "shell/game.h"
#include "shell/game_profile.h"
#include "shell/loading_screens.h"

namespace {
// Loads a chosen battle track into the music slot, from the packs or from a user's file, and
// separately draws one frame with the loading picture. Both play functions differ only in how the
// track is chosen and share LoadBattleTrack.
enum { USER_MUSIC_NAME_SIZE = 32 };

uint32_t LoadBattleTrack(BattleTrackChoice choice) {
    if (choice.tableIndex < BATTLE_TRACK_COUNT) {
        CPackFile* packs = GetPackFiles();
        const char* entry = BattleTracks[choice.tableIndex].entry;
        // The first pack that loads the entry ends the search, so a track in an earlier pack takes
        // precedence over one of the same name in a later pack.
        for (uint8_t pack : {PACK_EXDATA02, PACK_EXDATA01, PACK_SOUNDDATA})
            if (LoadStreamPack(&packs[pack], entry, BATTLE_MUSIC_SLOT, 1)) break;
    } else {
        char name[USER_MUSIC_NAME_SIZE];
        FormatUserMusicName(int(choice.userFile), name, sizeof(name));
        LoadStreamFile(name, BATTLE_MUSIC_SLOT, 1);
    }
    SetSoundMasterVolume(BATTLE_MUSIC_SLOT, GetBgmVolume());
    // An index of BATTLE_TRACK_COUNT or more tells the caller that a user file was chosen.
    return choice.tableIndex;
}
} // namespace

uint32_t PlayBattleBgm(uint32_t index, uint32_t limit) {
    return LoadBattleTrack(ChooseBattleTrack(index, limit));
}

uint32_t PlaySelectedBattleBgm(uint32_t position, uint32_t builtinCount) {
    return LoadBattleTrack(ChooseSelectedBattleTrack(position, builtinCount));
}

int ShowLoadingPicture() {
    uint8_t index = ChooseLoadingPicture(GetConfig()->LoadingPictures, GetGameProfile()->ClearedMissionCount);
    LoadingPicture picture = GetLoadingPicture(index);
    // Replaces texture slot 0 before the frame begins.
    LoadTexturePack(&GetPackFiles()[picture.pack], picture.entry, 0);
    BeginFrame();
    Set2DMode();
    DrawLoadingPicture();
    return EndFrame();
}
