// Peer records and their doubly linked list between two sentinels.
#include "net/net_peer.h"
#include "platform/net/net_socket.h"

#include <cstdlib>
#include <cstring>

namespace {
// Owns what a peer record holds, two texts and two sockets, and the list that creates, finds and
// frees those records. A record enters through Add, which links it before the tail sentinel, and
// leaves through Remove, which unlinks it and frees it at once or, while pins are held, leaves the
// freeing to the last Unpin. The lookups walk from GetFirst through Next, so the sentinels never
// reach a caller. No function here takes a lock: threads that share a list need one around it.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (copy) memcpy(copy, text, n);
    return copy;
}

// A null on either side matches nothing, so searching for null never finds a record without a
// text.
bool Same(const char* a, const char* b) {
    return a && b && strcmp(a, b) == 0;
}
} // namespace

CNetPeer::CNetPeer()
    : ready(0), name(nullptr), addressText(nullptr), host(0), own(0), datagram(0), tcpSocket(kNoSocket),
      udpSocket(kNoSocket), address(0), port(0), receiveState(NET_THREAD_STOPPED), unused(0), index(0),
      next(nullptr), prev(nullptr), outgoing(0), helloSent(0), handshaken(0), session(nullptr),
      thread(nullptr), pins(0), detached(0), dropped(0), connectedAt(0), heardAt(0) {}

// Both copies are made before the old texts are freed, so a failure leaves the record unchanged
// and the arguments may point at the record's own texts. The sockets, the ready flag and the
// handshake flags keep their values.
bool CNetPeer::Set(const char* newName, const char* newAddress, uint8_t hostFlag) {
    char* n = CopyText(newName);
    char* a = CopyText(newAddress);
    if (!n || !a) {
        free(n);
        free(a);
        return false;
    }
    free(name);
    free(addressText);
    name = n;
    addressText = a;
    host = hostFlag;
    own = 0;
    address = 0;
    port = 0;
    receiveState = NET_THREAD_STOPPED;
    return true;
}

// When kNoSocket makes this return false, the texts and flags have already been replaced.
bool CNetPeer::Set(const char* newName, const char* newAddress, uint8_t hostFlag, int socket) {
    return Set(newName, newAddress, hostFlag) && SetSocket(socket);
}

bool CNetPeer::SetName(const char* newName) {
    char* n = CopyText(newName);
    if (!n) return false;
    free(name);
    name = n;
    return true;
}

bool CNetPeer::SetSocket(int socket) {
    if (socket == kNoSocket) return false;
    tcpSocket = socket;
    return true;
}

// Parses into a local first, so bad text leaves the old address and port in place.
bool CNetPeer::SetAddress(uint16_t newPort, const char* text) {
    uint32_t a;
    if (!NetParseIpv4(text, &a)) return false;
    address = a;
    port = newPort;
    return true;
}

// An existing socket is kept and bindAddress then goes unused; the call only sets the datagram
// flag again, which undoes the clearing SendDatagram does after a failed send.
bool CNetPeer::OpenDatagramSocket(uint32_t bindAddress) {
    if (udpSocket == kNoSocket) {
        int s = SocketOpenUdp();
        if (s == kNoSocket) return false;
        // With several sessions on one machine each sends from its own address.
        if (bindAddress != kAnyAddress && !SocketBind(s, bindAddress, 0, false)) {
            SocketClose(s);
            return false;
        }
        udpSocket = s;
    }
    datagram = 1;
    return true;
}

int32_t CNetPeer::SendStream(const uint8_t* bytes, int32_t length, uint32_t timeoutMs) {
    // Also keeps a negative length from turning into a huge size_t below.
    if (length < 1) return 0;
    return SocketSendAll(tcpSocket, bytes, size_t(length), timeoutMs);
}

int32_t CNetPeer::SendDatagram(const uint8_t* bytes, int32_t length) {
    int32_t r = SocketSendTo(udpSocket, bytes, size_t(length), address, port);
    if (r < 0) datagram = 0;
    return r;
}

void CNetPeer::Close() {
    free(name);
    free(addressText);
    // The fields are reset so that no freed text or closed socket stays reachable through the
    // record, which the caller still has to delete.
    name = addressText = nullptr;
    SocketClose(tcpSocket);
    SocketClose(udpSocket);
    tcpSocket = udpSocket = kNoSocket;
}

CNetPeerList::CNetPeerList() : head(nullptr), tail(nullptr), count(0), nextIndex(0), runningReceivers(0) {}

void CNetPeerList::Init() {
    // Add calls this every time; an existing head means the list is live and must keep its records
    // and counters.
    if (head) return;
    head = new CNetPeer;
    tail = new CNetPeer;
    head->next = tail;
    tail->prev = head;
    count = 0;
    nextIndex = 0;
    runningReceivers = 0;
}

