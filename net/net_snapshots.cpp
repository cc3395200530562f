// The host's snapshot pass.
#include "net/net_snapshots.h"
#include "fighter/chara.h"
#include "modes/mode_scene.h"
#include "net/net_battle.h"
#include "net/net_battle_mode.h"
#include "net/net_event_senders.h"
#include "net/net_frame.h"
#include "net/net_lock.h"
#include "net/net_session.h"

#include <cstdlib>
#include <cstring>

namespace {
enum : uint32_t { STREAM_EVERY = 30, SKIP_EVERY = 8, CLOCK_STEP = 10, SNAPSHOT_CLOCK_BYTES = 135 };
constexpr int16_t kClockStands = 999;

bool IsOut(const CChara* f) {
    return !f || f->hp <= 0 || f->state == CHARA_DOWN;
}

// Packs every occupied slot's fighter: its state into the snapshot, its view, its changed
// values queued as kind 10, its children's states as kind 25.
void PackFighters(CNetBattleMode* m) {
    for (uint8_t i = 0; i < NET_SLOTS; ++i) {
        const NetPlayerRow& row = m->table.rows[i];
        CChara* f = m->fighters[i];
        // A skipped slot's snapshot state and view record are left as they were; nothing here
        // clears them.
        if (row.state == NET_ROW_EMPTY || !f) continue;
        tag_KLDCHARANETSTATE state;
        uint8_t view[CHARA_NET_VIEW_BYTES] = {};
        const uint32_t changed =
            f->PackNetState(&state, &m->deltaRecords[i], view, &NetCameras[i], NetStage, row.screenShake);
        memcpy(m->snapshot.states[i], state.bytes, NET_STATE_SIZE);
        DecodeNetSlotRecord(view, &m->viewRecords[i]);
        if (changed && m->session)
            m->session->Send(nullptr, m->deltaRecords[i].bytes, NET_DELTA_SIZE, NET_MSG_DELTA);
        // Children are sent on every pass, whether or not the parent's values changed.
        for (uint8_t c = 0; c < CHARA_CHILD_SLOTS; ++c)
            if (f->children[c]) SendChildState(m, f->children[c], i, c);
    }
}

// The remote slot's player is gone: the slot and its team's count go down.
void DropSlot(CNetBattleMode* m, uint8_t slot) {
    NetPlayerTable& t = m->table;
    NetPlayerRow& row = t.rows[slot];
    // Each count is tested before it goes down, so none passes below zero. The team count falls
    // only with the team's last player: with 2 in the team it stays, with 1 it drops by one.
    if (t.playerCount > 0) --t.playerCount;
    if (row.team < 4 && t.playersPerTeam[row.team] > 0) {
        if (--t.playersPerTeam[row.team] == 0 && t.teamsInPlay > 0) --t.teamsInPlay;
    }
    // Emptying the row also keeps later passes from counting the same player out twice.
    row.state = NET_ROW_EMPTY;
}

void SendTo(CNetPeer* peer, const uint8_t* frame, int32_t size, uint32_t number, uint32_t timeoutMs) {
    switch (NetSnapshotRouteOf(number)) {
    case NET_ROUTE_STREAM:
        peer->SendStream(frame, size, timeoutMs);
        break;
    case NET_ROUTE_DATAGRAM:
        peer->SendDatagram(frame, size);
        break;
    default:
        break;
    }
}
} // namespace

NetSnapshotRoute NetSnapshotRouteOf(uint32_t frame) {
    // The stream test comes first, so frame 120, a multiple of both 30 and 8, still travels. Of
    // frames 1 to 120, 4 go by stream, 14 not at all and 102 as datagrams.
    if (frame % STREAM_EVERY == 0) return NET_ROUTE_STREAM;
    if (frame % SKIP_EVERY != 0) return NET_ROUTE_DATAGRAM;
    return NET_ROUTE_NONE;
}

