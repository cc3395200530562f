// The battle blocks of a mission file.
#include "modes/battle_setup.h"
#include "engine/token_reader.h"

namespace {
// Reads one battle block of a mission text into a CBattleSetup, strictly by position, so the order
// of the read calls is the file format. The two public readers share ReadBlockAfter, which finds
// the braces and calls ReadBattleSetup for the head values and then ReadBattleEntry for each
// fighter. The caller must set missionIndex beforehand, because the renumbering of characters and
// stages depends on it. A refused block ends with no entries and a count of 0.
const char kSeparators[] = " \r\n\t,;()";
// Missions from this index on use the current numbering of characters and stages.
constexpr uint32_t kFirstNewMission = 30;
} // namespace

bool IsTimeScoringKind(uint8_t kind) {
    return kind == 0 || kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 9;
}

// Both steps run, the second on the result of the first, in 8 bits.
uint8_t RenumberMissionChara(uint8_t written, uint32_t missionIndex) {
    uint8_t id = written;
    // In mission 10 a written 12 becomes 15 here and 16 in the next step, while in mission 30 it
    // stays 12. No written value ends as 15.
    if (id >= 5 && missionIndex < kFirstNewMission) id = uint8_t(id + 3);
    if (id >= 15) id = uint8_t(id + 1);
    return id;
}

uint8_t RenumberMissionStage(uint8_t written, uint32_t missionIndex) {
    uint8_t id = written;
    // In mission 10 a written 7 becomes 9 here and then 10, while a written 6 ends as 8.
    if (id >= 4 && missionIndex < kFirstNewMission) id = uint8_t(id + 2);
    if (id >= 9) id = uint8_t(id + 1);
    return id;
}

void ReadBattleEntry(CTokenReader* reader, CBattleEntry* entry, uint32_t missionIndex) {
    if (!reader || !entry) return;
    entry->charaId = RenumberMissionChara(uint8_t(reader->ReadByte()), missionIndex);
    entry->team = uint8_t(reader->ReadByte());
    entry->colour = uint8_t(reader->ReadByte());
    // Any nonzero byte is stored as 1.
    entry->training = uint8_t(reader->ReadByte()) != 0 ? 1 : 0;
    entry->mpRegenIndex = uint8_t(reader->ReadByte());
    entry->burstGainIndex = uint8_t(reader->ReadByte());
    entry->damageTakenIndex = uint8_t(reader->ReadByte());
    entry->comLevel = uint8_t(reader->ReadByte());
    entry->actionLocks = uint32_t(reader->ReadInt());
    reader->ReadVector3(&entry->startPosition);
    reader->ReadVector3(&entry->startFacing);
}

void FreeBattleSetup(CBattleSetup* setup) {
    if (!setup) return;
    delete[] setup->entries;
    setup->entries = nullptr;
}

BattleSetupFault ReadBattleSetup(CTokenReader* reader, CBattleSetup* setup) {
    if (!reader || !setup) return BATTLE_SETUP_NO_FIGHTERS;
    // The old pointer is deleted, so a new setup must start with null entries rather than
    // uninitialised memory.
    FreeBattleSetup(setup);
    setup->entryCount = uint8_t(reader->ReadByte());
    setup->stageId = RenumberMissionStage(uint8_t(reader->ReadByte()), setup->missionIndex);
    setup->musicIndex = uint8_t(reader->ReadByte());
    setup->scoringKind = uint8_t(reader->ReadByte());
    setup->timeLimit = reader->ReadFloat();
    setup->onField = uint8_t(reader->ReadByte());
    setup->targetCount = uint8_t(reader->ReadByte());
    setup->targetOption = uint8_t(reader->ReadByte());
    const bool times = IsTimeScoringKind(setup->scoringKind);
    for (CMissionRankRow& row : setup->ranks) {
        // Clearing the row first leaves the field that this scoring kind does not read at 0.
        row = CMissionRankRow{};
        if (times)
            row.time = reader->ReadFloat();
        else
            row.count = uint32_t(reader->ReadInt());
    }
    // The mission mode has 32 fighter slots and keeps one mark per team for teams 0 to 31.
    if (setup->entryCount > BATTLE_ENTRY_MAX) {
        // The count is zeroed so that it agrees with the null entries pointer.
        setup->entryCount = 0;
        return BATTLE_SETUP_TOO_MANY;
    }
    if (setup->entryCount == 0) return BATTLE_SETUP_NO_FIGHTERS;
    setup->entries = new CBattleEntry[setup->entryCount]();
    for (uint32_t i = 0; i < setup->entryCount; ++i) {
        // Whatever stands between two entries is skipped, so each entry starts right after its own
        // parenthesis.
        reader->SkipPastOutsideTexts("(");
        ReadBattleEntry(reader, &setup->entries[i], setup->missionIndex);
        if (setup->entries[i].team >= MISSION_TEAM_COUNT) {
            FreeBattleSetup(setup);
            setup->entryCount = 0;
            return BATTLE_SETUP_TEAM_RANGE;
        }
    }
    return BATTLE_SETUP_OK;
}

namespace {
// Reads the block after `closings` closed blocks of the text.
int ReadBlockAfter(CTokenReader* reader, CBattleSetup* setup, int closings, BattleSetupFault* fault) {
    if (!reader || !setup) {
        if (fault) *fault = BATTLE_SETUP_NO_FIGHTERS;
        return 0;
    }
    reader->SetSeparators(kSeparators);
    // With closings 1, the first block is passed from its opening to its closing brace, and the
    // next opening brace starts the second.
    for (int i = 0; i < closings; ++i) {
        reader->SkipPastOutsideTexts("{");
        reader->SkipPastOutsideTexts("}");
    }
    reader->SkipPastOutsideTexts("{");
    BattleSetupFault result = ReadBattleSetup(reader, setup);
    // This runs for a refused block too, whose entries may be partly unread, and moves the reader
    // on past a closing brace.
    reader->SkipPastOutsideTexts("}");
    if (fault) *fault = result;
    return result == BATTLE_SETUP_OK ? 1 : 0;
}
} // namespace

int ReadFirstBattleSetup(CTokenReader* reader, CBattleSetup* setup, BattleSetupFault* fault) {
    return ReadBlockAfter(reader, setup, 0, fault);
}

// Blocks are counted from the read position, so the text must be at its start. After
// ReadFirstBattleSetup on the same reader, this would skip the second block and look for a third.
int ReadSecondBattleSetup(CTokenReader* reader, CBattleSetup* setup, BattleSetupFault* fault) {
    return ReadBlockAfter(reader, setup, 1, fault);
}
