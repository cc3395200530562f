// The release of per-battle resources when a battle ends.
#pragma once

// Releases every character's and stage's battle resources, gives the ten music slots back
// their master volume, empties the text entry line and restores the resource slot counters.
void ResetBattleResources();
