// The battle's silence watch.
#include "net/net_silence.h"
#include "net/net_battle_mode.h"
#include "net/net_lock.h"
#include "net/net_session.h"

namespace {
// Silent for the limit (peer-list lock held).
bool Silent(const CNetPeer* p, uint32_t since, uint32_t now) {
    if (!p || p->own || !p->ready || p->dropped) return false;
    // The later of the two, taken as ages so that the clock's wrap does not matter.
    const uint32_t heard = now - p->heardAt < now - since ? now - p->heardAt : now - since;
    return heard >= NET_SILENCE_LIMIT_MS;
}
} // namespace

bool NetExpectsTraffic(bool host, uint8_t state, uint8_t subState) {
    if (host) return state == NET_STATE_BATTLE;
    // In the intro's sub-state 0 a client still waits at the meeting point for a host that
    // may be loading.
    return (state == NET_STATE_INTRO && subState != 0) || state == NET_STATE_BATTLE ||
           state == NET_STATE_AFTER_BATTLE;
}

uint32_t NetDropSilentPeers(CNetBattleMode* m, uint8_t state, uint8_t subState, uint32_t now) {
    CNetSession* s = m->session;
    if (!s || !s->peerLock || !NetExpectsTraffic(m->isHost != 0, state, subState)) {
        m->silenceWatchSince = 0;
        return 0;
    }
    if (m->silenceWatchSince == 0) m->silenceWatchSince = now ? now : 1;
    const uint32_t since = m->silenceWatchSince;
    uint32_t remote[NET_SLOTS];
    uint8_t watched = 0;
    if (m->isHost) {
        NetLockHeld held(m->tableLock);
        for (uint8_t slot = 1; slot < NET_SLOTS; ++slot)
            if (m->table.rows[slot].state == NET_ROW_REMOTE) remote[watched++] = m->slotPeerIndex[slot];
    }
    uint32_t dropped = 0;
    NetLockHeld held(s->peerLock);
    for (CNetPeer* p = s->peers.GetFirst(); p; p = s->peers.Next(p)) {
        bool mine = !m->isHost && p->host;
        for (uint8_t i = 0; i < watched && !mine; ++i)
            mine = p->index == remote[i];
        if (!mine || !Silent(p, since, now)) continue;
        s->DropPeer(p);
        ++dropped;
    }
    return dropped;
}
