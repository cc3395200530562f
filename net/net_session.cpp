// The session's operations: start, host, join, send, flush, disconnect and shut down.
#include "net/net_session.h"
#include "net/address_text.h"
#include "net/net_lock.h"
#include "net/net_session_internal.h"
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Takes a session from Startup through hosting or joining to Shutdown and sends its frames over
// TCP or as datagrams. The operations refuse to work while flags is 0, so Startup has to succeed
// first. peerLock guards the peer records and the broadcast buffer, threadLock the thread states
// and the datagram socket during a send. A stream message to a named peer goes out at once; one
// without a name waits in the buffer for FlushBroadcast. The free functions at the end apply the
// same operations to this one session.
CNetSession GameNetSession;

namespace {
using ThreadLock = NetLockHeld;

// Sends a frame to one record; a record that cannot take it in time is dropped.
int32_t SendOn(CNetSession* s, CNetPeer* peer, const uint8_t* frame, int32_t length) {
    int32_t r = peer->SendStream(frame, length, s->sendTimeoutMs);
    // The record is only marked and stays in the list, so FlushBroadcast can go on walking from
    // it.
    if (r < 0) s->DropPeer(peer);
    return r;
}

bool Started(const CNetSession* s) {
    return s->flags != 0;
}
} // namespace

// Allocates nothing; the locks and buffers come with Startup. The bind address, timeouts and
// connection limit are set here and not by Startup, so values changed in between are kept.
CNetSession::CNetSession()
    : flags(0), sessionName(nullptr), port(0), listenSocket(kNoSocket), datagramSocket(kNoSocket),
      datagramPort(0), acceptState(NET_THREAD_STOPPED), datagramState(NET_THREAD_STOPPED), handler(nullptr),
      broadcast(nullptr), broadcastLength(0), peerLock(nullptr), threadLock(nullptr),
      bindAddress(kAnyAddress), localAddress(), sendTimeoutMs(2000), connectTimeoutMs(20000),
      handshakeTimeoutMs(5000), maxConnections(8), handlerContext(nullptr), sendLeaving(nullptr),
      receivedBatch(nullptr), acceptThread(nullptr), datagramThread(nullptr) {}

CNetSession::~CNetSession() {
    Shutdown();
}

void CNetSession::Lock() {
    // Must be re-enterable: SendTo takes this lock although its caller may already hold it.
    SysEnterCriticalSection(peerLock);
}

void CNetSession::Unlock() {
    SysLeaveCriticalSection(peerLock);
}

const char* CNetSession::LocalAddressText() {
    return localAddress[0] ? localAddress : GetLocalIpText();
}

void CNetSession::DropPeer(CNetPeer* peer) {
    // Sends test ready first, so they pass this record by from now on.
    peer->ready = 0;
    peer->dropped = 1;
    SocketWake(peer->tcpSocket);
}

bool CNetSession::Startup(const char* name) {
    // A second start is refused until Shutdown has cleared flags, or the first buffers and locks
    // would be lost.
    if (Started(this) || !name) return false;
    size_t n = strlen(name) + 1;
    sessionName = static_cast<char*>(malloc(n));
    broadcast = static_cast<uint8_t*>(calloc(NET_BROADCAST_SIZE, 1));
    peerLock = SysCreateCriticalSection();
    threadLock = SysCreateCriticalSection();
    // The four are checked together and whatever was obtained is released, so a failed start
    // leaves nothing behind and can be tried again.
    if (!sessionName || !broadcast || !peerLock || !threadLock) {
        free(sessionName);
        free(broadcast);
        if (peerLock) SysDeleteCriticalSection(peerLock);
        if (threadLock) SysDeleteCriticalSection(threadLock);
        sessionName = nullptr;
        broadcast = nullptr;
        peerLock = threadLock = nullptr;
        return false;
    }
    memcpy(sessionName, name, n);
    peers.Init();
    listenSocket = datagramSocket = kNoSocket;
    acceptState = datagramState = NET_THREAD_STOPPED;
    // A handler set before Startup is lost here, so it has to be set afterwards, as InitNetwork
    // does.
    handler = nullptr;
    broadcastLength = 0;
    // Set last, because this is what lets the other operations use the locks and buffers.
    flags = NET_STARTED;
    return true;
}

