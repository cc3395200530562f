#include "lobby/lobby_net_link.h"

#include "lobby/lobby_client.h"
#include "net/net_lobby_link.h"

#include <cstring>

namespace {
CLobbyClient* Client(void* c) {
    return static_cast<CLobbyClient*>(c);
}
constexpr uint32_t kRoomGameFlagKind = 1008;
} // namespace

void OnLobbyRoomMessage(CLobbyClient* client, uint32_t kind, const uint8_t* payload, int32_t size,
                        bool fromHost) {
    if (!client || !payload || size < 0) return;
    client->Lock();
    // The room's battle starts and ends on its host's word only.
    if (kind == kRoomGameFlagKind && fromHost && size == 4) memcpy(&client->roomGameFlag, payload, 4);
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
        const uint32_t waiting = 0;
        Client(c)->SendFrame(kRoomGameFlagKind, &waiting, 4);
    };
    // The room's member list goes out from the room scene.
    link->sendMemberList = [](void*) {};
}
