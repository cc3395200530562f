// The lobby road of the network scene: state 1 runs the lobby until a room's battle starts,
// state 2 brings a peer back to the lobby when the room's host has left; and the lobby's draw.
#pragma once

#include <cstdint>

struct CNetBattleMode;

int32_t NetBattleUpdateLobby(CNetBattleMode* m);
int32_t NetBattleUpdateReturnToLobby(CNetBattleMode* m);
void NetDrawLobby(CNetBattleMode* m);

// How the scene makes and frees the lobby objects: the game's lobby unless a test puts its
// own in place. create answers 1 with the mode's lobby link set, 0 when none could be made.
struct CNetLobbyMaker {
    int (*create)(CNetBattleMode* m);
    void (*release)(CNetBattleMode* m);
};
extern CNetLobbyMaker NetLobbyMaker;
