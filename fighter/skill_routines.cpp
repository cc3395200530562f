// The table of skill routines by id.
#include "fighter/skill_routines.h"

namespace {
// Keeps one function pointer per id, all null at start; set and get check the id against the table
// size before indexing.
SkillRoutine Routines[SKILL_ROUTINE_COUNT] = {};
} // namespace

void SetSkillRoutine(uint8_t id, SkillRoutine fn) {
    if (id < SKILL_ROUTINE_COUNT) Routines[id] = fn;
}

void ClearSkillRoutines() {
    for (SkillRoutine& r : Routines)
        r = nullptr;
}

SkillRoutine GetSkillRoutine(uint8_t id) {
    return id < SKILL_ROUTINE_COUNT ? Routines[id] : nullptr;
}
