// The line test between two players: a test server (TCP listener and UDP socket on the
// tester's port) and the client side, which times blocks sent each way over TCP and counts
// datagrams each way.
#pragma once

#include "ui/list.h"

#include <cstdint>
#include <vector>

struct SysCriticalSection;
struct SysThread;
struct CLineTester;

// One test in progress (one per accepted connection on the server, one for the client's own),
// allocated zero-filled with AllocAligned.
struct tag_KLDNETWORKTESTCLIENT {
    int socket;
    char addressText[32];
    SysThread* thread; // server side
    uint16_t count;
    uint16_t lastSequence;
    uint16_t size;
    uint32_t counted;
    CLineTester* owner;
    uint32_t peerAddress; // network order
    uint16_t peerPort;
};

enum : uint32_t {
    LINE_TEST_MAX_COUNT = 100,  // blocks and datagrams each way
    LINE_TEST_MAX_SIZE = 1400,  // one datagram, one TCP piece
    LINE_TEST_MAX_SESSIONS = 2, // tests the server runs at once
};

// The client's opening 4 bytes: u16 count, u16 size. False for values outside what the lobby
// asks (1-100 blocks of 2-1400 bytes), which end the test.
bool ParseLineTestHeader(const uint8_t* bytes, uint32_t length, uint16_t* count, uint16_t* size);
// Counts a datagram for a test when its u16 sequence number is greater than the last counted.
void CountLineTestDatagram(tag_KLDNETWORKTESTCLIENT* test, const uint8_t* bytes, int32_t length);

struct CLineTester {
    int listenSocket;
    int datagramSocket;
    uint32_t unused;
    SysThread* acceptThread;
    SysThread* datagramThread;
    uint16_t port;
    CList<tag_KLDNETWORKTESTCLIENT*>* clients; // does not own the records
    SysCriticalSection* lock;

    // Where both sides bind (any address in the game, a loopback address per tester in tests),
    // the pause after every block and datagram, and how long one receive may wait.
    uint32_t bindAddress;
    uint32_t pauseMs;
    uint32_t receiveTimeoutMs;
    bool stopping;
    std::vector<SysThread*> endedThreads;

    CLineTester();
    ~CLineTester();
    bool StartServer(uint16_t port);
    // Ends every test and thread; returns 1.
    int StopServer();
    bool RunClientTestTo(uint32_t address, uint16_t size, uint16_t count, uint32_t result[5]);
    bool RunClientTest(const char* addressText, uint16_t size, uint16_t count, uint32_t result[5]);

    // Test records under the lock.
    bool AddTest(tag_KLDNETWORKTESTCLIENT* test); // false when the list cannot grow
    void RemoveTest(tag_KLDNETWORKTESTCLIENT* test);
};

// Moves exactly length bytes in pieces of at most 1400, each wait bounded by timeoutMs.
bool SendAll(const uint8_t* bytes, uint32_t length, int socket, uint32_t timeoutMs);
bool RecvAll(uint8_t* buffer, uint32_t length, int socket, uint32_t timeoutMs);
bool SendToAll(const uint8_t* bytes, uint32_t length, int socket, uint32_t address, uint16_t port);
