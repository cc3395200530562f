// The network battle's own messages: chat lines and macros, the table, scene states, rows, the
// client's pad input and the leaving.
#include "net/net_battle_senders.h"
#include "engine/config.h"
#include "fighter/chara.h"
#include "net/net_battle_mode.h"
#include "net/net_event_world.h"
#include "net/net_lock.h"
#include "net/net_session.h"
#include "net/text_entry_line.h"

#include <cstdlib>
#include <cstring>

namespace {
uint32_t Broadcast(CNetBattleMode* m, const void* payload, int32_t size, uint16_t kind) {
    // Send reports a refusal as -1; any other result counts as taken.
    return m->session && m->session->Send(nullptr, payload, size, kind) != -1 ? 1 : 0;
}
} // namespace

void FileNetChatLine(CNetBattleMode* m, const NetChatLine& line) {
    // The ranges overlap, hence memmove. Fifteen lines move down one place and the sixteenth drops
    // out, while chatCount stops at 16.
    memmove(&m->chatHistory[1], &m->chatHistory[0], sizeof m->chatHistory[0] * (NET_CHAT_LINES - 1));
    m->chatHistory[0] = line;
    if (m->chatCount < NET_CHAT_LINES) m->chatCount++;
}

uint32_t SendChatLine(CNetBattleMode* m, CTextEntryLine* entry) {
    if (!entry) return 0;
    // Held to the end of the function, because the own slot, its row's name and FileNetChatLine
    // all need it.
    NetLockHeld held(m->tableLock);
    NetChatLine line{};
    line.slot = m->ownSlot;
    entry->TakeText(line.text, sizeof line.text);
    // After a refusal ownSlot is 4 or more and has no row, so the name stays blank.
    if (m->ownSlot < NET_SLOTS) memcpy(line.name, m->table.rows[m->ownSlot].name, NET_NAME_SIZE);
    if (!line.text[0]) return 0;
    uint8_t bytes[94];
    EncodeNetChatLine(line, bytes);
    // The line is filed before the broadcast, so the host keeps it in its history even if the
    // session refuses it.
    if (m->isHost) FileNetChatLine(m, line);
    return Broadcast(m, bytes, sizeof bytes, NET_MSG_CHAT);
}

uint32_t SendChatMacro(CNetBattleMode* m, const char* text, uint8_t slot, uint8_t teamOnly) {
    if (!text || !text[0]) return 0;
    NetChatMacro c{};
    c.slot = slot;
    c.teamOnly = teamOnly;
    // The last byte stays zero from the initialisation, so a text that is too long is cut but
    // still terminated.
    strncpy(c.text, text, sizeof c.text - 1);
    uint8_t bytes[43];
    EncodeNetChatMacro(c, bytes);
    uint32_t sent = Broadcast(m, bytes, sizeof bytes, NET_MSG_CHAT_MACRO);
    if (m->isHost) {
        NetLockHeld held(m->tableLock);
        if (CChara* f = slot < NET_SLOTS ? m->fighters[slot] : nullptr) m->world->showChat(f, c.text);
    }
    return sent;
}

uint32_t SendPlayerTable(CNetBattleMode* m) {
    if (!m->isHost) return 0;
    uint8_t bytes[NET_TABLE_SIZE];
    {
        // The table is encoded under the lock and sent after its release, so receivers get one
        // consistent state and the lock is not held during the send.
        NetLockHeld held(m->tableLock);
        EncodeNetPlayerTable(m->table, bytes);
    }
    return Broadcast(m, bytes, sizeof bytes, NET_MSG_PLAYER_TABLE);
}

uint32_t SendSceneState(CNetBattleMode* m, uint8_t which, uint8_t value) {
    const NetSceneState s{which, value};
    uint8_t bytes[2];
    EncodeNetSceneState(s, bytes);
    return Broadcast(m, bytes, sizeof bytes, NET_MSG_SCENE_STATE);
}

