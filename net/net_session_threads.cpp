// The session's threads (accept, one receive thread per connection, datagrams) and the
// layer's own kinds: the handshake and member management.
#include "net/net_session_internal.h"
#include "net/net_lock.h"
#include "net/net_string.h"
#include "net/net_wire.h"
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr uint32_t kPollMs = 500;

using Held = NetLockHeld;

uint32_t ReadState(CNetSession* s, const uint32_t& state) {
    Held held(s->threadLock);
    return state;
}

struct Dispatch {
    CNetSession* session;
    CNetPeer* peer;
    bool datagram;
};

// The connection event after a good handshake: the game's 0 ends the connection.
bool RaiseConnected(CNetSession* s, CNetPeer* peer) {
    return !s->handler || s->handler(peer, nullptr, 0, 0) != 0;
}

// Hello, only on a connection this process opened, once: rename the sender, answer whether
// the session names match, and become ready when they do.
bool OnHello(CNetSession* s, CNetPeer* peer, const uint8_t* payload, int32_t size) {
    char name[NET_TEXT_SIZE], session[NET_TEXT_SIZE];
    uint32_t at = 0;
    if (!ReadNetString(name, sizeof name, payload, uint32_t(size), &at) ||
        !ReadNetString(session, sizeof session, payload, uint32_t(size), &at))
        return false;
    uint8_t differ;
    {
        Held held(s->peerLock);
        if (!peer->outgoing || peer->handshaken || peer->dropped) return false;
        peer->handshaken = 1;
        peer->SetName(name);
        differ = strcmp(session, s->sessionName) != 0 ? 1 : 0;
        CNetPeer* own = s->peers.FindOwn();
        uint8_t reply[1 + 2 + kNetStringMaxText];
        reply[0] = differ;
        uint32_t length = 1;
        WriteNetString(reply, sizeof reply, own && own->name ? own->name : "", &length);
        // The reply goes out before the record is ready, straight on its connection.
        uint8_t frame[sizeof reply + NET_HEADER_SIZE];
        WriteNetFrame(frame, reply, int32_t(length), NET_KIND_NAME_REPLY);
        if (peer->SendStream(frame, int32_t(length) + NET_HEADER_SIZE, s->sendTimeoutMs) < 0) return false;
        if (!differ) peer->ready = 1;
    }
    return !differ && RaiseConnected(s, peer);
}

// Name reply, only on a connection that got this process's hello, once.
bool OnNameReply(CNetSession* s, CNetPeer* peer, const uint8_t* payload, int32_t size) {
    char name[NET_TEXT_SIZE];
    uint32_t at = 1;
    if (size < 1 || !ReadNetString(name, sizeof name, payload, uint32_t(size), &at)) return false;
    {
        Held held(s->peerLock);
        if (!peer->helloSent || peer->handshaken || peer->dropped) return false;
        peer->handshaken = 1;
        peer->SetName(name);
        if (payload[0] != 0) return false;
        peer->ready = 1;
    }
    return RaiseConnected(s, peer);
}

// Records of the session's other members, as the host lists them.
bool OnMemberList(CNetSession* s, const uint8_t* payload, int32_t size) {
    struct Entry {
        char name[NET_MEMBER_TEXT_SIZE];
        char address[NET_MEMBER_TEXT_SIZE];
        uint32_t index;
    };
    if (size < 1 || payload[0] > 127) return false;
    std::vector<Entry> entries(payload[0]);
    uint32_t at = 1;
    for (Entry& e : entries) {
        uint32_t ignored;
        if (!ReadNetString(e.name, sizeof e.name, payload, uint32_t(size), &at) ||
            !ReadNetString(e.address, sizeof e.address, payload, uint32_t(size), &at) ||
            !NetParseIpv4(e.address, &ignored) || uint32_t(size) - at < 4)
            return false;
        e.index = WireGetU32(payload + at);
        at += 4;
    }
    Held held(s->peerLock);
    for (const Entry& e : entries) {
        CNetPeer* r = s->peers.FindByName(e.name);
        if (!r && s->peers.count < s->maxConnections + 2) {
            r = s->peers.Add(e.name, e.address, 0);
            if (r) {
                r->session = s;
                r->SetAddress(s->port, e.address);
            }
        }
        if (r) r->index = e.index;
    }
    return true;
}

