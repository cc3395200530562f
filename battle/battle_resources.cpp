// Stage packs, battle music, unlock lists and loading pictures.
#include "battle/battle_resources.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstring>

// Turns battle numbers and unlock progress into the resources to load. RebuildUnlockLists writes
// the selectable lists and their counts into the shared game profile, and CountUserBgm adds the
// user's music files to the same music count. The track choosers read those counts: built-in
// tracks fill the first positions and user files follow, so both counts must be up to date before
// a choice is made.
const BattleTrack BattleTracks[BATTLE_TRACK_COUNT] = {
    {"Sound\\Battle\\BGM_Battle_12.ogg", 0.0f},    {"Sound\\Battle\\BGM_Battle_13.ogg", 0.0f},
    {"Sound\\Battle\\BGM_Battle_11.ogg", 0.0f},    {"Sound\\Battle\\BGM_Battle_01.ogg", 28.42f},
    {"Sound\\Battle\\BGM_Battle_02.ogg", 18.529f}, {"Sound\\Battle\\BGM_Battle_03.ogg", 16.375f},
    {"Sound\\Battle\\BGM_Battle_04.ogg", 23.333f}, {"Sound\\Battle\\BGM_Battle_05.ogg", 10.774f},
    {"Sound\\Battle\\BGM_Battle_06.ogg", 17.327f}, {"Sound\\Battle\\BGM_Battle_07.ogg", 18.346f},
    {"Sound\\Battle\\BGM_Battle_08.ogg", 21.167f}, {"Sound\\Battle\\BGM_Battle_09.ogg", 15.223f},
    {"Sound\\Battle\\BGM_Battle_10.ogg", 38.228f}, {"Sound\\Battle\\BGM_Battle_14.ogg", 7.59f},
    {"Sound\\Battle\\BGM_Battle_15.ogg", 15.46f},  {"Sound\\Battle\\BGM_Battle_16.ogg", 17.078f},
    {"Sound\\Battle\\BGM_Battle_17.ogg", 9.525f},  {"Sound\\Battle\\BGM_Battle_18.ogg", 6.437f},
};

LoadingPicture GetLoadingPicture(uint8_t index) {
    // Names are built into a small ring of buffers, so a few results can be held at once.
    static char names[4][40];
    // The fourth call after this one reuses the same buffer, so an entry pointer must be used or
    // copied before then.
    static int next = 0;
    char* name = names[next];
    next = (next + 1) % 4;
    LoadingPicture p;
    // Two numbered series share one index: 27 gives Loading_28, and 28 starts again at
    // Loading_Illust_01.
    if (index >= 28) {
        snprintf(name, sizeof(names[0]), "Illust\\Loading_Illust_%02d.dds", index - 28 + 1);
        p.pack = PACK_LOADING;
    } else {
        snprintf(name, sizeof(names[0]), "Texture\\Loading\\Loading_%02d.dds", index + 1);
        p.pack = index >= 22 ? PACK_EXDATA01 : PACK_GAMEDATA;
    }
    p.entry = name;
    return p;
}

uint8_t GetStagePack(uint32_t stage) {
    if (stage == 4 || stage == 5 || stage == 9 || stage == 11) return PACK_EXDATA01;
    if (stage == 7 || stage == 8) return PACK_EXDATA02;
    return PACK_STAGEDATA;
}

void FormatUserMusicName(int k, char* out, int size) {
    if (k < 10)
        snprintf(out, size_t(size), "BGM\\Bgm0%d.wav", k);
    else
        snprintf(out, size_t(size), "BGM\\Bgm%d.wav", k);
}

// User files are later found by position, so numbering must have no gap: with 01, 02 and 04
// present the count grows by 2. The result is added to BgmCount, not assigned, so a repeated call
// adds the same files again.
void CountUserBgm() {
    CGameProfile* profile = GetGameProfile();
    for (int k = 1; k <= USER_MUSIC_MAX; ++k) {
        char name[32];
        FormatUserMusicName(k, name, sizeof(name));
        FILE* f = SysOpenFile(name, "rb");
        if (!f) break;
        fclose(f);
        ++profile->BgmCount;
    }
}

