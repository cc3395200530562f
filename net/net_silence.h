// The battle's silence watch: in the states where a peer sends every frame, a peer that has
// sent nothing for a while is taken as gone, as if its connection had closed.
#pragma once

#include <cstdint>

struct CNetBattleMode;

enum : uint32_t { NET_SILENCE_LIMIT_MS = 8000 };

// Whether this peer hears from the others every frame in the state: a host from its clients
// in the battle (their pads); a client from its host from the intro's start signal to the end
// of the after-battle state (the snapshots of every drawn frame).
bool NetExpectsTraffic(bool host, uint8_t state, uint8_t subState);
// After a pass, at now (ms): while traffic is expected, the connection of a watched peer
// (a host's players, a client's host) that has sent nothing for NET_SILENCE_LIMIT_MS, counted
// from the later of its last frame and the start of the watch, is dropped; the watch restarts
// whenever traffic is no longer expected. The peers whose connection was dropped.
uint32_t NetDropSilentPeers(CNetBattleMode* m, uint8_t state, uint8_t subState, uint32_t now);
