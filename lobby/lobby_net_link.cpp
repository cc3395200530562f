/*
 * Connects a battle session to the lobby client through a table of functions. FillLobbyNetLink
 * stores the client pointer and captureless functions that receive that client back as their
 * argument, so the link holds no other lobby state. Incoming room messages go through
 * OnLobbyRoomMessage, which checks kind, sender and size under the client's lock and then updates
 * the game flag or hands a copy to the room scene. The room scene is looked up at each use, and
 * the code tolerates its absence.
 */
#include "lobby/lobby_net_link.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_room_scene.h"
#include "net/net_lobby_link.h"

#include <cstring>

namespace {
CLobbyRoomScene* RoomScene(CLobbyClient* client) {
    return static_cast<CLobbyRoomScene*>(client->scenes[LOBBY_SCENE_ROOM]);
}
// The payload has no guaranteed alignment, so the word is copied out instead of being read through
// a cast pointer.
uint32_t ReadWord(const uint8_t* payload) {
    uint32_t v;
    memcpy(&v, payload, 4);
    return v;
}
} // namespace

void OnLobbyRoomMessage(CLobbyClient* client, uint32_t kind, const uint8_t* payload, int32_t size,
                        bool fromHost) {
    // Bad arguments leave before the lock is taken; past this point each path must reach the
    // single Unlock at the end.
    if (!client || !payload || size < 0) return;
    client->Lock();
    CLobbyRoomScene* room = RoomScene(client);
    switch (kind) {
    case kRoomKindGameFlag:
        if (fromHost && size == 4) client->roomGameFlag = ReadWord(payload);
        break;
    case kRoomKindChat:
        // Chat is taken from host and guests alike, so fromHost is not tested here.
        if (room && size == int32_t(sizeof(tag_KLDCHATLINE))) {
            tag_KLDCHATLINE line;
            memcpy(&line, payload, sizeof line);
            room->OnRoomChat(line);
        }
        break;
    case kRoomKindMembers:
        // Only the host keeps the member list; a guest's copy would overwrite it.
        if (room && fromHost && !client->context.hosting && size == int32_t(sizeof(tag_KLDPEERMEMBERBLOCK))) {
            tag_KLDPEERMEMBERBLOCK block;
            memcpy(&block, payload, sizeof block);
            room->OnMemberList(block);
        }
        break;
    default:
        // A peer's reported result names no member entry the receiver could credit, and the
        // join reply and name kinds have no sender: dropped.
        break;
    }
    client->Unlock();
}

void FillLobbyNetLink(CLobbyClient* client, CNetLobbyLink* link) {
    if (!link) return;
    link->client = client;
    link->lock = [](CLobbyClient* c) { c->Lock(); };
    link->unlock = [](CLobbyClient* c) { c->Unlock(); };
    link->ownUserName = [](CLobbyClient* c) -> const char* {
        // Takes no lock. The pointer refers to the user record itself and is valid only as long as
        // that record; without a record the caller still gets a string.
        CLobbyUser* own = c->context.ownUser;
        return own ? own->detail.summary.name : "";
    };
    link->roomMessage = OnLobbyRoomMessage;
    link->setRoomGameFlag = [](CLobbyClient* lobby, uint32_t value) {
        lobby->Lock();
        lobby->roomGameFlag = value;
        lobby->Unlock();
    };
    link->isRoomHost = [](CLobbyClient* c) -> uint32_t { return c->context.hosting; };
    link->sendRoomWaiting = [](CLobbyClient* lobby) {
        CLobbyRoomScene* room = RoomScene(lobby);
        // Sends a zero game flag but leaves the client's own roomGameFlag as it was.
        const uint32_t waiting = 0;
        if (room && room->lobbyRoom) lobby->SendFrame(kRoomKindGameFlag, &waiting, 4);
    };
    link->sendMemberList = [](CLobbyClient* lobby) {
        lobby->Lock();
        if (CLobbyRoomScene* room = RoomScene(lobby)) room->SendMemberList();
        lobby->Unlock();
    };
    link->countOwnResult = [](CLobbyClient* lobby, uint32_t result) {
        lobby->Lock();
        if (CLobbyRoomScene* room = RoomScene(lobby)) room->CountMemberResult(nullptr, result);
        lobby->Unlock();
    };
    link->reportResult = [](CLobbyClient* c, uint32_t result) {
        // Without a lobby connection the frame goes nowhere.
        c->SendFrame(kRoomKindResult, &result, 4);
    };
}
