// The battle session: one host listening on a TCP port, clients with one connection each, and
// datagrams both ways on the same port number. The game uses one process-wide session through
// the free functions at the end; tests run several CNetSession records side by side, each bound
// to its own loopback address.
#pragma once

#include "net/net_frame.h"
#include "net/net_peer.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct SysCriticalSection;
struct SysThread;

// The game's callback for every kind that is not the layer's own, and once with kind 0 after
// each successful handshake. Runs on a receive thread or the datagram thread with no lock of
// the layer held; a 0 result ends the sender's connection.
typedef int32_t (*NetMessageHandler)(CNetPeer* sender, const uint8_t* payload, int32_t kind, int32_t size);

enum : int32_t {
    NET_BROADCAST_SIZE = 4096,
    NET_BROADCAST_LIMIT = 4000, // the buffer never reaches this many bytes
    NET_SEND_PIECE = 1400,
    NET_RECEIVE_SIZE = 4096,
    NET_PENDING_SIZE = 8192,
    NET_DATAGRAM_SIZE = 1024,
    NET_TEXT_SIZE = 128,       // the handshake's strings
    NET_MEMBER_TEXT_SIZE = 64, // the member list's strings
};

enum : uint32_t { NET_STARTED = 1, NET_HOSTING = 2 };

struct CNetSession {
    std::atomic<uint32_t> flags; // read by the session's threads
    char* sessionName;
    uint16_t port;
    int listenSocket;
    int datagramSocket;
    uint16_t datagramPort; // the port the datagram socket is bound to, 0 when none
    uint32_t acceptState;
    uint32_t datagramState;
    NetMessageHandler handler;
    uint8_t* broadcast;
    int16_t broadcastLength;
    CNetPeerList peers;
    SysCriticalSection* peerLock;
    SysCriticalSection* threadLock;

    // Where this process binds and what it calls its own address: any address and the
    // machine's address in the game; one loopback address per session in tests.
    uint32_t bindAddress;
    char localAddress[16];
    // How long a send waits for a peer that does not read, before that peer is closed.
    uint32_t sendTimeoutMs;
    uint32_t connectTimeoutMs;
    // A connection whose handshake has not finished this long after it was made is closed.
    uint32_t handshakeTimeoutMs;
    // The connections kept at once. A newcomer beyond them takes the place of the connection
    // that has waited longest without finishing its handshake, or is closed when every one has.
    uint32_t maxConnections;
    // The game's context for its handler (found again through the sender's session).
    void* handlerContext;
    // Called first by DisconnectAllPeers, to tell the peers this process leaves.
    void (*sendLeaving)(CNetSession* session);
    // Called on a connection's receive thread, with no lock of the layer held, once the frames
    // received so far were handed over, no frame waits for its rest and nothing more is there
    // to read: what one send carried has been handed over whole. Also as the connection ends.
    void (*receivedBatch)(CNetSession* session, CNetPeer* peer);

    SysThread* acceptThread;
    SysThread* datagramThread;
    // Receive threads that have removed their record and only remain to be joined.
    std::vector<SysThread*> endedThreads;

    CNetSession();
    ~CNetSession();

    bool Startup(const char* name);
    void SetHandler(NetMessageHandler h) { handler = h; }
    bool StartHosting(const char* ownName, uint16_t port);
    bool OpenListenSocket();
    bool ResumeListening();
    void StopHosting();
    bool ConnectPeer(const char* ownName, const char* hostAddressText, uint16_t port, uint8_t join);
    int32_t Send(const char* peerName, const void* payload, int32_t size, uint16_t kind);
    // The same to one record; the caller holds the peer-list lock or knows the record lives.
    int32_t SendTo(CNetPeer* peer, const void* payload, int32_t size, uint16_t kind);
    int32_t SendDatagram(const char* peerName, const void* payload, int32_t size, uint16_t kind);
    // A built frame to one record by datagram (the peer-list lock held): from the session's own
    // datagram socket when it has one, so that the receiver tells the games on one address
    // apart by the port their datagrams come from, the port it sends theirs to.
    int32_t SendDatagramTo(CNetPeer* peer, const uint8_t* frame, int32_t size);
    int32_t FlushBroadcast();
    void DisconnectAllPeers();
    void Shutdown();

    void Lock();
    void Unlock();
    // This process's address text as records and the listen side use it.
    const char* LocalAddressText();
    // Shuts a peer's connection down so its receive thread ends and removes it (lock held).
    void DropPeer(CNetPeer* peer);
};

// The game's session.
extern CNetSession GameNetSession;

bool InitNetwork(const char* sessionName, NetMessageHandler handler);
bool NetStartup(const char* sessionName);
void SetNetMessageHandler(NetMessageHandler handler);
bool StartHosting(const char* ownName, uint16_t port);
bool OpenListenSocket();
bool ResumeListening();
void StopHosting();
bool ConnectPeer(const char* ownName, const char* hostAddressText, uint16_t port, uint8_t join);
int32_t NetSend(const char* peerName, const void* payload, int32_t size, uint16_t kind);
int32_t NetSendDatagram(const char* peerName, const void* payload, int32_t size, uint16_t kind);
int32_t NetFlushBroadcast();
void DisconnectAllPeers();
void ShutdownNetwork();
CNetPeerList* GetPeerList();
void LockPeerList();
void UnlockPeerList();
