// What the network battle reaches of the lobby client while a lobby session runs: its lock,
// its frame and drawing, the flags it raises, the player's own user name and room, the room
// messages the peers exchange over the battle session, and the room's return after a battle. The lobby fills
// it and puts it into the mode; without it the session is a direct one.
#pragma once

#include <cstdint>

class CLobbyClient;

struct CNetLobbyLink {
    CLobbyClient* client;
    void (*lock)(CLobbyClient* client);
    void (*unlock)(CLobbyClient* client);
    // The name of the player's own user record.
    const char* (*ownUserName)(CLobbyClient* client);
    // A room message of its exact size (kinds 1008, 1016, 1021, 1025, 1026, 1027), called with
    // whether its sender is the session's host; the lobby takes its own lock.
    void (*roomMessage)(CLobbyClient* client, uint32_t kind, const uint8_t* payload, int32_t size,
                        bool fromHost);
    void (*setRoomGameFlag)(CLobbyClient* client, uint32_t value);
    uint32_t (*isRoomHost)(CLobbyClient* client);
    // Tells the lobby server the room waits again (its kind 1008 with four zero bytes).
    void (*sendRoomWaiting)(CLobbyClient* client);
    // Sends the room's member list to the room's peers.
    void (*sendMemberList)(CLobbyClient* client);
    // Counts a result (0, 1 or 2) of the player's own battle in its room entry.
    void (*countOwnResult)(CLobbyClient* client, uint32_t result);
    // Tells the lobby server the result (0, 1 or 2) of the player's own battle (its kind
    // 1016), when the lobby connection is open.
    void (*reportResult)(CLobbyClient* client, uint32_t result);

    // One frame of the lobby's screens and their drawing (the lock taken inside).
    uint32_t (*update)(CLobbyClient* client);
    uint32_t (*draw)(CLobbyClient* client);
    // The lock held: whether the lobby is being left, whether the room's battle is to start,
    // and the own room's character restriction (its first option value).
    uint32_t (*leaveFlag)(CLobbyClient* client);
    uint32_t (*roomGameFlag)(CLobbyClient* client);
    uint32_t (*characterRestriction)(CLobbyClient* client);
    // Empties and deactivates the lobby's text field, its input method off.
    void (*closeTextField)(CLobbyClient* client);
};
