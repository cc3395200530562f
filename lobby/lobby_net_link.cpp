#include "lobby/lobby_net_link.h"

#include "lobby/lobby_client.h"
#include "lobby/lobby_room_scene.h"
#include "net/net_lobby_link.h"

#include <cstring>

namespace {
CLobbyClient* Client(void* c) {
    return static_cast<CLobbyClient*>(c);
}
CLobbyRoomScene* RoomScene(CLobbyClient* client) {
    return static_cast<CLobbyRoomScene*>(client->scenes[LOBBY_SCENE_ROOM]);
}
uint32_t ReadWord(const uint8_t* payload) {
    uint32_t v;
    memcpy(&v, payload, 4);
    return v;
}
} // namespace

void OnLobbyRoomMessage(CLobbyClient* client, uint32_t kind, const uint8_t* payload, int32_t size,
                        bool fromHost) {
    if (!client || !payload || size < 0) return;
    client->Lock();
    CLobbyRoomScene* room = RoomScene(client);
    switch (kind) {
    case kRoomKindGameFlag:
        if (fromHost && size == 4) client->roomGameFlag = ReadWord(payload);
        break;
    case kRoomKindChat:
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
    link->lock = [](void* c) { Client(c)->Lock(); };
    link->unlock = [](void* c) { Client(c)->Unlock(); };
    link->ownUserName = [](void* c) -> const char* {
        CLobbyUser* own = Client(c)->context.ownUser;
        return own ? own->detail.summary.name : "";
    };
    link->roomMessage = [](void* c, uint32_t kind, const uint8_t* payload, int32_t size, bool fromHost) {
        OnLobbyRoomMessage(Client(c), kind, payload, size, fromHost);
    };
    link->setRoomGameFlag = [](void* c, uint32_t value) {
        CLobbyClient* lobby = Client(c);
        lobby->Lock();
        lobby->roomGameFlag = value;
        lobby->Unlock();
    };
    link->isRoomHost = [](void* c) -> uint32_t { return Client(c)->context.hosting; };
    link->sendRoomWaiting = [](void* c) {
        CLobbyClient* lobby = Client(c);
        CLobbyRoomScene* room = RoomScene(lobby);
        const uint32_t waiting = 0;
        if (room && room->lobbyRoom) lobby->SendFrame(kRoomKindGameFlag, &waiting, 4);
    };
    link->sendMemberList = [](void* c) {
        CLobbyClient* lobby = Client(c);
        lobby->Lock();
        if (CLobbyRoomScene* room = RoomScene(lobby)) room->SendMemberList();
        lobby->Unlock();
    };
    link->countOwnResult = [](void* c, uint32_t result) {
        CLobbyClient* lobby = Client(c);
        lobby->Lock();
        if (CLobbyRoomScene* room = RoomScene(lobby)) room->CountMemberResult(nullptr, result);
        lobby->Unlock();
    };
    link->reportResult = [](void* c, uint32_t result) {
        // Without a lobby connection the frame goes nowhere.
        Client(c)->SendFrame(kRoomKindResult, &result, 4);
    };
}
