// The host's snapshots: once per drawn frame of the battle states it packs every fighter's
// state, queues the changed battle values, sends the child fighters' states and gives each
// client one snapshot made for its own view, by a fixed schedule of stream, datagram or none;
// clients whose record has gone lose their slot there.
#pragma once

#include <cstdint>

struct CNetBattleMode;

// How a snapshot of a frame number travels: every 30th over the stream, else every one that
// is not an 8th as a datagram, the rest not at all.
enum NetSnapshotRoute : uint8_t { NET_ROUTE_NONE = 0, NET_ROUTE_STREAM = 1, NET_ROUTE_DATAGRAM = 2 };
NetSnapshotRoute NetSnapshotRouteOf(uint32_t frame);

// The snapshot kind (8, or 9 with the clock) for the state: the intro and the result screen
// always carry the clock; the battle only each time its whole seconds fell 10 below the last
// sent (never while the clock stands at 999 or more). Updates *sentTime when the clock goes.
uint16_t ChooseSnapshotKind(uint8_t state, float battleTime, int16_t* sentTime);

// The view record a client gets: its own, or while its fighter is out the one of the occupied
// slot it watches (tableLock held).
uint8_t NetViewSlotFor(const CNetBattleMode* m, uint8_t slot);
// While the slot's fighter is out, button 8 moves the slot it watches to the next occupied
// slot with a fighter and button 7 to the one before, wrapping (its own slot among them).
void NetStepWatchedSlot(CNetBattleMode* m, uint8_t slot, uint16_t pressed);

// The host's pass, with tableLock held: 1 (0 on a peer that does not host).
uint32_t SendHostSnapshots(CNetBattleMode* m);