bool CNetSession::StartHosting(const char* ownName, uint16_t newPort) {
    if (!Started(this) || !ownName) return false;
    const char* local = LocalAddressText();
    if (!local) return false;
    char address[16];
    snprintf(address, sizeof address, "%s", local);
    port = newPort;
    // The own record comes first: the hello to the first connection carries its name.
    Lock();
    CNetPeer* own = peers.FindOwn();
    // Remembers whether the record was made by this call, so that a failure below does not remove
    // one that was there before.
    bool added = false;
    if (!own) {
        own = peers.Add(ownName, address, 1);
        added = own != nullptr;
    }
    if (own) {
        own->SetName(ownName);
        own->host = 1;
        own->SetOwn(1);
        own->session = this;
    }
    Unlock();
    if (!own) return false;
    // The datagram socket first: the accept thread sends each connection's datagrams to the
    // port that socket holds.
    StartDatagramThread(this);
    if (!OpenListenSocket()) {
        StopDatagramThread(this);
        if (added) {
            Lock();
            peers.Remove(own);
            Unlock();
        }
        return false;
    }
    return true;
}

bool CNetSession::OpenListenSocket() {
    if (!Started(this)) return false;
    {
        ThreadLock held(threadLock);
        // Listening already counts as success, so a repeated call does not open a second socket.
        if ((flags & NET_HOSTING) && acceptState == NET_THREAD_RUNNING) return true;
    }
    int s = SocketOpenTcp();
    if (s == kNoSocket) return false;
    if (!SocketBind(s, bindAddress, port, true) || !SocketListen(s)) {
        SocketClose(s);
        return false;
    }
    // The socket and the flag are in place before the accept thread starts, since it works on
    // them; both are taken back when it cannot start.
    listenSocket = s;
    flags |= NET_HOSTING;
    if (!StartAcceptThread(this)) {
        flags &= ~NET_HOSTING;
        listenSocket = kNoSocket;
        SocketClose(s);
        return false;
    }
    return true;
}

bool CNetSession::ResumeListening() {
    // The port is still the one from StartHosting, so listening can begin again after StopHosting
    // without naming it.
    return OpenListenSocket();
}

void CNetSession::StopHosting() {
    if (!Started(this)) return;
    {
        ThreadLock held(threadLock);
        if (acceptState == NET_THREAD_RUNNING) acceptState = NET_THREAD_STOP;
        // Wakes an accept thread that is blocked on the socket, so that it sees the stop request.
        SocketWake(listenSocket);
    }
    // Joined without the lock, so that a thread waiting for it can still finish. The socket is
    // closed only after the join, when the thread can no longer use it.
    if (acceptThread) SysJoinThread(acceptThread);
    acceptThread = nullptr;
    SocketClose(listenSocket);
    listenSocket = kNoSocket;
    flags &= ~NET_HOSTING;
}

bool CNetSession::ConnectPeer(const char* ownName, const char* hostAddressText, uint16_t newPort,
                              uint8_t join) {
    if (!Started(this) || !hostAddressText || !ownName) return false;
    uint32_t hostAddress;
    if (!NetParseIpv4(hostAddressText, &hostAddress)) return false;
    port = newPort;
    Lock();
    CNetPeer* peer = peers.FindByAddress(hostAddressText);
    // A record that has a socket is a live connection, and a second one to the same address is
    // refused.
    if (peer && peer->tcpSocket != kNoSocket) {
        // Already connected there.
        Unlock();
        return false;
    }
    if (!peer) peer = peers.Add(hostAddressText, hostAddressText, join);
    if (peer) {
        peer->session = this;
        peer->SetAddress(newPort, hostAddressText);
        peer->outgoing = 1;
    }
    Unlock();
    if (!peer) return false;

    // Connecting may take long: the lock is not held meanwhile.
    int s = SocketOpenTcp();
    // With a fixed bind address the socket is bound to port 0, which lets the system choose the
    // local port.
    bool ok = s != kNoSocket && (bindAddress == kAnyAddress || SocketBind(s, bindAddress, 0, false)) &&
              SocketConnect(s, hostAddress, newPort, connectTimeoutMs);
    Lock();
    if (!ok) {
        SocketClose(s);
        peers.Remove(peer);
        Unlock();
        return false;
    }
    peer->SetSocket(s);
    peer->connectedAt = SysGetMilliseconds();
    // The local port of this connection, kept as the second choice for the datagram socket when
    // the session port is taken, for example by a host on the same machine.
    uint16_t connectionPort = 0;
    SocketLocalAddress(s, nullptr, &connectionPort);
    peer->OpenDatagramSocket(bindAddress);
    bool own = true;
    if (join) {
        // The own record exists before the host's hello can arrive.
        const char* local = LocalAddressText();
        CNetPeer* me = peers.FindOwn();
        if (!me && local) me = peers.Add(ownName, local, 0);
        if (me) {
            me->SetOwn(1);
            me->session = this;
        }
        own = me != nullptr;
    }
    // Still under the peer lock, which StartReceiveThread requires. Without an own record or a
    // thread, the new record is removed again.
    if (!own || !StartReceiveThread(this, peer)) {
        peers.Remove(peer);
        Unlock();
        return false;
    }
    Unlock();
    if (join) StartDatagramThread(this, connectionPort);
    return true;
}

