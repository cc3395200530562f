// The lobby's side of what the network battle reaches during a room's battle: the client's
// lock, the own name, the room messages the battle session carries, the room's game flag and
// the room's return after the battle.
#pragma once

#include <cstdint>

class CLobbyClient;
struct CNetLobbyLink;

// Fills the link with the client's functions; the link's client is the lobby client.
void FillLobbyNetLink(CLobbyClient* client, CNetLobbyLink* link);
// A room message from the battle session (the lobby lock is taken inside); a message of the
// wrong size, or one only the host may send coming from a guest, is dropped.
void OnLobbyRoomMessage(CLobbyClient* client, uint32_t kind, const uint8_t* payload, int32_t size,
                        bool fromHost);
