// The battle screen of the network battle's states 7 to 9 on every peer: the host sends its
// snapshots first, then each peer draws the battle from its own player's view record, the own
// fighter's display, the lives left, the intro's countdown and the result.
#pragma once

struct CNetBattleMode;

void NetBattleDrawBattle(CNetBattleMode* m);