int RebuildUnlockLists() {
    CGameProfile* p = GetGameProfile();
    const uint32_t b = p->UnlockBits;
    // The mask includes bits 8 and 9, so either of them also sets this flag.
    const bool any = (b & 0x3FF) != 0;
    const bool bit8 = (b & 0x100) != 0;
    const bool bit9 = (b & 0x200) != 0;
    const uint32_t survival = p->SurvivalBest;

    uint8_t n = 0;
    for (uint8_t c = 0; c < 16; ++c) {
        bool on = c < 8 || c >= 11 || (c == 8 && any) || (c == 9 && bit8) || (c == 10 && bit9);
        if (on) p->SelectableCharaList[n++] = c;
    }
    p->SelectableCharaCount = n;
    // Clears ids left by an earlier, longer list; unused places read 0xFF.
    memset(p->SelectableCharaList + n, 0xFF, sizeof(p->SelectableCharaList) - n);

    // Must be tested before the wider flag, which is also true here and would give 9 instead of
    // 10.
    if (bit8 || bit9) {
        p->StoryCharaCount = 10;
        p->TitleMenuCount = 8;
    } else if (any) {
        p->StoryCharaCount = 9;
        p->TitleMenuCount = 8;
    } else {
        p->StoryCharaCount = 8;
        p->TitleMenuCount = 6;
    }

    n = 0;
    for (uint8_t s = 0; s < 10; ++s) {
        // With survival at 7 and bit 8 clear, the list is 0 to 5, 7, 9: a position is not a stage
        // number.
        bool on =
            s < 6 || s == 9 || (s == 6 && bit8) || (s == 7 && survival >= 5) || (s == 8 && survival >= 10);
        if (on) p->SelectableStageList[n++] = s;
    }
    p->SelectableStageCount = n;
    memset(p->SelectableStageList + n, 0xFF, sizeof(p->SelectableStageList) - n);

    n = 0;
    for (uint8_t t = 0; t < BATTLE_TRACK_COUNT; ++t) {
        bool on = t <= 10 || t >= 13 || (t == 11 && any) || (t == 12 && bit8);
        if (on) p->BgmList[n++] = t;
    }
    // The old total less the old built-in count is the number of user files, which is kept: 19
    // with 16 built in becomes 21 when n is 18. BgmBuiltinCount must still hold its old value
    // here.
    p->BgmCount = uint8_t(p->BgmCount - p->BgmBuiltinCount + n);
    p->BgmBuiltinCount = n;
    memset(p->BgmList + n, 0xFF, sizeof(p->BgmList) - n);
    return 1;
}

namespace {
// Expects a position at or past the built-in count, as the subtraction is unsigned. With 16 built
// in, position 18 is user file 3.
BattleTrackChoice UserTrack(uint32_t position) {
    return BattleTrackChoice{USER_TRACK_INDEX, position - GetGameProfile()->BgmBuiltinCount + 1};
}
} // namespace

BattleTrackChoice ChooseBattleTrack(uint32_t index, uint32_t limit) {
    const CGameProfile* p = GetGameProfile();
    if (index < limit) return BattleTrackChoice{index, 0};
    if (index < p->BgmCount) return UserTrack(index);
    // Also keeps the remainder below from dividing by zero.
    if (p->BgmCount == 0) return BattleTrackChoice{0, 0};
    uint32_t r = uint32_t(SysRand()) % p->BgmCount;
    if (r < p->BgmBuiltinCount) return BattleTrackChoice{r, 0};
    return UserTrack(r);
}

BattleTrackChoice ChooseSelectedBattleTrack(uint32_t position, uint32_t builtinCount) {
    const CGameProfile* p = GetGameProfile();
    // The second test keeps a caller's count larger than the list from reading past its end.
    if (position < builtinCount && position < sizeof(p->BgmList))
        return BattleTrackChoice{p->BgmList[position], 0};
    if (position < p->BgmCount) return UserTrack(position);
    if (p->BgmCount == 0) return BattleTrackChoice{p->BgmList[0], 0};
    uint32_t r = uint32_t(SysRand()) % p->BgmCount;
    if (r < p->BgmBuiltinCount) return BattleTrackChoice{p->BgmList[r], 0};
    return UserTrack(r);
}

uint8_t ChooseLoadingPicture(uint32_t loadingPictures, uint8_t clearedMissions) {
    uint32_t count = 0, first = 28;
    if (loadingPictures & 1) {
        count = 28;
        first = 0;
    }
    if (loadingPictures & 2) {
        uint32_t m = clearedMissions;
        // One picture for every two missions, rounded up, through 30, then one for each: 30 gives
        // 15, 31 gives 16, and 33 reaches the cap of 18, which keeps the index at 45 or below.
        uint32_t earned = m <= 30 ? (m + 1) / 2 : m - 15;
        if (earned > 18) earned = 18;
        count += earned;
    }
    // Reached when neither bit is set, or bit 1 alone with no missions cleared; the first 28
    // pictures then serve, and the remainder has a nonzero divisor.
    if (count == 0) {
        count = 28;
        first = 0;
    }
    return uint8_t(first + uint32_t(SysRand()) % count);
}