CNetPeer* CNetPeerList::Add(const char* name, const char* addressText, uint8_t host) {
    if (!name || !addressText) return nullptr;
    Init();
    CNetPeer* peer = new CNetPeer;
    if (!peer->Set(name, addressText, host)) {
        delete peer;
        return nullptr;
    }
    // Indexes are not reused while the list lives: after adding 0, 1 and 2 and removing 1, the
    // next record gets 3 and FindByIndex(1) gives null.
    peer->index = nextIndex++;
    peer->prev = tail->prev;
    peer->next = tail;
    tail->prev->next = peer;
    tail->prev = peer;
    ++count;
    return peer;
}

CNetPeer* CNetPeerList::AddConnected(const char* name, const char* addressText, uint8_t host, int socket) {
    // Tested before Add so that no record is linked without its socket; SetSocket below then
    // cannot fail.
    if (socket == kNoSocket) return nullptr;
    CNetPeer* peer = Add(name, addressText, host);
    if (peer) peer->SetSocket(socket);
    return peer;
}

void CNetPeerList::Remove(CNetPeer* peer) {
    // A detached record already has null links, so a second Remove must stop here before following
    // them.
    if (!peer || !head || peer == head || peer == tail || peer->detached) return;
    peer->prev->next = peer->next;
    peer->next->prev = peer->prev;
    peer->next = peer->prev = nullptr;
    if (count) --count;
    peer->ready = 0;
    // The texts stay allocated for the pin's holder; the last Unpin frees them together with the
    // record.
    if (peer->pins) {
        // The datagram thread still reads the record: only its sockets go now.
        SocketClose(peer->tcpSocket);
        SocketClose(peer->udpSocket);
        peer->tcpSocket = peer->udpSocket = kNoSocket;
        peer->detached = 1;
        return;
    }
    peer->Close();
    delete peer;
}

void CNetPeerList::RemoveAll() {
    if (!head) return;
    // Remove unlinks the first record even when it is pinned, so the loop ends; pinned records
    // outlive the list until their last Unpin.
    while (head->next != tail)
        Remove(head->next);
    delete head;
    delete tail;
    head = tail = nullptr;
    count = 0;
    nextIndex = 0;
    runningReceivers = 0;
}

CNetPeer* CNetPeerList::GetFirst() const {
    return head && head->next != tail ? head->next : nullptr;
}

// Fetch the next record before removing the current one, because Remove clears its links or frees
// it.
CNetPeer* CNetPeerList::Next(const CNetPeer* peer) const {
    return peer && peer->next != tail ? peer->next : nullptr;
}

CNetPeer* CNetPeerList::FindByName(const char* name) const {
    for (CNetPeer* p = GetFirst(); p; p = Next(p))
        if (Same(p->name, name)) return p;
    return nullptr;
}

CNetPeer* CNetPeerList::FindByAddress(const char* addressText) const {
    for (CNetPeer* p = GetFirst(); p; p = Next(p))
        if (Same(p->addressText, addressText)) return p;
    return nullptr;
}

CNetPeer* CNetPeerList::FindByIndex(uint32_t i) const {
    for (CNetPeer* p = GetFirst(); p; p = Next(p))
        if (p->index == i) return p;
    return nullptr;
}

CNetPeer* CNetPeerList::FindHost() const {
    for (CNetPeer* p = GetFirst(); p; p = Next(p))
        if (p->host) return p;
    return nullptr;
}

CNetPeer* CNetPeerList::FindOwn() const {
    for (CNetPeer* p = GetFirst(); p; p = Next(p))
        if (p->own) return p;
    return nullptr;
}

// The counter moves on each call, not on a change of state, so RUNNING is to be set once per start
// and STOPPED once per end.
void CNetPeerList::SetReceiverState(CNetPeer* peer, uint32_t state) {
    if (!peer) return;
    peer->receiveState = state;
    if (state == NET_THREAD_RUNNING) ++runningReceivers;
    if (state == NET_THREAD_STOPPED && runningReceivers) --runningReceivers;
}

// Stopped records stay stopped, and runningReceivers keeps its value until SetReceiverState
// records each STOPPED.
void CNetPeerList::RequestStopAll() {
    for (CNetPeer* p = GetFirst(); p; p = Next(p))
        if (p->receiveState == NET_THREAD_RUNNING) p->receiveState = NET_THREAD_STOP;
}

uint32_t CNetPeerList::CountRunningReceivers() const {
    // Without this, 0 - 1 would wrap to a huge unsigned number. With 3 records and 3 running
    // receivers the result is 2; with 3 and 1 it is 1.
    if (!count) return 0;
    uint32_t others = uint32_t(count) - 1;
    return others < runningReceivers ? others : runningReceivers;
}

void CNetPeerList::Pin(CNetPeer* peer) {
    ++peer->pins;
}

// Each call must match one Pin, since the unsigned count would wrap below zero. For a record still
// in the list, reaching 0 frees nothing.
void CNetPeerList::Unpin(CNetPeer* peer) {
    if (--peer->pins == 0 && peer->detached) {
        peer->Close();
        delete peer;
    }
}
