// The network battle's records, their locks and the mode's view of a message's sender.
#include "net/net_battle_mode.h"
#include "net/net_battle_senders.h"
#include "net/net_event_world.h"
#include "net/net_lock.h"
#include "net/net_session.h"
#include "platform/sys/sys.h"

#include <cstdio>

CNetBattleMode GameNetMode;

namespace {
// The session's callbacks carry only the session, so the mode is found through handlerContext. It
// is null once ReleaseNetBattleMode has detached the mode, and then nothing is sent.
void SendLeavingOf(CNetSession* s) {
    if (s->handlerContext) SendLeaving(static_cast<CNetBattleMode*>(s->handlerContext));
}

void TakeBatchOf(CNetSession* s, CNetPeer* peer) {
    if (s->handlerContext) TakeNetBatch(static_cast<CNetBattleMode*>(s->handlerContext), peer);
}

void DeleteLock(SysCriticalSection*& cs) {
    if (cs) SysDeleteCriticalSection(cs);
    cs = nullptr;
}
} // namespace

int InitNetBattleMode(CNetBattleMode* m, CNetSession* session) {
    // Only what is still null gets created, so a second call keeps the existing locks and a world
    // put in place beforehand.
    if (!m->tableLock) m->tableLock = SysCreateCriticalSection();
    if (!m->modeLock) m->modeLock = SysCreateCriticalSection();
    if (!m->inputLock) m->inputLock = SysCreateCriticalSection();
    if (!m->world) m->world = GetGameEventWorld();
    m->session = session;
    if (session) {
        session->handlerContext = m;
        session->sendLeaving = SendLeavingOf;
        session->receivedBatch = TakeBatchOf;
    }
    return m->tableLock && m->modeLock && m->inputLock ? 1 : 0;
}

void ReleaseNetBattleMode(CNetBattleMode* m) {
    // The callbacks are cleared only while the session still points at this mode. If another mode
    // has attached itself since, its callbacks stay.
    if (m->session && m->session->handlerContext == m) {
        m->session->handlerContext = nullptr;
        m->session->sendLeaving = nullptr;
        m->session->receivedBatch = nullptr;
    }
    m->session = nullptr;
    DeleteLock(m->tableLock);
    DeleteLock(m->modeLock);
    DeleteLock(m->inputLock);
}

CNetBattleMode* NetModeOfPeer(CNetPeer* peer) {
    if (peer && peer->session && peer->session->handlerContext)
        return static_cast<CNetBattleMode*>(peer->session->handlerContext);
    return &GameNetMode;
}

uint8_t GetNetModeState(CNetBattleMode* m) {
    NetLockHeld held(m->modeLock);
    return m->state;
}

uint8_t GetNetModeSubState(CNetBattleMode* m) {
    NetLockHeld held(m->modeLock);
    return m->subState;
}

void SetNetModeState(CNetBattleMode* m, uint8_t state, uint8_t subState) {
    NetLockHeld held(m->modeLock);
    m->state = state;
    m->subState = subState;
}

void SetNetModeSubState(CNetBattleMode* m, uint8_t subState) {
    NetLockHeld held(m->modeLock);
    m->subState = subState;
}

void FollowHostState(CNetBattleMode* m, uint8_t state) {
    NetLockHeld held(m->modeLock);
    // The state stays at 8 here. The end passes through two flags: this one, then hostBattleEnded
    // when TakeNetBatch sees the batch finished, which TakeHostBattleEnd hands out once.
    if (state == NET_STATE_AFTER_BATTLE && m->state == NET_STATE_BATTLE) {
        m->hostEndArriving = 1;
        return;
    }
    // Any other state from the host overrides an end not yet taken, so an old one cannot end a
    // later battle.
    m->hostBattleEnded = m->hostEndArriving = 0;
    if (state == NET_STATE_AFTER_BATTLE && m->state == NET_STATE_AFTER_BATTLE) return;
    m->state = state;
    m->subState = 0;
}

uint32_t TakeHostBattleEnd(CNetBattleMode* m) {
    NetLockHeld held(m->modeLock);
    const uint32_t ended = m->hostBattleEnded;
    m->hostBattleEnded = 0;
    return ended;
}

void TakeNetBatch(CNetBattleMode* m, CNetPeer* peer) {
    // ReadNetSender takes and releases the peer-list lock before modeLock is taken, so the two are
    // not nested here.
    if (!m->modeLock || m->isHost || !ReadNetSender(m, peer).host) return;
    NetLockHeld held(m->modeLock);
    if (m->hostEndArriving) m->hostBattleEnded = 1;
    m->hostEndArriving = 0;
}

void EnterNetAfterBattle(CNetBattleMode* m) {
    NetLockHeld held(m->modeLock);
    m->state = NET_STATE_AFTER_BATTLE;
    m->hostBattleEnded = m->hostEndArriving = 0;
    if (m->isHost) m->subState = 0;
}

NetSenderInfo ReadNetSender(CNetBattleMode* m, CNetPeer* peer) {
    NetSenderInfo info{};
    CNetSession* s = peer && peer->session ? peer->session : m->session;
    // The texts are copied under the lock, so the result does not depend on the peer record
    // afterwards. Longer names are cut to 127 characters; the longest dotted IPv4 text, 15
    // characters, just fits with its terminator.
    NetLockHeld held(s ? s->peerLock : nullptr);
    if (!peer) return info;
    info.host = peer->host && peer->ready && !peer->own;
    info.index = peer->index;
    snprintf(info.name, sizeof info.name, "%s", peer->name ? peer->name : "");
    snprintf(info.address, sizeof info.address, "%s", peer->addressText ? peer->addressText : "");
    return info;
}

uint8_t FindSenderSlot(const CNetBattleMode* m, const NetSenderInfo& sender) {
    // The row state must be tested too: ResetPlayerTable zeroes slotPeerIndex, so an unused slot
    // would otherwise match the peer with index 0.
    for (uint8_t slot = 0; slot < NET_SLOTS; ++slot)
        if (m->table.rows[slot].state == NET_ROW_REMOTE && m->slotPeerIndex[slot] == sender.index)
            return slot;
    return NET_SLOTS;
}