int32_t CNetSession::SendTo(CNetPeer* peer, const void* payload, int32_t size, uint16_t kind) {
    if (!Started(this) || !peer || size < 0 || size > NET_MAX_PAYLOAD) return -1;
    // The frame is built on the stack, large enough for the biggest payload that passed the check
    // above.
    uint8_t frame[NET_MAX_PAYLOAD + NET_HEADER_SIZE];
    WriteNetFrame(frame, payload, size, kind);
    Lock();
    // A peer that has not finished its handshake gets nothing and the result is 0, which is not an
    // error.
    int32_t r = peer->ready ? SendOn(this, peer, frame, size + NET_HEADER_SIZE) : 0;
    Unlock();
    return r;
}

int32_t CNetSession::Send(const char* peerName, const void* payload, int32_t size, uint16_t kind) {
    if (!Started(this)) return -1;
    // Goes in as the payload size and comes back as the size of the whole frame.
    int32_t total = size;
    uint8_t* frame = BuildNetMessage(payload, &total, kind);
    if (!frame) return -1;
    int32_t r;
    Lock();
    if (peerName) {
        CNetPeer* peer = peers.FindByName(peerName);
        r = !peer ? -1 : !peer->ready ? 0 : SendOn(this, peer, frame, total);
    } else if (broadcastLength + total >= NET_BROADCAST_LIMIT) {
        // The message is refused and the buffer is left as it was. With 3900 bytes waiting, a
        // frame of 99 still fits and one of 100 does not.
        r = -1;
    } else {
        memcpy(broadcast + broadcastLength, frame, size_t(total));
        broadcastLength = int16_t(broadcastLength + total);
        r = 0;
    }
    Unlock();
    free(frame);
    return r;
}

int32_t CNetSession::FlushBroadcast() {
    if (!Started(this)) return -1;
    Lock();
    // Less than one header means that nothing is waiting, which is reported as -1.
    if (broadcastLength < NET_HEADER_SIZE) {
        Unlock();
        return -1;
    }
    // Ends up as the result of the last peer sent to; a peer that failed earlier has been dropped
    // by SendOn.
    int32_t r = 0;
    for (CNetPeer* p = peers.GetFirst(); p; p = peers.Next(p))
        if (p->tcpSocket != kNoSocket && p->ready) r = SendOn(this, p, broadcast, broadcastLength);
    // Emptied whatever the results were, so a failed peer does not cause the others to get the
    // same frames twice.
    broadcastLength = 0;
    Unlock();
    return r;
}

int32_t CNetSession::SendDatagram(const char* peerName, const void* payload, int32_t size, uint16_t kind) {
    if (!Started(this)) return -1;
    int32_t total = size;
    uint8_t* frame = BuildNetMessage(payload, &total, kind);
    if (!frame) return -1;
    int32_t r = 0;
    Lock();
    if (peerName) {
        CNetPeer* peer = peers.FindByName(peerName);
        r = !peer ? -1 : !peer->ready ? 0 : SendDatagramTo(peer, frame, total);
    } else {
        // Datagrams do not pass through the broadcast buffer; each ready peer is sent the frame
        // right away.
        for (CNetPeer* p = peers.GetFirst(); p; p = peers.Next(p))
            if (p->tcpSocket != kNoSocket && p->ready) r = SendDatagramTo(p, frame, total);
    }
    Unlock();
    free(frame);
    return r;
}

