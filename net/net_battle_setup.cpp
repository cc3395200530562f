// The player table's starting values, the lobby's room start, the battle-end checks and the
// return to the room.
#include "net/net_battle_setup.h"
#include "engine/config.h"
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "fighter/chara_record.h"
#include "net/net_battle_mode.h"
#include "net/net_lobby_link.h"
#include "net/net_lock.h"
#include "net/address_text.h"
#include "net/net_session.h"
#include "platform/net/net_socket.h"

#include <cstring>

namespace {
// The rules a new table starts with.
const NetPlayerTable kRules = [] {
    // Whatever is not set here stays zero, including the rows and the player count, which
    // ResetPlayerTable and its callers fill in.
    NetPlayerTable t{};
    t.burstLevel = 1;
    t.magicLevel = 1;
    t.timeSetting = 4;
    t.computerLevel = 2;
    t.lives = 3;
    t.stageItems = 0;
    t.ruleByte1 = 1;
    t.ruleByte2 = 1;
    t.livesRule = 0;
    return t;
}();

const uint16_t kMenuMusic = 2;
const float kMenuMusicLoop = 6.217f;

// Which teams still fight: by health, every used row's fighter that is neither down nor
// without HP marks its team; by lives, a team with lives and players left.
void MarkLivingTeams(CNetBattleMode* m, bool living[4]) {
    const NetPlayerTable& t = m->table;
    // This loop also clears the array for the health rule: with livesRule 0 every entry becomes
    // false, and the slots below then mark their teams.
    for (uint32_t team = 0; team < 4; ++team)
        living[team] = t.livesRule && m->teamLives[team] > 0 && t.playersPerTeam[team] > 0;
    if (t.livesRule) return;
    for (uint32_t slot = 0; slot < NET_SLOTS; ++slot) {
        const CChara* f = m->fighters[slot];
        if (t.rows[slot].state == NET_ROW_EMPTY || !f) continue;
        // Several fighters of one team mark it once: with slots 0 and 1 up on team 0 and slot 2
        // down on team 1, one team is living. The bound of 4 guards the array index.
        if (f->state != CHARA_DOWN && f->hp > 0 && f->GetTeam() < 4) living[f->GetTeam()] = true;
    }
}

uint32_t CountLiving(const bool living[4]) {
    return uint32_t(living[0]) + living[1] + living[2] + living[3];
}
} // namespace

void ResetPlayerTable(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    const CGameProfile* p = GetGameProfile();
    const tag_KLDCONFIG* c = GetConfig();
    // The rules overwrite the whole table, so this must come before the rows, stages and music are
    // filled in.
    m->table = kRules;
    // The role is cleared as well, so a caller that hosts must set isHost after this call, as
    // OnLobbyRoomEntered does.
    m->isHost = 0;
    m->ownSlot = 0;
    memset(m->joinAddress, 0, sizeof m->joinAddress);
    memset(m->slotPeerIndex, 0, sizeof m->slotPeerIndex);
    memset(m->winCounts, 0, sizeof m->winCounts);
    memset(m->chatHistory, 0, sizeof m->chatHistory);
    m->chatCount = 0;
    for (uint8_t slot = 0; slot < NET_SLOTS; ++slot) {
        NetPlayerRow& r = m->table.rows[slot];
        // Each slot starts on its own team, so everyone fights everyone until teams are changed.
        r.team = slot;
        r.damageLevel = 5;
        r.state = NET_ROW_EMPTY;
        r.characterCount = p->SelectableCharaCount <= 16 ? p->SelectableCharaCount : 16;
        memcpy(r.characters, p->SelectableCharaList, sizeof r.characters);
        r.screenShake = c->ScreenShake;
        r.cameraBits = uint8_t(c->CameraFlags);
        r.teleportInput = uint8_t(c->TeleportMethod);
    }
    const uint8_t stages = p->SelectableStageCount <= 10 ? p->SelectableStageCount : 10;
    m->table.stageCount = stages;
    // The position starts one past the last stage: with 7 stages the entries are 0 to 6 and this
    // is 7. The music position below likewise starts at its count.
    m->table.stagePosition = stages;
    memcpy(m->table.stages, p->SelectableStageList, sizeof m->table.stages);
    m->table.musicPosition = p->BgmCount;
}

namespace {
// Whether a character of this type is allowed by a restriction of 0, 1 or 2.
bool TypeAllowed(uint32_t restriction, uint8_t type) {
    // Restriction 2 covers the types 2, 3 and 4 together; 0 and 1 each match just their own type.
    return restriction == 2 ? type >= 2 && type <= 4 : type == restriction;
}
} // namespace

void SetSlotCharacterList(CNetBattleMode* m, uint8_t slot, uint32_t restriction) {
    if (slot >= NET_SLOTS) return;
    NetLockHeld held(m->tableLock);
    NetPlayerRow& r = m->table.rows[slot];
    memset(r.characters, 0, sizeof r.characters);
    uint8_t count = 0;
    if (restriction <= 2) {
        // Allowed ids are packed to the front in ascending order: if only 3 and 9 match, the list
        // begins 3, 9 and the count is 2. Ids without a record are skipped.
        for (uint32_t id = 0; id < 16; ++id) {
            const CCharaRecord* record = GetCharaRecord(id);
            if (record && TypeAllowed(restriction, record->charaType)) r.characters[count++] = uint8_t(id);
        }
    } else {
        // Any restriction above 2 means no filter by type: the profile's own selectable list is
        // used, at most 16 entries.
        const CGameProfile* p = GetGameProfile();
        count = p->SelectableCharaCount <= 16 ? p->SelectableCharaCount : 16;
        memcpy(r.characters, p->SelectableCharaList, count);
    }
    r.characterCount = count;
    // A position equal to the count is allowed, one past the last entry. With 5 characters left, a
    // position of 12 becomes 5, while 5 or less stays.
    if (r.listPosition > count) r.listPosition = count;
}