// Connects to every listed member this process has no connection to.
bool ConnectToAllMembers(CNetSession* s) {
    std::string ownName;
    std::vector<std::string> targets;
    {
        Held held(s->peerLock);
        CNetPeer* own = s->peers.FindOwn();
        if (!own) return true;
        ownName = own->name;
        for (CNetPeer* p = s->peers.GetFirst(); p; p = s->peers.Next(p))
            if (!p->own && p->tcpSocket == kNoSocket) targets.push_back(p->addressText);
    }
    for (const std::string& t : targets)
        s->ConnectPeer(ownName.c_str(), t.c_str(), s->port, 0);
    return true;
}

bool OnFrame(void* context, uint16_t kind, const uint8_t* payload, int32_t size) {
    Dispatch* d = static_cast<Dispatch*>(context);
    CNetSession* s = d->session;
    CNetPeer* peer = d->peer;
    if (IsSessionKind(kind)) {
        // The layer's kinds travel only on the connection.
        if (d->datagram) return false;
        bool fromHost;
        {
            Held held(s->peerLock);
            peer->heardAt = SysGetMilliseconds();
            fromHost = peer->host && peer->ready;
        }
        switch (kind) {
        case NET_KIND_HELLO:
            return OnHello(s, peer, payload, size);
        case NET_KIND_NAME_REPLY:
            return OnNameReply(s, peer, payload, size);
        case NET_KIND_MEMBER_LIST:
            return fromHost && OnMemberList(s, payload, size);
        case NET_KIND_CONNECT_TO_ALL:
            return fromHost && ConnectToAllMembers(s);
        default: {
            Held held(s->peerLock);
            peer->datagram = 0;
            return true;
        }
        }
    }
    {
        // Nothing but the handshake before the handshake.
        Held held(s->peerLock);
        if (!peer->ready) return false;
        peer->heardAt = SysGetMilliseconds();
    }
    return !s->handler || s->handler(peer, payload, int32_t(kind), size) != 0;
}

void BatchHandedOver(CNetSession* s, CNetPeer* peer) {
    if (s->receivedBatch) s->receivedBatch(s, peer);
}

void ReceiveThread(void* arg) {
    CNetPeer* peer = static_cast<CNetPeer*>(arg);
    CNetSession* s = peer->session;
    int socket;
    {
        Held held(s->peerLock);
        socket = peer->tcpSocket;
    }
    // Frames cut at the end of one receive wait here for the rest; a frame is at most 4096
    // bytes, so the kept tail and one more receive always fit.
    static_assert(NET_MAX_PAYLOAD + NET_HEADER_SIZE <= NET_RECEIVE_SIZE, "frame fits one receive");
    uint8_t pending[NET_PENDING_SIZE];
    int32_t pendingLength = 0;
    Dispatch d{s, peer, false};
    for (;;) {
        {
            Held held(s->peerLock);
            if (peer->receiveState == NET_THREAD_STOP) break;
            // A connection that never finishes its handshake holds a place for nobody.
            if (!peer->handshaken && SysGetMilliseconds() - peer->connectedAt >= s->handshakeTimeoutMs) break;
        }
        int w = SocketWaitReadable(socket, kPollMs);
        if (w == 0) continue;
        if (w < 0) break;
        int n = SocketRecv(socket, pending + pendingLength, NET_RECEIVE_SIZE);
        if (n <= 0) break;
        pendingLength += n;
        int32_t consumed = 0;
        int32_t r = ScanNetFrames(pending, pendingLength, &consumed, OnFrame, &d);
        if (r < 0) break;
        if (r > 0) {
            memmove(pending, pending + consumed, size_t(pendingLength - consumed));
            pendingLength -= consumed;
        } else {
            pendingLength = 0;
        }
        if (pendingLength == 0 && SocketWaitReadable(socket, 0) == 0) BatchHandedOver(s, peer);
    }
    BatchHandedOver(s, peer);
    Held held(s->peerLock);
    s->peers.SetReceiverState(peer, NET_THREAD_STOPPED);
    if (peer->thread) s->endedThreads.push_back(peer->thread);
    peer->thread = nullptr;
    s->peers.Remove(peer);
}

bool IsOwnMachine(uint32_t address) {
    if ((address & 0xFFu) == 127u) return true; // 127.0.0.0/8, network order
    uint32_t own[32];
    const int n = NetInterfaceAddresses(own, 32, true);
    for (int i = 0; i < n; ++i)
        if (own[i] == address) return true;
    return false;
}

