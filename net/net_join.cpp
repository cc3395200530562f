// The host's answer to a peer that has just shaken hands: a free or computer slot, the address
// lists of a direct session, the version, the slot and the new table; or a refusal that drops
// the connection.
#include "engine/game_profile.h"
#include "net/net_battle_senders.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "net/net_session.h"
#include "platform/net/net_socket.h"

#include <cstring>

namespace {
// Sends straight to the joining record (not by name: two joiners may share one).
int32_t SendToJoiner(const NetIncoming& in, const void* payload, int32_t size, uint16_t kind) {
    return in.mode->session ? in.mode->session->SendTo(in.peer, payload, size, kind) : -1;
}

int32_t Refuse(const NetIncoming& in) {
    const uint8_t refused = NET_SLOT_REFUSED;
    SendToJoiner(in, &refused, 1, NET_MSG_SLOT);
    return 0;
}

bool Matches(const tag_KLDIPFILTER& f, const uint8_t address[4]) {
    for (int i = 0; i < 4; ++i)
        if (f.octet[i] <= 255 && f.octet[i] != address[i]) return false;
    return true;
}

bool MatchesAny(const tag_KLDIPFILTER* list, uint16_t count, const uint8_t address[4]) {
    for (uint16_t i = 0; list && i < count; ++i)
        if (Matches(list[i], address)) return true;
    return false;
}

// The settings' lists: with the allow list on and present, one of its entries must match;
// then no entry of the deny list may.
bool AddressAllowed(const uint8_t address[4]) {
    const CGameProfile* p = GetGameProfile();
    if (p->UseAllowList && p->AllowIpList && p->AllowIpCount &&
        !MatchesAny(p->AllowIpList, p->AllowIpCount, address))
        return false;
    return !MatchesAny(p->DenyIpList, p->DenyIpCount, address);
}

// The row's name and address from the record: the name up to its first '.'.
void FillIdentity(NetPlayerRow* row, const NetSenderInfo& sender) {
    memset(row->name, 0, sizeof row->name);
    size_t n = strcspn(sender.name, ".");
    if (n > NET_NAME_SIZE - 1) n = NET_NAME_SIZE - 1;
    memcpy(row->name, sender.name, n);
    uint32_t a = 0;
    NetParseIpv4(sender.address, &a);
    memcpy(row->address, &a, 4); // network order: the dotted parts in order
}
} // namespace

int32_t OnJoinRequest(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    const uint8_t state = GetNetModeState(m);
    if (!m->isHost) return 1;
    if (state != NET_STATE_WAITING_ROOM && state != NET_STATE_LOBBY) return Refuse(in);

    NetLockHeld held(m->tableLock);
    uint8_t slot = 0;
    while (slot < NET_SLOTS && m->table.rows[slot].state != NET_ROW_EMPTY &&
           m->table.rows[slot].state != NET_ROW_COMPUTER)
        ++slot;
    if (slot >= NET_SLOTS) return Refuse(in);
    NetPlayerRow row = m->table.rows[slot];
    FillIdentity(&row, in.sender);
    if (!m->lobbyClient.load() && !AddressAllowed(row.address)) return Refuse(in);

    NetVersion version{{NET_GAME_VERSION, NET_GAME_VERSION, NET_GAME_VERSION}};
    uint8_t bytes[6];
    EncodeNetVersion(version, bytes);
    if (SendToJoiner(in, bytes, sizeof bytes, NET_MSG_VERSION) < 0) return 0;
    if (SendToJoiner(in, &slot, 1, NET_MSG_SLOT) < 0) return 0;

    row.state = NET_ROW_REMOTE;
    m->table.rows[slot] = row;
    m->slotPeerIndex[slot] = in.sender.index;
    m->winCounts[slot] = 0;
    m->table.playerCount++;
    return SendPlayerTable(m) ? 1 : 0;
}