void FillOwnRowAddress(CNetBattleMode* m, NetPlayerRow* row) {
    const char* text = m->session ? m->session->LocalAddressText() : GetLocalIpText();
    uint32_t a = 0;
    // Without a usable address text the row gets 0.0.0.0.
    if (!text || !NetParseIpv4(text, &a)) a = 0;
    memcpy(row->address, &a, 4); // network order: the dotted parts in order
}

uint32_t OnLobbyRoomEntered(uint32_t, uint32_t host) {
    CNetBattleMode* m = &GameNetMode;
    if (host) {
        // This takes and releases tableLock itself. It must run before the own row is filled,
        // since it empties all rows and the player count.
        ResetPlayerTable(m);
        NetLockHeld held(m->tableLock);
        m->table.playerCount = 1;
        NetPlayerRow& own = m->table.rows[0];
        own.state = NET_ROW_OWN;
        CNetLobbyLink* lobby = m->lobbyClient.load();
        // The lobby link and its name callback may each be missing; the own name then stays empty.
        const char* name = lobby && lobby->ownUserName ? lobby->ownUserName(lobby->client) : nullptr;
        memset(own.name, 0, sizeof own.name);
        if (name) strncpy(own.name, name, sizeof own.name - 1);
        FillOwnRowAddress(m, &own);
        m->ownSlot = 0;
    }
    // Set last because ResetPlayerTable puts it to 0. A guest's table is not reset here.
    m->isHost = host ? 1 : 0;
    return 0;
}

uint32_t IsNetBattleOver(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    bool living[4];
    MarkLivingTeams(m, living);
    // Fewer than two includes none, so a battle in which the last teams fall together is over too,
    // as is one whose time has run out.
    return CountLiving(living) < 2 || m->battleTime <= 0 ? 1 : 0;
}

uint8_t GetNetWinningTeam(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    bool living[4];
    MarkLivingTeams(m, living);
    // With no team left there is no winner, nor with several left under the health rule, for
    // instance when time runs out.
    const uint32_t count = CountLiving(living);
    uint8_t winner = NET_NO_WINNER;
    if (count == 1) {
        for (uint8_t team = 0; team < 4; ++team)
            if (living[team]) winner = team;
    } else if (count > 1 && m->table.livesRule == 1) {
        // The most lives left wins; a tie at the top leaves no winner.
        int32_t best = -1;
        // With lives 2, 3, 3, 0 team 0 leads, team 1 overtakes it and team 2 ties, so no winner
        // remains. With 1, 1, 2 the early tie is replaced by team 2, which has more.
        for (uint8_t team = 0; team < 4; ++team) {
            if (!living[team]) continue;
            if (m->teamLives[team] > best) {
                best = m->teamLives[team];
                winner = team;
            } else if (m->teamLives[team] == best) {
                winner = NET_NO_WINNER;
            }
        }
    }
    return winner;
}

void NetReturnToRoom(CNetBattleMode* m) {
    CNetLobbyLink* lobby = m->lobbyClient.load();
    if (!lobby) {
        if (m->isHost && m->session) m->session->ResumeListening();
        // A refusal can reach a joining client before its connect returns: the failure stays.
        NetLockHeld held(m->modeLock);
        // Test and change happen under one hold of modeLock, so a failure set by a receive thread
        // cannot slip in between and be overwritten.
        if (m->state != NET_STATE_FAILURE) {
            m->state = NET_STATE_WAITING_ROOM;
            m->subState = 0;
        }
        return;
    }
    // The old state must be read before it is set below. The menu music is started again only from
    // loading onwards; from an earlier state the sound is left alone.
    if (GetNetModeState(m) >= NET_STATE_LOADING) {
        FadeSound(kMenuMusic, 0, 1, -10000, 0, 500);
        PlayStream(kMenuMusic, 0, kMenuMusicLoop);
    }
    SetNetModeState(m, NET_STATE_LOBBY, 0);
    NetReopenLobbyRoom(m);
}

void NetReopenLobbyRoom(CNetBattleMode* m) {
    CNetLobbyLink* lobby = m->lobbyClient.load();
    if (!lobby) return;
    // The lobby stays locked from the flag to the last message. There must be no return before the
    // unlock at the end.
    lobby->lock(lobby->client);
    lobby->setRoomGameFlag(lobby->client, 0);
    // Only the room's host listens for players again and announces the room; a guest just clears
    // its game flag.
    if (lobby->isRoomHost(lobby->client)) {
        if (m->session) m->session->ResumeListening();
        lobby->sendRoomWaiting(lobby->client);
        lobby->sendMemberList(lobby->client);
    }
    lobby->unlock(lobby->client);
}