// The port a new connection's datagrams go to: the session port, unless this session's own
// datagram socket holds it at that address (a second game on this machine, which could not
// bind it): then the port the connection comes from, where that game takes its datagrams.
uint16_t DatagramPortOf(CNetSession* s, uint32_t address, uint16_t connectionPort) {
    uint16_t bound;
    {
        Held held(s->threadLock);
        bound = s->datagramPort;
    }
    if (bound != s->port || connectionPort == 0) return s->port;
    const bool ours = s->bindAddress == kAnyAddress ? IsOwnMachine(address) : s->bindAddress == address;
    return ours ? connectionPort : s->port;
}

// Whether a new connection may stay (peer-list lock held): below the limit, or in the place of
// the connection that has waited longest for its handshake, which is dropped for it.
bool HasRoom(CNetSession* s) {
    const uint32_t now = SysGetMilliseconds();
    uint32_t connections = 0;
    CNetPeer* waiting = nullptr;
    for (CNetPeer* p = s->peers.GetFirst(); p; p = s->peers.Next(p)) {
        if (p->tcpSocket == kNoSocket || p->dropped) continue;
        ++connections;
        if (!p->handshaken && (!waiting || now - p->connectedAt > now - waiting->connectedAt)) waiting = p;
    }
    if (connections < s->maxConnections) return true;
    if (!waiting) return false;
    s->DropPeer(waiting);
    return true;
}

void AcceptThread(void* arg) {
    CNetSession* s = static_cast<CNetSession*>(arg);
    int listener;
    {
        Held held(s->threadLock);
        listener = s->listenSocket;
    }
    for (;;) {
        if (ReadState(s, s->acceptState) == NET_THREAD_STOP || !(s->flags & NET_HOSTING)) break;
        int w = SocketWaitReadable(listener, kPollMs);
        if (w == 0) continue;
        if (w < 0) break;
        uint32_t address = 0;
        uint16_t remotePort = 0;
        int c = SocketAccept(listener, &address, &remotePort);
        if (c == kNoSocket) {
            if (ReadState(s, s->acceptState) == NET_THREAD_STOP || !(s->flags & NET_HOSTING)) break;
            SysSleep(10); // out of descriptors: do not spin
            continue;
        }
        char text[16];
        NetFormatIpv4(address, text);
        const uint16_t datagramPort = DatagramPortOf(s, address, remotePort);
        Held held(s->peerLock);
        CNetPeer* peer = HasRoom(s) ? s->peers.AddConnected(text, text, 0, c) : nullptr;
        if (!peer) {
            SocketClose(c);
            continue;
        }
        peer->connectedAt = SysGetMilliseconds();
        peer->session = s;
        peer->SetAddress(datagramPort, text);
        peer->OpenDatagramSocket(s->bindAddress);
        if (!StartReceiveThread(s, peer) || !SendHello(s, peer)) {
            if (peer->thread)
                s->DropPeer(peer); // its thread removes it
            else
                s->peers.Remove(peer);
        }
    }
    Held held(s->threadLock);
    s->acceptState = NET_THREAD_STOPPED;
}

void DatagramThread(void* arg) {
    CNetSession* s = static_cast<CNetSession*>(arg);
    int socket;
    {
        Held held(s->threadLock);
        socket = s->datagramSocket;
    }
    uint8_t buffer[NET_DATAGRAM_SIZE];
    for (;;) {
        if (ReadState(s, s->datagramState) == NET_THREAD_STOP) break;
        int w = SocketWaitReadable(socket, kPollMs);
        if (w == 0) continue;
        if (w < 0) break;
        uint32_t address = 0;
        uint16_t from = 0;
        bool truncated = false;
        int n = SocketRecvFrom(socket, buffer, sizeof buffer, &address, &from, &truncated);
        // Empty, oversized and failed datagrams are dropped; only a stop request ends the loop.
        if (n <= 0 || truncated) continue;
        char text[16];
        NetFormatIpv4(address, text);
        CNetPeer* peer = nullptr;
        {
            Held held(s->peerLock);
            // The record of that address whose datagrams go to the port this one comes from (the
            // games on one machine differ only by it), else the first of that address.
            CNetPeer* first = nullptr;
            for (CNetPeer* p = s->peers.GetFirst(); p && !peer; p = s->peers.Next(p)) {
                if (p->own || !p->ready || !p->addressText || strcmp(p->addressText, text) != 0) continue;
                if (p->port == from) peer = p;
                if (!first) first = p;
            }
            if (!peer) peer = first;
            if (!peer) continue;
            CNetPeerList::Pin(peer);
        }
        // A frame cut at the end, or one refused, drops the rest of the datagram only.
        Dispatch d{s, peer, true};
        ScanNetFrames(buffer, n, nullptr, OnFrame, &d);
        Held held(s->peerLock);
        CNetPeerList::Unpin(peer);
    }
    Held held(s->threadLock);
    s->datagramState = NET_THREAD_STOPPED;
}
} // namespace

