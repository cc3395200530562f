// The progress records of the missions: the first clear of a mission appends its record
// (which makes the next mission selectable, may add a loading picture and shows an unlock
// message); later clears keep the best rank and the best value or time.
#pragma once

#include "modes/mission_scoring.h"

#include <cstddef>
#include <cstdint>

struct CGameProfile;

// The loading pack's illustration the first clear of a mission extracts ("" for none).
void MissionIllustration(uint32_t missionIndex, char* out, size_t size);
// The message a mission's first clear shows ("" for none).
const char* MissionUnlockMessage(uint32_t missionIndex);

// What booking a clear did.
enum MissionBooking : uint8_t {
    MISSION_BOOKED_NONE, // no record to write (a mission past the list or the next record)
    MISSION_BOOKED_FIRST, // the mission's first record
    MISSION_BOOKED_UPDATE,
};
// Books a clear of mission `index` with `rank` into the profile's records: the value stored is
// the measure of the mission's own kind (the skill of kinds 10-12 by the battle's kind).
MissionBooking BookMissionClear(CGameProfile* p, uint32_t index, uint8_t battleKind, uint8_t rank,
                                const CMissionMeasures& m);
// Books the clear, extracts the illustration of a first record to the per-user folder and
// saves the settings file (also when nothing changed). The booking.
MissionBooking RecordMissionResult(const CBattleSetup& setup, uint8_t rank, const CMissionMeasures& m);