uint16_t ChooseSnapshotKind(uint8_t state, float battleTime, int16_t* sentTime) {
    const int16_t seconds = int16_t(battleTime);
    if (state == NET_STATE_INTRO || state == NET_STATE_AFTER_BATTLE) {
        *sentTime = seconds;
        return NET_MSG_SNAPSHOT_CLOCK;
    }
    // With 99 last sent, 90.0 stays without the clock, while 89.9 truncates to 89 and carries it;
    // the next is then due at 79.
    if (*sentTime < kClockStands && seconds <= *sentTime - int16_t(CLOCK_STEP)) {
        *sentTime = seconds;
        return NET_MSG_SNAPSHOT_CLOCK;
    }
    return NET_MSG_SNAPSHOT;
}

uint8_t NetViewSlotFor(const CNetBattleMode* m, uint8_t slot) {
    const uint8_t watched = m->watchSlots[slot];
    // The range test must come first, because the watched number indexes the rows.
    if (watched >= NET_SLOTS || m->table.rows[watched].state == NET_ROW_EMPTY) return slot;
    return IsOut(m->fighters[slot]) ? watched : slot;
}

void NetStepWatchedSlot(CNetBattleMode* m, uint8_t slot, uint16_t pressed) {
    if (slot >= NET_SLOTS || !IsOut(m->fighters[slot])) return;
    // Going back is adding NET_SLOTS - 1 modulo NET_SLOTS, which keeps the unsigned slot from
    // going below zero. Button 8 wins when both are pressed.
    const uint8_t step = (pressed & PAD_BUTTON8) ? 1 : (pressed & PAD_BUTTON7) ? NET_SLOTS - 1 : 0;
    if (step == 0) return;
    uint8_t w = m->watchSlots[slot] < NET_SLOTS ? m->watchSlots[slot] : slot;
    // NET_SLOTS steps lead back to the starting slot, so when no slot qualifies the watched one
    // stays as it was.
    for (uint8_t n = 0; n < NET_SLOTS; ++n) {
        w = uint8_t((w + step) % NET_SLOTS);
        if (m->table.rows[w].state != NET_ROW_EMPTY && m->fighters[w]) break;
    }
    m->watchSlots[slot] = w;
}

uint32_t SendHostSnapshots(CNetBattleMode* m) {
    if (!m->isHost) return 0;
    // Packing has to precede the loop below, which copies the view records it fills.
    PackFighters(m);
    NetSnapshot& s = m->snapshot;
    ++s.frame;
    const uint16_t kind = ChooseSnapshotKind(GetNetModeState(m), m->battleTime, &m->sentTime);
    s.hasClock = kind == NET_MSG_SNAPSHOT_CLOCK;
    s.screenTimer = uint16_t(m->screenTimer & 0xFFFF);
    s.seconds = int16_t(m->battleTime);
    s.backdropAlpha = m->backdropAlpha;
    s.screenAlpha = m->screenAlpha;
    CNetSession* session = m->session;
    if (session) {
        // Taken inside tableLock, so code needing both must keep that order. It is held over the
        // sends because receive threads remove peers under it.
        NetLockHeld held(session->peerLock);
        for (uint8_t i = 1; i < NET_SLOTS; ++i) {
            if (m->table.rows[i].state != NET_ROW_REMOTE) continue;
            CNetPeer* peer = session->peers.FindByIndex(m->slotPeerIndex[i]);
            if (!peer || peer->GetReady() != 1 || peer->own) {
                DropSlot(m, i);
                continue;
            }
            // Only the view differs between clients; the other fields are shared by the whole
            // pass.
            s.view = m->viewRecords[NetViewSlotFor(m, i)];
            uint8_t payload[SNAPSHOT_CLOCK_BYTES];
            int32_t size = EncodeNetSnapshot(s, payload);
            uint8_t* frame = BuildNetMessage(payload, &size, kind);
            if (!frame) continue;
            SendTo(peer, frame, size, s.frame, session->sendTimeoutMs);
            free(frame);
        }
    }
    // The host's own view is replaced only after the loop: done earlier, a client watching slot 0
    // would get the view of the slot the host watches.
    const uint8_t own = NetViewSlotFor(m, 0);
    if (own != 0) m->viewRecords[0] = m->viewRecords[own];
    return 1;
}
