// The handler of the network battle's own kinds: chat, slots, the player table, loading,
// scene states, row updates, snapshots, deltas, pad input, team lives, chat macros, leaving,
// and the lobby rooms' kinds. Host-authored kinds are taken by a client from the host only;
// what a client sends is taken by the host for that client's own slot only.
#include "net/net_mode_handlers.h"
#include "engine/config.h"
#include "fighter/chara.h"
#include "net/net_battle_senders.h"
#include "net/net_event_world.h"
#include "net/net_lobby_link.h"
#include "net/net_lock.h"
#include "net/net_session.h"

#include <cstring>

namespace {
using TableLock = NetLockHeld;

CNetLobbyLink* Lobby(const NetIncoming& in) {
    return in.mode->lobbyClient.load();
}

void Relay(const NetIncoming& in, const uint8_t* payload) {
    if (in.mode->session) in.mode->session->Send(nullptr, payload, in.size, uint16_t(in.kind));
}

// Kind 1, in the waiting room. The host files the line as said by the sender's own slot and
// name and relays it; a client files what its host relays.
int32_t OnChatLine(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    NetChatLine line;
    if (GetNetModeState(m) != NET_STATE_WAITING_ROOM || !DecodeNetChatLine(in.payload, in.size, &line))
        return 1;
    TableLock held(m->tableLock);
    if (m->isHost) {
        uint8_t slot = FindSenderSlot(m, in.sender);
        if (slot >= NET_SLOTS) return 1;
        line.slot = slot;
        memcpy(line.name, m->table.rows[slot].name, NET_NAME_SIZE);
        FileNetChatLine(m, line);
        uint8_t bytes[94];
        EncodeNetChatLine(line, bytes);
        Relay(in, bytes);
    } else if (in.sender.host) {
        FileNetChatLine(m, line);
    }
    return 1;
}

// Kind 2: the slot the host gives this client, or its refusal.
int32_t OnSlotAssigned(const NetIncoming& in) {
    uint8_t slot;
    if (!IsFromHostToClient(in) || !DecodeNetSlotByte(NET_MSG_SLOT, in.payload, in.size, &slot)) return 1;
    if (slot >= NET_SLOT_REFUSED) {
        {
            TableLock held(in.mode->tableLock);
            in.mode->ownSlot = slot;
        }
        SetNetModeState(in.mode, NET_STATE_FAILURE, NET_FAILURE_FULL);
        return 0;
    }
    // Slot 0 is the host's own.
    if (slot == 0) return 1;
    TableLock held(in.mode->tableLock);
    in.mode->ownSlot = slot;
    return 1;
}

// Kind 3: the host's game version; another one shows the failure, the connection stays.
int32_t OnVersion(const NetIncoming& in) {
    NetVersion v;
    if (!IsFromHostToClient(in) || !DecodeNetVersion(in.payload, in.size, &v)) return 1;
    for (uint16_t value : v.values)
        if (value != NET_GAME_VERSION) {
            SetNetModeState(in.mode, NET_STATE_FAILURE, NET_FAILURE_VERSION);
            break;
        }
    return 1;
}

// Kind 4: the host's table, with this peer's own music choice kept. During loading and the
// battle no empty row becomes occupied: nothing was loaded for it.
int32_t OnPlayerTable(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    NetPlayerTable t;
    if (!IsFromHostToClient(in) || !DecodeNetPlayerTable(in.payload, in.size, &t)) return 1;
    const uint8_t state = GetNetModeState(m);
    TableLock held(m->tableLock);
    const bool keepEmpty = state >= NET_STATE_LOADING && state <= NET_STATE_AFTER_BATTLE;
    for (uint32_t i = 0; i < NET_SLOTS; ++i)
        if (keepEmpty && m->table.rows[i].state == NET_ROW_EMPTY) t.rows[i].state = NET_ROW_EMPTY;
    t.musicPosition = m->table.musicPosition;
    m->table = t;
    m->table.rows[0].state = NET_ROW_REMOTE;
    if (m->ownSlot < NET_SLOTS && m->ownSlot != 0) m->table.rows[m->ownSlot].state = NET_ROW_OWN;
    return 1;
}

// Kind 5: a slot finished loading. The host takes it for the sender's own slot only.
int32_t OnSlotLoaded(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    uint8_t slot;
    if (!DecodeNetSlotByte(NET_MSG_LOADED, in.payload, in.size, &slot)) return 1;
    TableLock held(m->tableLock);
    if (m->isHost ? FindSenderSlot(m, in.sender) != slot : !in.sender.host) return 1;
    m->table.rows[slot].ready = 1;
    return 1;
}

// Kind 6: the host moves this client's scene.
int32_t OnSceneState(const NetIncoming& in) {
    NetSceneState s;
    if (!IsFromHostToClient(in) || !DecodeNetSceneState(in.payload, in.size, &s)) return 1;
    if (s.which == 0)
        FollowHostState(in.mode, s.value);
    else
        SetNetModeSubState(in.mode, s.value);
    return 1;
}

// Kind 7, in character select: another player's row. The host takes a client's own row only
// and relays it; a row's state changes only from empty or computer.
int32_t OnPlayerRow(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    NetPlayerRowUpdate u;
    if (GetNetModeState(m) != NET_STATE_SELECT || !DecodeNetPlayerRowUpdate(in.payload, in.size, &u))
        return 1;
    TableLock held(m->tableLock);
    if (u.slot == m->ownSlot) return 1;
    if (m->isHost ? FindSenderSlot(m, in.sender) != u.slot : !in.sender.host) return 1;
    NetPlayerRow& r = m->table.rows[u.slot];
    r.listPosition = u.listPosition;
    r.colour = u.colour;
    r.team = u.team;
    r.damageLevel = u.damageLevel;
    r.ready = u.ready;
    r.characterCount = u.characterCount;
    memcpy(r.characters, u.characters, sizeof r.characters);
    r.screenShake = u.screenShake;
    r.cameraBits = u.cameraBits;
    r.teleportInput = u.teleportInput;
    if (r.state == NET_ROW_EMPTY || r.state == NET_ROW_COMPUTER) r.state = u.state;
    if (m->isHost) Relay(in, in.payload);
    return 1;
}

// Kinds 8 and 9: the host's snapshot. An older one than the last taken is dropped.
int32_t OnSnapshot(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    NetSnapshot s;
    if (!IsFromHostToClient(in) || !InNetBattleStates(m) ||
        !DecodeNetSnapshot(in.kind, in.payload, in.size, &s))
        return 1;
    TableLock held(m->tableLock);
    if (m->snapshot.frame > s.frame) return 1;
    if (s.hasClock) {
        m->screenTimer = s.screenTimer;
        m->battleTime = float(s.seconds);
        m->sentTime = s.seconds;
        m->backdropAlpha = s.backdropAlpha;
        m->screenAlpha = s.screenAlpha;
    }
    m->snapshot = s;
    for (uint32_t slot = 0; slot < NET_SLOTS; ++slot) {
        CChara* f = m->fighters[slot];
        if (m->table.rows[slot].state == NET_ROW_EMPTY || !f) continue;
        tag_KLDCHARANETSTATE record;
        memcpy(record.bytes, s.states[slot], NET_STATE_SIZE);
        m->world->applyState(f, &record, m->fighters);
    }
    if (m->ownSlot < NET_SLOTS) m->viewRecords[m->ownSlot] = s.view;
    m->snapshotArrived = 1;
    return 1;
}

// Kind 10: one fighter's changed values.
int32_t OnDelta(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    tag_KLDCHARANETDELTA d;
    if (!IsFromHostToClient(in) || !InNetBattleStates(m) || !DecodeNetDelta(in.payload, in.size, d.bytes))
        return 1;
    TableLock held(m->tableLock);
    CChara* f = m->fighters[d.bytes[0]];
    if (!f) return 1;
    m->deltaRecords[d.bytes[0]] = d;
    m->world->applyDelta(f, &d);
    return 1;
}

// Kind 11, on the host in the battle states: a client's pad word for its own slot, taken once
// the last one was stepped into the row and used, and when its sequence number does not go
// back. The next frame's step makes its edges.
int32_t OnPadInput(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    NetPadInput p;
    if (!m->isHost || !InNetBattleStates(m) || !DecodeNetPadInput(in.payload, in.size, &p)) return 1;
    {
        TableLock held(m->tableLock);
        if (FindSenderSlot(m, in.sender) != p.slot) return 1;
    }
    NetLockHeld held(m->inputLock);
    NetPadWord& w = m->padWords[p.slot];
    if (m->inputFresh[p.slot] || w.arrived || m->inputSequence[p.slot] > p.sequence) return 1;
    w.held = p.buttons;
    w.direction = float(p.direction) * 0.1f;
    w.arrived = 1;
    m->inputSequence[p.slot] = p.sequence;
    return 1;
}

// Kind 27: lives left per team in a battle by lives.
int32_t OnTeamLives(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    NetTeamLives l;
    if (!IsFromHostToClient(in) || !InNetBattleStates(m) || !DecodeNetTeamLives(in.payload, in.size, &l))
        return 1;
    TableLock held(m->tableLock);
    memcpy(m->teamLives, l.lives, sizeof m->teamLives);
    return 1;
}

// Kind 28, in the battle states: a chat macro over the sending slot's fighter, a team-only one
// only for its team. The host takes it for the sender's own slot and relays it in every case.
int32_t OnChatMacro(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    NetChatMacro c;
    if (!InNetBattleStates(m) || !DecodeNetChatMacro(in.payload, in.size, &c)) return 1;
    TableLock held(m->tableLock);
    if (m->isHost) {
        c.slot = FindSenderSlot(m, in.sender);
        if (c.slot >= NET_SLOTS) return 1;
    } else if (!in.sender.host) {
        return 1;
    }
    CChara* from = m->fighters[c.slot];
    CChara* own = m->ownSlot < NET_SLOTS ? m->fighters[m->ownSlot] : nullptr;
    if (from && (!c.teamOnly || (own && own->GetTeam() == from->GetTeam()))) m->world->showChat(from, c.text);
    if (m->isHost) {
        uint8_t bytes[43];
        EncodeNetChatMacro(c, bytes);
        Relay(in, bytes);
    }
    return 1;
}

// Kind 29: a player leaves. The host takes it for the sender's own slot (never the host's
// slot 0); a client from its host only.
int32_t OnLeaving(const NetIncoming& in) {
    CNetBattleMode* m = in.mode;
    uint8_t slot;
    if (!DecodeNetSlotByte(NET_MSG_LEAVING, in.payload, in.size, &slot)) return 1;
    TableLock held(m->tableLock);
    if (m->isHost ? FindSenderSlot(m, in.sender) != slot : !in.sender.host) return 1;
    OnPlayerLeft(m, slot);
    if (m->isHost) Relay(in, in.payload);
    return 1;
}

// The lobby rooms' kinds, for the lobby while a lobby session runs. Nobody sends 1022; the
// room's start flag is the host's to set.
int32_t OnRoomMessage(const NetIncoming& in) {
    CNetLobbyLink* lobby = Lobby(in);
    if (!lobby || !lobby->roomMessage || !in.payload) return 1;
    if (in.kind == NET_MSG_ROOM_SCENE) return 1;
    if (in.kind == NET_MSG_ROOM_GAME_FLAG && !in.sender.host) return 1;
    if (in.kind != NET_MSG_ROOM_JOIN_REPLY && !IsNetMessageSized(in.kind, in.size, in.payload)) return 1;
    lobby->roomMessage(lobby->client, in.kind, in.payload, in.size, in.sender.host);
    return 1;
}

struct KindHandler {
    uint32_t kind;
    int32_t (*handler)(const NetIncoming& in);
};
const KindHandler kHandlers[] = {
    {NET_MSG_CHAT, OnChatLine},
    {NET_MSG_SLOT, OnSlotAssigned},
    {NET_MSG_VERSION, OnVersion},
    {NET_MSG_PLAYER_TABLE, OnPlayerTable},
    {NET_MSG_LOADED, OnSlotLoaded},
    {NET_MSG_SCENE_STATE, OnSceneState},
    {NET_MSG_PLAYER_ROW, OnPlayerRow},
    {NET_MSG_SNAPSHOT, OnSnapshot},
    {NET_MSG_SNAPSHOT_CLOCK, OnSnapshot},
    {NET_MSG_DELTA, OnDelta},
    {NET_MSG_PAD_INPUT, OnPadInput},
    {NET_MSG_TEAM_LIVES, OnTeamLives},
    {NET_MSG_CHAT_MACRO, OnChatMacro},
    {NET_MSG_LEAVING, OnLeaving},
    {NET_MSG_ROOM_GAME_FLAG, OnRoomMessage},
    {NET_MSG_ROOM_RESULT, OnRoomMessage},
    {NET_MSG_ROOM_CHAT, OnRoomMessage},
    {NET_MSG_ROOM_SCENE, OnRoomMessage},
    {NET_MSG_ROOM_JOIN_REPLY, OnRoomMessage},
    {NET_MSG_ROOM_NAME, OnRoomMessage},
    {NET_MSG_ROOM_MEMBERS, OnRoomMessage},
};
} // namespace

