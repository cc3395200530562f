// The skill sets: every character's skill routines put into the fighter core's routine table
// by id at start-up, and what a character's file uses to list its routines.
#pragma once

#include "fighter/skill_routines.h"

#include <cstddef>
#include <cstdint>

struct CChara;

// Installs every skill routine of every character.
void InstallSkillRoutines();

// One routine of a character and the id the dispatcher runs it for.
struct SkillRoutineEntry {
    uint8_t id;
    SkillRoutine routine;
};
void InstallRoutineEntries(const SkillRoutineEntry* entries, size_t count);

// A routine that takes the fighter alone, called as the table calls every routine.
template <uint32_t (*Routine)(CChara*)> uint32_t FighterOnly(CChara* f, CBattleCamera*, CChara**, uint32_t) {
    return Routine(f);
}
