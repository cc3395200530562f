// Loading a stage's resources for a battle.
#pragma once

#include <cstdint>

struct CPackFile;
struct CStage;

// The battle world's stage resource load: the stage, its pack, the next texture, mesh and
// effect-definition slots (advanced per slot taken) and the screen-shake setting; nonzero on
// success. Start-up installs the stage's own load; tests put theirs in its place.
typedef int (*StageResourceLoader)(CStage* stage, CPackFile* pack, uint16_t* nextTexture, uint16_t* nextMesh,
                                   uint16_t* nextEffect, uint32_t screenShake);
extern StageResourceLoader LoadStageResources;

// Stage n of the stage index; null when n is not below the stage count.
CStage* GetStage(uint32_t n);

// Loads stage n's resources from its pack into the next free slots; 0 when n is past the
// stage count, no stage loader exists or the load fails. Run under the loading lock.
int LoadStage(uint32_t stage);
