// The form's aura: its intro effect in up to three copies in effect slots 2 to 4, raised at the
// intro, after a form change and when a child fighter appears.
#pragma once

#include <cstdint>

struct CChara;
struct CkldVector3;

// Spawns the copies at the fighter's position with the direction, looping, following the attach
// codes of the character and the aim rotation; a repeated code starts its copy later.
void SpawnAura(CChara* f, const CkldVector3* direction, uint32_t send);
