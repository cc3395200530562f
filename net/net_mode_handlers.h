// The network battle's message handler: every kind's size, sender and state checked, then
// applied under the mode's locks. Runs on the session's receive threads and datagram thread.
#pragma once

#include "net/net_battle_mode.h"

#include <cstdint>

// The session's game callback. 1 keeps the connection; 0 drops the sender (a join the host
// refuses, a failed send during a join, a refusal this client received).
int32_t OnNetworkMessage(CNetPeer* sender, const uint8_t* payload, int32_t kind, int32_t size);

// One message as a handler sees it.
struct NetIncoming {
    CNetBattleMode* mode;
    CNetPeer* peer;
    NetSenderInfo sender;
    uint32_t kind;
    const uint8_t* payload;
    int32_t size;
};

// The connection event (kind 0) after a good handshake.
int32_t OnJoinRequest(const NetIncoming& in);
// A player's leaving (kind 29), its slot checked.
void OnPlayerLeft(CNetBattleMode* m, uint8_t slot);
// The mirrored battle events, kinds 12 to 26.
int32_t OnBattleEvent(const NetIncoming& in);
// True when a client got the message from the session's host, the one peer whose messages
// drive a client.
inline bool IsFromHostToClient(const NetIncoming& in) {
    return !in.mode->isHost && in.sender.host;
}
// The battle and after-battle states (7 and up), read under modeLock.
bool InNetBattleStates(CNetBattleMode* m);