int32_t CNetSession::SendDatagramTo(CNetPeer* peer, const uint8_t* frame, int32_t size) {
    {
        // Held while sending: the socket is not closed under the send.
        ThreadLock held(threadLock);
        if (datagramSocket != kNoSocket) {
            const int32_t r = SocketSendTo(datagramSocket, frame, size_t(size), peer->address, peer->port);
            if (r < 0) peer->datagram = 0;
            return r;
        }
    }
    // Reached only when the session has no datagram socket; the peer's own one is used then.
    return peer->SendDatagram(frame, size);
}

void CNetSession::DisconnectAllPeers() {
    if (!Started(this)) return;
    // Comes first, while the connections are still open and can carry the message.
    if (sendLeaving) sendLeaving(this);
    // No new connection may arrive while the existing ones are being ended.
    StopHosting();
    StopDatagramThread(this);

    Lock();
    peers.RequestStopAll();
    for (CNetPeer* p = peers.GetFirst(); p; p = peers.Next(p))
        SocketWake(p->tcpSocket);
    Unlock();
    // Each receive thread sees the request at once (its socket was woken) and removes its record.
    for (;;) {
        // The lock is released between checks because the receive threads need it to remove their
        // records. This must not be called on a receive thread, for example from the handler: the
        // loop would wait for its own thread.
        Lock();
        uint32_t running = peers.runningReceivers;
        Unlock();
        if (!running) break;
        SysSleep(2);
    }
    Lock();
    std::vector<SysThread*> ended;
    // The list is taken over under the lock and joined after it is released, so a thread that is
    // just ending is not held up.
    ended.swap(endedThreads);
    // Clears what no receive thread removes, such as the own record. The session stays started and
    // can host or connect again.
    peers.RemoveAll();
    peers.Init();
    Unlock();
    for (SysThread* t : ended)
        SysJoinThread(t);
}

void CNetSession::Shutdown() {
    if (!Started(this)) return;
    DisconnectAllPeers();
    Lock();
    peers.RemoveAll();
    Unlock();
    // The locks can go only now that the session's threads have ended.
    SysDeleteCriticalSection(peerLock);
    SysDeleteCriticalSection(threadLock);
    peerLock = threadLock = nullptr;
    free(sessionName);
    sessionName = nullptr;
    handler = nullptr;
    free(broadcast);
    broadcast = nullptr;
    broadcastLength = 0;
    flags = 0;
}

bool InitNetwork(const char* sessionName, NetMessageHandler handler) {
    if (!GameNetSession.Startup(sessionName)) return false;
    // A null handler is skipped; Startup has already cleared the field.
    if (handler) GameNetSession.SetHandler(handler);
    return true;
}
bool NetStartup(const char* sessionName) {
    return GameNetSession.Startup(sessionName);
}
void SetNetMessageHandler(NetMessageHandler handler) {
    GameNetSession.SetHandler(handler);
}
bool StartHosting(const char* ownName, uint16_t port) {
    return GameNetSession.StartHosting(ownName, port);
}
bool OpenListenSocket() {
    return GameNetSession.OpenListenSocket();
}
bool ResumeListening() {
    return GameNetSession.ResumeListening();
}
void StopHosting() {
    GameNetSession.StopHosting();
}
bool ConnectPeer(const char* ownName, const char* hostAddressText, uint16_t port, uint8_t join) {
    return GameNetSession.ConnectPeer(ownName, hostAddressText, port, join);
}
int32_t NetSend(const char* peerName, const void* payload, int32_t size, uint16_t kind) {
    return GameNetSession.Send(peerName, payload, size, kind);
}
int32_t NetSendDatagram(const char* peerName, const void* payload, int32_t size, uint16_t kind) {
    return GameNetSession.SendDatagram(peerName, payload, size, kind);
}
int32_t NetFlushBroadcast() {
    return GameNetSession.FlushBroadcast();
}
void DisconnectAllPeers() {
    GameNetSession.DisconnectAllPeers();
}
void ShutdownNetwork() {
    GameNetSession.Shutdown();
}
CNetPeerList* GetPeerList() {
    // This is the live list and not a copy, so it should be walked between LockPeerList and
    // UnlockPeerList.
    return &GameNetSession.peers;
}
void LockPeerList() {
    // There is no lock before Startup and after Shutdown, and the call then does nothing.
    if (GameNetSession.peerLock) GameNetSession.Lock();
}
void UnlockPeerList() {
    if (GameNetSession.peerLock) GameNetSession.Unlock();
}