bool InNetBattleStates(CNetBattleMode* m) {
    return GetNetModeState(m) >= NET_STATE_INTRO;
}

void OnPlayerLeft(CNetBattleMode* m, uint8_t slot) {
    if (slot >= NET_SLOTS) return;
    NetLockHeld held(m->tableLock);
    NetPlayerTable& t = m->table;
    NetPlayerRow& row = t.rows[slot];
    // A row already empty has no player to count off.
    if (row.state != NET_ROW_EMPTY) {
        if (t.playerCount > 0) t.playerCount--;
        uint8_t& team = t.playersPerTeam[row.team < 4 ? row.team : 0];
        if (team > 0 && --team == 0 && t.teamsInPlay > 0) t.teamsInPlay--;
        row.state = NET_ROW_EMPTY;
    }
    if (slot == 0) SetNetModeState(m, m->lobbyClient.load() ? NET_STATE_BACK_TO_LOBBY : NET_STATE_FAILURE, 0);
}

int32_t OnNetworkMessage(CNetPeer* sender, const uint8_t* payload, int32_t kind, int32_t size) {
    CNetBattleMode* m = NetModeOfPeer(sender);
    if (!m->tableLock || !m->modeLock || !m->inputLock || !m->world) return 1;
    NetIncoming in{m, sender, ReadNetSender(m, sender), uint32_t(kind), payload, size};
    if (kind == NET_MSG_JOINED) return payload || size ? 1 : OnJoinRequest(in);
    if (kind >= NET_MSG_SOUND && kind <= NET_MSG_REMOVE_CHILDREN) {
        if (!IsNetMessageSized(uint32_t(kind), size, payload)) return 1;
        return OnBattleEvent(in);
    }
    for (const KindHandler& h : kHandlers)
        if (h.kind == uint32_t(kind)) {
            if (kind != NET_MSG_ROOM_JOIN_REPLY && !IsNetMessageSized(uint32_t(kind), size, payload))
                return 1;
            return h.handler(in);
        }
    return 1;
}
