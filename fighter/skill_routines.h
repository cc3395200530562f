// The skill routines the skill dispatcher runs, one per routine id, installed by the skill
// sets at start-up. An id without a routine ends its skill at once.
#pragma once

#include <cstdint>

struct CBattleCamera;
struct CChara;

enum { SKILL_ROUTINE_COUNT = 88 };

// Called once per frame while its skill runs (and in the charge phase of a held skill, with
// the fighter's `skillStateFlag` set); 0 while the skill runs, non-zero on the frame it is over.
// The camera is passed to the routines that steer it, the fighter list to those that hit every
// fighter; both are null for the others.
typedef uint32_t (*SkillRoutine)(CChara* fighter, CBattleCamera* camera, CChara** fighters, uint32_t count);

// Installs routine `fn` for id (null removes it); ids of 88 and more are ignored.
void SetSkillRoutine(uint8_t id, SkillRoutine fn);
// Removes every routine.
void ClearSkillRoutines();
// The routine of id, or null when it has none.
SkillRoutine GetSkillRoutine(uint8_t id);
