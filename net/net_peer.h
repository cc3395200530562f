// The battle session's record of one peer and the list of them.
#pragma once

#include <cstdint>

struct CNetSession;
struct SysThread;

// Receive-thread states, also used for the session's accept and datagram threads.
enum : uint32_t { NET_THREAD_STOPPED = 0, NET_THREAD_RUNNING = 1, NET_THREAD_STOP = 2 };

struct CNetPeer {
    uint32_t ready;    // 1 once the handshake with this peer succeeded
    char* name;        // the peer's own name (its address text until the handshake)
    char* addressText; // dotted IPv4
    uint8_t host;      // stands for the session's host
    uint8_t own;       // stands for this process
    uint8_t datagram;  // its UDP socket exists and the last datagram to it went out
    int tcpSocket;     // -1 when none
    int udpSocket;     // -1 when none
    uint32_t address;  // network order
    uint16_t port;     // host order
    uint32_t receiveState;
    uint32_t unused;
    uint32_t index;
    CNetPeer* next;
    CNetPeer* prev;

    // Who opened the connection decides which handshake message it may carry, once.
    uint8_t outgoing;   // this process connected (expects the hello)
    uint8_t helloSent;  // this process sent the hello (expects the name reply)
    uint8_t handshaken; // the one handshake message arrived
    CNetSession* session;
    SysThread* thread; // its receive thread
    uint32_t pins;     // the datagram thread holds it while dispatching
    uint8_t detached;  // out of the list, freed by the last unpin
    uint8_t dropped;   // its connection is being shut down (DropPeer)
    // Milliseconds (SysGetMilliseconds) when its connection was made and when its last frame
    // came, by connection or datagram.
    uint32_t connectedAt;
    uint32_t heardAt;

    CNetPeer();
    // Copies name and address and sets the host flag; own flag, address and thread state
    // cleared. The second form also takes the TCP socket. False when a text cannot be copied.
    bool Set(const char* name, const char* addressText, uint8_t host);
    bool Set(const char* name, const char* addressText, uint8_t host, int socket);
    bool SetName(const char* name);
    bool SetSocket(int socket);
    // The address the peer's datagrams go to; false for text that is no IPv4 address.
    bool SetAddress(uint16_t port, const char* addressText);
    // A UDP socket for datagrams to this peer, bound to bindAddress when that is not any.
    bool OpenDatagramSocket(uint32_t bindAddress);
    // Sends all bytes, each wait for room bounded by timeoutMs: the total, 0 for nothing to send,
    // -1 on failure.
    int32_t SendStream(const uint8_t* bytes, int32_t length, uint32_t timeoutMs);
    int32_t SendDatagram(const uint8_t* bytes, int32_t length);
    // Frees both texts and closes both sockets.
    void Close();

    const char* GetName() const { return name; }
    const char* GetAddressText() const { return addressText; }
    bool IsHost() const { return host != 0; }
    bool IsOwn() const { return own != 0; }
    uint32_t GetReady() const { return ready; }
    void SetReady(uint32_t r) { ready = r; }
    int GetSocket() const { return tcpSocket; }
    uint32_t GetThreadState() const { return receiveState; }
    void SetThreadState(uint32_t s) { receiveState = s; }
    void SetDatagramFlag(uint8_t f) { datagram = f; }
    void SetOwn(uint8_t f) { own = f; }
    uint32_t GetIndex() const { return index; }
    void SetIndex(uint32_t i) { index = i; }
};

struct CNetPeerList {
    CNetPeer* head; // sentinels, null until the first add
    CNetPeer* tail;
    uint8_t count;
    uint32_t nextIndex;
    uint8_t runningReceivers;

    CNetPeerList();
    void Init();
    // Appends a new record (the next index); null when the texts are missing or memory runs out.
    CNetPeer* Add(const char* name, const char* addressText, uint8_t host);
    CNetPeer* AddConnected(const char* name, const char* addressText, uint8_t host, int socket);
    // Unlinks, closes and frees the record (freed later when the datagram thread holds it).
    void Remove(CNetPeer* peer);
    // Every record and both sentinels; the list starts again at index 0.
    void RemoveAll();
    CNetPeer* GetFirst() const;
    CNetPeer* Next(const CNetPeer* peer) const;
    CNetPeer* FindByName(const char* name) const;
    CNetPeer* FindByAddress(const char* addressText) const;
    CNetPeer* FindByIndex(uint32_t index) const;
    CNetPeer* FindHost() const;
    CNetPeer* FindOwn() const;
    void SetReceiverState(CNetPeer* peer, uint32_t state);
    void RequestStopAll();
    // The smaller of count - 1 and the running receivers.
    uint32_t CountRunningReceivers() const;
    // Takes / gives back a hold on a record that stays valid while held.
    static void Pin(CNetPeer* peer);
    static void Unpin(CNetPeer* peer);
};
