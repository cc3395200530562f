// The battle blocks of a mission file: one complete mission battle each, the normal one first
// and the easier one second.
#pragma once

#include "modes/battle_entry.h"

#include <cstdint>

struct CTokenReader;

enum { MISSION_RANK_ROWS = 5 };

// Threshold of one rank: the count or the time, whichever the scoring kind reads.
struct CMissionRankRow {
    uint32_t count;
    float time;
};

struct CBattleSetup {
    uint8_t entryCount;
    uint8_t onField; // entries below it start on the field, the others wait in reserve
    uint8_t targetCount;
    CBattleEntry* entries; // owned (FreeBattleSetup); null when there are none
    uint8_t stageId;
    uint8_t musicIndex;
    uint8_t scoringKind;
    uint8_t targetOption;
    float timeLimit; // seconds
    CMissionRankRow ranks[MISSION_RANK_ROWS];
    uint32_t missionIndex; // position in the mission list; set before a block is read
};

// Why a block was refused.
enum BattleSetupFault : uint8_t {
    BATTLE_SETUP_OK,
    BATTLE_SETUP_NO_FIGHTERS, // no block, or a block of no entries
    BATTLE_SETUP_TOO_MANY,    // more entries than the fighter slots
    BATTLE_SETUP_TEAM_RANGE,  // a team past the last one the end test keeps apart
};

// True when the block's thresholds are times (kinds 0, 2, 3, 4, 5 and 9), false for counts.
bool IsTimeScoringKind(uint8_t kind);

// Old missions (index below 30) name characters and stages by an older numbering.
uint8_t RenumberMissionChara(uint8_t written, uint32_t missionIndex);
uint8_t RenumberMissionStage(uint8_t written, uint32_t missionIndex);

// One fighter entry after its "(": eleven values, the character renumbered.
void ReadBattleEntry(CTokenReader* reader, CBattleEntry* entry, uint32_t missionIndex);
// One block body at the read position: its values, then its entries, each after a "(". The
// setup's old entries are freed first. A block of no entries, of more than 32 or with a team
// past 31 keeps no entries and is refused with its fault.
BattleSetupFault ReadBattleSetup(CTokenReader* reader, CBattleSetup* setup);
// The first or the second block of a freshly loaded mission file (braces inside the head's
// texts do not count). 1 when it holds a battle; 0 for a null setup or a refused block, with
// the fault in *fault when given.
int ReadFirstBattleSetup(CTokenReader* reader, CBattleSetup* setup, BattleSetupFault* fault = nullptr);
int ReadSecondBattleSetup(CTokenReader* reader, CBattleSetup* setup, BattleSetupFault* fault = nullptr);
// Frees the entries; the other fields stay.
void FreeBattleSetup(CBattleSetup* setup);
