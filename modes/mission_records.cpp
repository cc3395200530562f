// Mission records, their unlock tables and their save.
#include "modes/mission_records.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "modes/mission_file_head.h"
#include "modes/mode_records.h"
#include "modes/mode_services.h"

#include <cstdio>

namespace {
enum : uint32_t { LAST_ILLUSTRATED_PAIR = 30, MISSION_TABLE_ROWS = 33 };
// "·新的读取画面已增加"
#define NEW_LOADING_PICTURE "\xa1\xa4\xd0\xc2\xb5\xc4\xb6\xc1\xc8\xa1\xbb\xad\xc3\xe6\xd2\xd1\xd4\xf6\xbc\xd3"
// "·新的角色已增加（选择第6个角色时按魔力技键）" and the same for the 8th
#define NEW_FIGHTER_A                                                                                             \
    "\xa1\xa4\xd0\xc2\xb5\xc4\xbd\xc7\xc9\xab\xd2\xd1\xd4\xf6\xbc\xd3\xa3\xa8\xd1\xa1\xd4\xf1\xb5\xda"            \
    "6"                                                                                                           \
    "\xb8\xf6\xbd\xc7\xc9\xab\xca\xb1\xb0\xb4\xc4\xa7\xc1\xa6\xbc\xbc\xbc\xfc\xa3\xa9"
#define NEW_FIGHTER_B                                                                                             \
    "\xa1\xa4\xd0\xc2\xb5\xc4\xbd\xc7\xc9\xab\xd2\xd1\xd4\xf6\xbc\xd3\xa3\xa8\xd1\xa1\xd4\xf1\xb5\xda"            \
    "8"                                                                                                           \
    "\xb8\xf6\xbd\xc7\xc9\xab\xca\xb1\xb0\xb4\xc4\xa7\xc1\xa6\xbc\xbc\xbc\xfc\xa3\xa9"
const char LastMissionMessage[] = NEW_LOADING_PICTURE "\n" NEW_FIGHTER_A "\n" NEW_FIGHTER_B;
} // namespace

void MissionIllustration(uint32_t index, char* out, size_t size) {
    uint32_t number = 0;
    // Even indexes up to 30 give pictures 1 to 16, so index 4 gives Illust03.bmp; 31 and 32 give
    // 17 and 18. The other indexes have none and leave an empty name, which the caller tests for.
    if (index <= LAST_ILLUSTRATED_PAIR && index % 2 == 0)
        number = index / 2 + 1;
    else if (index == 31 || index == 32)
        number = index - 14;
    if (number)
        snprintf(out, size, "Illust\\Illust%02u.bmp", unsigned(number));
    else if (size)
        out[0] = 0;
}

const char* MissionUnlockMessage(uint32_t index) {
    // Lets through the same indexes for which MissionIllustration finds a picture; the two must
    // change together.
    if (index >= MISSION_TABLE_ROWS || (index < 31 && index % 2 == 1)) return "";
    return index == 32 ? LastMissionMessage : NEW_LOADING_PICTURE;
}

MissionBooking BookMissionClear(CGameProfile* p, uint32_t index, uint8_t battleKind, uint8_t rank,
                                const CMissionMeasures& m) {
    // An index past the cleared count is refused, so missions are cleared in order and the count
    // can stand for all of them.
    if (!p->MissionRecords || !p->MissionInfos || index >= p->MissionCount || index > p->ClearedMissionCount)
        return MISSION_BOOKED_NONE;
    tag_KLDMISSIONRECORD& r = p->MissionRecords[index];
    const uint8_t kind = p->MissionInfos[index].scoringKind;
    const bool time = IsTimeScoringKind(kind);
    const uint32_t value = MissionCountMeasure(kind, battleKind, m);
    // A full clear is already on record, so it can only improve. Rank and time or value are
    // compared separately and may come from different battles. An easier battle's clear changes
    // nothing.
    if (index < p->ClearedMissionCount && r.bestRank < MISSION_RANK_FAILED) {
        if (rank >= MISSION_RANK_FAILED) return MISSION_BOOKED_UPDATE;
        if (rank < r.bestRank) r.bestRank = rank;
        if (time && m.timeLeft > r.bestTime) r.bestTime = m.timeLeft;
        if (!time && value > r.bestValue) r.bestValue = value;
        return MISSION_BOOKED_UPDATE;
    }
    // Reached by a first clear, or by a mission so far cleared only in its easier battle. The
    // record is then replaced whole, even if the older time or value was higher.
    const bool first = index == p->ClearedMissionCount;
    // This also opens the next mission, since the list shows the caption at this index.
    if (first) ++p->ClearedMissionCount;
    r = tag_KLDMISSIONRECORD{};
    r.bestRank = rank;
    if (time)
        r.bestTime = m.timeLeft;
    else
        r.bestValue = value;
    return first ? MISSION_BOOKED_FIRST : MISSION_BOOKED_UPDATE;
}

MissionBooking RecordMissionResult(const CBattleSetup& setup, uint8_t rank, const CMissionMeasures& m) {
    const MissionBooking b = BookMissionClear(GetGameProfile(), setup.missionIndex, setup.scoringKind, rank, m);
    if (b == MISSION_BOOKED_FIRST) {
        char name[40];
        MissionIllustration(setup.missionIndex, name, sizeof name);
        // Only a first clear extracts the picture, and only where the index has one.
        if (name[0]) ModeShell.extractToUserFolder(PACK_LOADING, name);
    }
    // Saves whatever the booking returned, even when it changed no record.
    SaveModeRecords();
    return b;
}
