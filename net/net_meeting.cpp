// The meeting point after the battle load: every client reports that it has loaded, the host
// waits for every report and gives one start signal. Neither side waits without an end.
#include "net/net_meeting.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_senders.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "net/net_scene.h"
#include "net/net_session.h"
#include "platform/sys/sys.h"

namespace {
// Every occupied slot has loaded. tableLock held.
bool AllLoaded(const CNetBattleMode* m) {
    for (const NetPlayerRow& row : m->table.rows)
        if (row.state != NET_ROW_EMPTY && !row.ready) return false;
    return true;
}

// A remote slot that has not reported is freed (the peer's connection is dropped too, so it
// cannot come back half way). tableLock held.
void FreeUnloaded(CNetBattleMode* m) {
    for (uint8_t slot = 1; slot < NET_SLOTS; ++slot) {
        const NetPlayerRow& row = m->table.rows[slot];
        if (row.state != NET_ROW_REMOTE || row.ready) continue;
        if (m->session && m->session->peerLock) {
            NetLockHeld peers(m->session->peerLock);
            if (CNetPeer* p = m->session->peers.FindByIndex(m->slotPeerIndex[slot])) m->session->DropPeer(p);
        }
        OnPlayerLeft(m, slot);
    }
}
} // namespace

void MarkLoadStart(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    for (NetPlayerRow& row : m->table.rows)
        row.ready = row.state == NET_ROW_REMOTE ? 0 : 1;
}

void MarkOwnLoadDone(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    for (NetPlayerRow& row : m->table.rows)
        if (row.state != NET_ROW_REMOTE) row.ready = 1;
}

void NetHostMeet(CNetBattleMode* m, uint32_t timeoutMs, void (*whenAllHere)(CNetBattleMode* m)) {
    const uint32_t start = SysGetMilliseconds();
    bool freed = false;
    for (;;) {
        // A peer whose connection ended does not hold the others up.
        freed |= NetFreeLostSlots(m, false);
        {
            NetLockHeld held(m->tableLock);
            const bool late = SysGetMilliseconds() - start >= timeoutMs;
            if (late && !AllLoaded(m)) {
                FreeUnloaded(m);
                freed = true;
            }
            if (AllLoaded(m)) {
                if (whenAllHere) whenAllHere(m);
                break;
            }
        }
        SysSleep(1);
    }
    if (freed) SendPlayerTable(m);
    SendSceneState(m, 1, 1);
    if (m->session) m->session->FlushBroadcast();
}

int32_t NetClientMeet(CNetBattleMode* m, uint32_t timeoutMs) {
    if (!SendLoaded(m) || !m->session || m->session->FlushBroadcast() == -1) return -1;
    const uint32_t start = SysGetMilliseconds();
    while (SysGetMilliseconds() - start < timeoutMs) {
        const uint8_t state = GetNetModeState(m);
        // The start signal moves the sub-state on; a host that left moves the state.
        if (state != NET_STATE_INTRO) return 0;
        if (GetNetModeSubState(m) != 0) return 1;
        NetWatchPeers(m, state);
        SysSleep(1);
    }
    return 0;
}
