// Dulvey's skill routines, registered by id.
#include "skills/skill_characters.h"

void InstallDulveySkills() {}
