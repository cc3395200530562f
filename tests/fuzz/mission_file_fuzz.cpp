// Any text read as a whole mission file, as the mission list and the mission mode read it:
// the head, then the first and the second block each from a fresh load into one setup, for
// old and new mission indexes. A block it accepts fits the mission mode's fighters and teams.
#include "engine/token_reader.h"
#include "modes/battle_setup.h"
#include "modes/mission_file_head.h"

#include <cstddef>
#include <cstdint>

namespace {
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckSetup(const CBattleSetup& setup, int result) {
    Check((setup.entries == nullptr) == (setup.entryCount == 0));
    Check(result == (setup.entryCount ? 1 : 0));
    Check(setup.entryCount <= BATTLE_ENTRY_MAX);
    for (uint32_t i = 0; i < setup.entryCount; ++i)
        Check(setup.entries[i].team < MISSION_TEAM_COUNT && setup.entries[i].training <= 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const uint32_t indexes[] = {0, 29, 30, 32};
    CBattleSetup setup{};
    setup.missionIndex = indexes[data[0] % 4];
    CTokenReader r;
    if (!r.LoadMemory(data + 1, uint32_t(size - 1))) return 0;
    CMissionInfo info{};
    ReadMissionRecord(&r, &info);
    FreeMissionInfo(&info);
    r.LoadMemory(data + 1, uint32_t(size - 1));
    CheckSetup(setup, ReadFirstBattleSetup(&r, &setup));
    r.LoadMemory(data + 1, uint32_t(size - 1));
    CheckSetup(setup, ReadSecondBattleSetup(&r, &setup));
    FreeBattleSetup(&setup);
    r.Free();
    return 0;
}
