// Arbitrary bytes on a connection and in a datagram: the layer's handshake and member-list
// decoders and the framer see them, for a joining client's record of the host and for a host's
// record of a new connection.
#include "net/net_session_internal.h"

#include <cstddef>
#include <cstdint>

namespace {
int32_t Accept(CNetPeer*, const uint8_t*, int32_t, int32_t) {
    return 1;
}

void Feed(CNetSession* s, bool outgoing, const uint8_t* data, size_t size) {
    s->Lock();
    CNetPeer* peer = s->peers.Add("127.0.0.1", "127.0.0.1", outgoing ? 1 : 0);
    peer->session = s;
    peer->outgoing = outgoing;
    peer->helloSent = !outgoing;
    s->Unlock();
    int32_t consumed = 0;
    int32_t r = DispatchNetMessages(s, peer, data, int32_t(size), &consumed, false);
    if (r == 0 && consumed != int32_t(size)) __builtin_trap();
    if (consumed > int32_t(size)) __builtin_trap();
    DispatchNetMessages(s, peer, data, int32_t(size), nullptr, true);
    s->Lock();
    s->peers.Remove(peer);
    s->Unlock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    static CNetSession* session = [] {
        CNetSession* s = new CNetSession;
        s->Startup("QZV");
        s->SetHandler(Accept);
        s->Lock();
        CNetPeer* own = s->peers.Add("me", "127.0.0.2", 0);
        own->SetOwn(1);
        s->Unlock();
        return s;
    }();
    Feed(session, true, data, size);
    Feed(session, false, data, size);
    return 0;
}