uint32_t SendPlayerRow(CNetBattleMode* m, uint8_t slot) {
    if (slot >= NET_SLOTS) return 0;
    NetPlayerRowUpdate u{};
    {
        NetLockHeld held(m->tableLock);
        const NetPlayerRow& r = m->table.rows[slot];
        u.slot = slot;
        u.listPosition = r.listPosition;
        u.colour = r.colour;
        u.team = r.team;
        u.damageLevel = r.damageLevel;
        u.ready = uint8_t(r.ready ? 1 : 0);
        u.state = r.state;
        u.characterCount = r.characterCount;
        memcpy(u.characters, r.characters, sizeof u.characters);
    }
    // These settings come from this machine's configuration whichever slot is passed, whereas the
    // fields above come from the table.
    const tag_KLDCONFIG* c = GetConfig();
    u.screenShake = uint8_t(c->ScreenShake);
    u.cameraBits = uint8_t(c->CameraFlags);
    u.teleportInput = uint8_t(c->TeleportMethod);
    uint8_t bytes[27];
    EncodeNetPlayerRowUpdate(u, bytes);
    return Broadcast(m, bytes, sizeof bytes, NET_MSG_PLAYER_ROW);
}

uint32_t SendOwnInput(CNetBattleMode* m) {
    uint8_t slot;
    {
        // The slot is copied out and tableLock released before inputLock is taken, since inputLock
        // must not be held together with another lock of the mode.
        NetLockHeld held(m->tableLock);
        slot = m->ownSlot;
    }
    if (slot >= NET_SLOTS || !m->session) return 0;
    NetPadInput p{};
    {
        NetLockHeld held(m->inputLock);
        const CPlayerInput& row = m->inputRows[slot];
        p.buttons = row.held;
        // The direction travels in tenths with the rest cut off: 123.47 becomes 1234.
        p.direction = int16_t(row.direction * 10.0f);
    }
    p.slot = slot;
    // Incremented before use, so the first input carries 1. The number is used up even if no frame
    // can be built.
    p.sequence = ++m->ownSequence;
    uint8_t bytes[12];
    EncodeNetPadInput(p, bytes);
    int32_t size = sizeof bytes;
    // size goes in as the payload's length and is then used as the frame's. The frame is on the
    // heap and must be freed here.
    uint8_t* frame = BuildNetMessage(bytes, &size, NET_MSG_PAD_INPUT);
    if (!frame) return 0;
    CNetSession* s = m->session;
    // Held over both the search and the send, so the host record found stays valid while it is
    // used.
    NetLockHeld held(s->peerLock);
    CNetPeer* hostRecord = s->peers.FindHost();
    if (hostRecord && hostRecord->ready && !hostRecord->own) s->SendDatagramTo(hostRecord, frame, size);
    free(frame);
    // This tells whether a host record exists, not whether the datagram went out: a host that is
    // not ready yet also gives 1.
    return hostRecord ? 1 : 0;
}

uint32_t SendLoaded(CNetBattleMode* m) {
    uint8_t slot;
    {
        NetLockHeld held(m->tableLock);
        slot = m->ownSlot;
    }
    // Slot 0 belongs to the host and 4 or more means refused, so only slots 1 to 3 report.
    if (m->isHost || slot == 0 || slot >= NET_SLOTS) return 0;
    return Broadcast(m, &slot, 1, NET_MSG_LOADED);
}

uint32_t SendLeaving(CNetBattleMode* m) {
    uint8_t slot;
    {
        NetLockHeld held(m->tableLock);
        slot = m->ownSlot;
    }
    // ownSlot starts at 0, so a client that has not been given a slot yet still has the host's
    // number and must not announce that slot as leaving.
    const bool holdsSlot = m->isHost ? slot == 0 : slot > 0 && slot < NET_SLOTS;
    if (!holdsSlot) return 0;
    uint32_t sent = Broadcast(m, &slot, 1, NET_MSG_LEAVING);
    // The broadcast is only batched; flushing sends it before the session goes on to disconnect.
    if (m->session) m->session->FlushBroadcast();
    return sent;
}
