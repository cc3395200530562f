/*
 * Start-up registration of skill routines: one call runs the character installers in turn, and an
 * installer such as Torven's hands its array of ids and routines to InstallRoutineEntries, which
 * registers them one by one in array order.
 */
#include "skills/skill_sets.h"
#include "skills/skill_characters.h"

void InstallRoutineEntries(const SkillRoutineEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i)
        SetSkillRoutine(entries[i].id, entries[i].routine);
}

void InstallSkillRoutines() {
    InstallOrvelaSkills();
    InstallSesiSkills();
    InstallYrsaSkills();
    InstallGarroSkills();
    InstallBrynSkills();
    InstallColmarSkills();
    InstallQuexSkills();
    InstallQuexFirstAndFinalSkills();
    InstallOrvelakeshSkills();
    InstallZamiroSkills();
    InstallPwynSkills();
    InstallVorpe1Skills();
    InstallMardoSkills();
    InstallBrynkeshSkills();
    InstallTorvenSkills();
    InstallDulveySkills();
    InstallHopsinSkills();
    InstallQuillanSkills();
    InstallTySkills();
}