int32_t DispatchNetMessages(CNetSession* s, CNetPeer* peer, const uint8_t* bytes, int32_t length,
                            int32_t* consumed, bool datagram) {
    Dispatch d{s, peer, datagram};
    return ScanNetFrames(bytes, length, consumed, OnFrame, &d);
}

bool StartAcceptThread(CNetSession* s) {
    {
        Held held(s->threadLock);
        s->acceptState = NET_THREAD_RUNNING;
    }
    s->acceptThread = SysStartThread(AcceptThread, s);
    if (s->acceptThread) return true;
    Held held(s->threadLock);
    s->acceptState = NET_THREAD_STOPPED;
    return false;
}

void StartDatagramThread(CNetSession* s, uint16_t fallbackPort) {
    if (s->datagramThread) return;
    int socket = SocketOpenUdp();
    uint16_t port = s->port;
    if (socket != kNoSocket && !SocketBind(socket, s->bindAddress, port, false)) {
        // Another game on this machine holds the session port (it hosts): the host sends this
        // game's datagrams to the port its connection comes from.
        port = fallbackPort;
        if (port && SocketBind(socket, s->bindAddress, port, false)) {
            fprintf(stderr,
                    "battle session: datagram port %u is taken on this machine (another game hosts "
                    "there?); datagrams come to port %u instead\n",
                    unsigned(s->port), unsigned(port));
        } else {
            SocketClose(socket);
            socket = kNoSocket;
        }
    }
    if (socket == kNoSocket) {
        fprintf(stderr,
                "battle session: no datagram socket on port %u; the battle's pictures and pads come "
                "only by connection, far fewer of them\n",
                unsigned(s->port));
        return;
    }
    {
        Held held(s->threadLock);
        s->datagramSocket = socket;
        s->datagramPort = port;
        s->datagramState = NET_THREAD_RUNNING;
    }
    s->datagramThread = SysStartThread(DatagramThread, s);
    if (s->datagramThread) return;
    Held held(s->threadLock);
    s->datagramState = NET_THREAD_STOPPED;
    s->datagramSocket = kNoSocket;
    s->datagramPort = 0;
    SocketClose(socket);
}

void StopDatagramThread(CNetSession* s) {
    {
        Held held(s->threadLock);
        if (s->datagramState == NET_THREAD_RUNNING) s->datagramState = NET_THREAD_STOP;
        SocketWake(s->datagramSocket);
    }
    if (s->datagramThread) SysJoinThread(s->datagramThread);
    s->datagramThread = nullptr;
    Held held(s->threadLock);
    SocketClose(s->datagramSocket);
    s->datagramSocket = kNoSocket;
    s->datagramPort = 0;
}

bool StartReceiveThread(CNetSession* s, CNetPeer* peer) {
    s->peers.SetReceiverState(peer, NET_THREAD_RUNNING);
    peer->thread = SysStartThread(ReceiveThread, peer);
    if (peer->thread) return true;
    s->peers.SetReceiverState(peer, NET_THREAD_STOPPED);
    return false;
}

bool SendHello(CNetSession* s, CNetPeer* peer) {
    CNetPeer* own = s->peers.FindOwn();
    if (!own) return false;
    uint8_t hello[2 * (2 + kNetStringMaxText)];
    uint32_t length = 0;
    WriteNetString(hello, sizeof hello, own->name, &length);
    WriteNetString(hello, sizeof hello, s->sessionName, &length);
    uint8_t frame[sizeof hello + NET_HEADER_SIZE];
    WriteNetFrame(frame, hello, int32_t(length), NET_KIND_HELLO);
    peer->helloSent = 1;
    return peer->SendStream(frame, int32_t(length) + NET_HEADER_SIZE, s->sendTimeoutMs) >= 0;
}
