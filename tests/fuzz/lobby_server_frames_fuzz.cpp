// The lobby server reads whatever a client sends, cut anywhere: the gatherer must never keep
// more than a frame and a chunk, and every frame it gives goes through the handlers of a
// server with two logged-in players, which must hold their rooms' invariants.
#include "server_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace lobbysrv;

namespace {
Server* MakeServer() {
    auto* server = new Server();
    std::string error;
    if (!StoreOpen(&server->store, ":memory:", &error)) abort();
    for (const char* name : {"one", "two"}) {
        Account a;
        if (StoreLogin(&server->store, name, "pw", &a) != LOGIN_CREATED) abort();
        auto s = std::make_unique<Session>();
        s->loggedIn = true;
        s->account = a;
        snprintf(s->wireName, sizeof s->wireName, "%s", name);
        snprintf(s->ansiName, sizeof s->ansiName, "%s", name);
        server->sessions.push_back(std::move(s));
    }
    return server;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The password hashing is slow: the accounts are made once.
    static Server* server = MakeServer();
    if (size < 1) return 0;
    server->rooms.clear();
    for (auto& s : server->sessions) {
        s->roomId = s->passedRoom = 0;
        s->closing = false;
        s->resultDue = false;
    }
    // The first byte gives the chunk length and, in its top bit, whether the two players take
    // turns sending frames (else the first sends them all).
    size_t step = size_t(data[0] % 64) + 1;
    bool turns = data[0] >> 7;
    size_t frames = 0;
    FrameGatherer g;
    ClientFrame frame;
    bool closed = false;
    for (size_t at = 1; at < size && !closed; at += step) {
        size_t n = at + step > size ? size - at : step;
        GathererAdd(&g, data + at, n);
        GatherResult r;
        while (!closed && (r = TakeClientFrame(&g, 0x21, &frame)) == GATHER_FRAME) {
            if (frame.kind == KIND_LOGIN) continue; // the hashing again
            Session* sender = server->sessions[turns ? frames++ % 2 : 0].get();
            HandleFrame(server, sender, frame);
            closed = sender->closing;
        }
        if (r == GATHER_BROKEN) break;
        if (g.pending.size() > 1 + kHeaderSize + kMaxClientPayload + 1 + 64) __builtin_trap();
    }
    for (const Room& room : server->rooms) {
        if (room.data.members.count < 1 || room.data.members.count > int16_t(kMaxMembers)) __builtin_trap();
        if (room.data.members.count > room.data.memberLimit) __builtin_trap();
    }
    for (auto& s : server->sessions)
        s->out.clear();
    return 0;
}
