// The room messages a battle-session peer sends reach the room scene with any payload and any
// size, from the host or a guest, whether this player hosts or not; the room's log and member
// list stay within their bounds and their texts stay terminated.
#include "lobby/lobby_client.h"
#include "lobby/lobby_net_link.h"
#include "lobby/lobby_room_scene.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
CLobbyClient* Client() {
    static CLobbyClient* client = [] {
        auto* c = new CLobbyClient();
        c->Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", 0, 0);
        if (auto* room = static_cast<CLobbyRoomScene*>(c->scenes[LOBBY_SCENE_ROOM]))
            room->peers = {[](const void*, int32_t, uint16_t) -> int32_t { return 0; }, [] {},
                           []() -> uint32_t { return 0; }};
        return c;
    }();
    return client;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    static const uint32_t kinds[] = {1008, 1016, 1021, 1022, 1025, 1026, 1027, 0};
    const uint32_t kind = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
    const bool fromHost = (data[1] & 1) != 0;
    CLobbyClient* c = Client();
    auto* room = static_cast<CLobbyRoomScene*>(c->scenes[LOBBY_SCENE_ROOM]);
    if (!room) return 0;
    c->Lock();
    if (data[1] & 2)
        room->EnterAsHost("host", "id");
    else if (data[1] & 4)
        room->EnterAsGuest();
    if (data[1] & 8) strcpy(room->ownId, "id");
    c->Unlock();
    std::vector<uint8_t> payload(data + 2, data + size);
    OnLobbyRoomMessage(c, kind, payload.data(), int32_t(payload.size()), fromHost);
    c->Lock();
    room->CountMemberResult(nullptr, data[1] >> 4);
    const tag_KLDPEERMEMBERBLOCK& block = c->context.members;
    if (block.count < 0 || block.count > int16_t(kLobbyPeerMembers)) __builtin_trap();
    if (c->context.ownMemberIndex > kLobbyPeerMembers) __builtin_trap();
    if (c->roomChat.count > kLobbyChatLines) __builtin_trap();
    for (const tag_KLDPEERMEMBER& e : block.entries)
        if (e.name[24] != 0 || e.id[44] != 0) __builtin_trap();
    for (uint32_t i = 0; i < c->roomChat.count; ++i)
        if (c->roomChat.lines[i].name[24] != 0 || c->roomChat.lines[i].text[255] != 0) __builtin_trap();
    c->Unlock();
    return 0;
}
