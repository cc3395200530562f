// The network battle's states and the records they share beside the mode: the host's chase
// cameras and the battle's stage.
#pragma once

#include <cstdint>

struct CBattleCamera;
struct CNetBattleMode;
struct CStage;

extern CBattleCamera NetCameras[4];
extern CStage* NetStage;

// State 6: loads the battle and meets the other peers; 0, or -1 when the load failed.
int32_t NetBattleUpdateLoad(CNetBattleMode* m);
// The battle's fighters, shots, effects, sounds and stage released.
void NetBattleReleaseBattle(CNetBattleMode* m);
