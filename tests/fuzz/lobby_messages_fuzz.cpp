// The lobby client's message handlers take any payload of any length for every kind the
// server may send; the lists they fill stay within their bounds.
#include "lobby/lobby_client.h"
#include "net/net_lock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// Sends one message per input to a client that is built once and kept, so lists filled by one
// input are still there for the next. Byte 0 picks the kind, byte 1 the code, and the rest is the
// payload; the list counts and name endings are checked afterwards.
CLobbyClient* Client() {
    static CLobbyClient* client = [] {
        auto* c = new CLobbyClient();
        c->Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", 0, 0);
        c->context.ownUser->detail.summary.id = 7;
        return c;
    }();
    return client;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 8192) return 0;
    static const int32_t kinds[] = {100,  1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010,
                                    1011, 1012, 1013, 1014, 1015, 1016, 1017, 1020, 1021, 1023, 1024};
    int32_t kind = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
    int32_t code = data[1] % 3;
    std::vector<uint8_t> payload(data + 2, data + size);
    // The added zero lies past the size given to the handler, and keeps the vector from being
    // empty when the input is only two bytes.
    payload.push_back(0);
    CLobbyClient* c = Client();
    NetLockHeld held(c->lock);
    c->sessionKey = kLobbyInitialKey;
    c->DispatchFrame(payload.data(), code, kind, uint32_t(size - 2));
    if (c->context.users->count > kLobbyMaxUsers || c->context.rooms->count > kLobbyMaxRooms)
        __builtin_trap();
    for (uint32_t i = 0; i < c->context.users->count; ++i)
        if (c->context.users->items[i]->detail.summary.name[24] != 0) __builtin_trap();
    // Cleared because the client outlives this run.
    c->pendingJoinRoom = 0;
    c->pendingLineTest = 0;
    return 0;
}
