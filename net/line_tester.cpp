// Both sides of the line test.
#include "net/line_tester.h"
#include "net/net_lock.h"
#include "net/net_wire.h"
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"
#include "ui/aligned_alloc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
using Held = NetLockHeld;

// The longest a server thread waits before it looks at the stop flag again.
constexpr uint32_t kPollMs = 1000;

bool Stopping(CLineTester* t) {
    // StopServer sets the flag under the same lock, from another thread.
    Held held(t->lock);
    return t->stopping;
}

// A zero-filled record, or null when memory runs out.
tag_KLDNETWORKTESTCLIENT* NewTest(CLineTester* owner, int socket, uint32_t address, uint16_t port) {
    // The counters and the thread handle start at zero. On null the socket still belongs to the
    // caller, who must close it; otherwise RemoveTest closes it with the record.
    tag_KLDNETWORKTESTCLIENT* t =
        static_cast<tag_KLDNETWORKTESTCLIENT*>(AllocAligned(sizeof(tag_KLDNETWORKTESTCLIENT), 16));
    if (!t) return nullptr;
    t->socket = socket;
    NetFormatIpv4(address, t->addressText);
    t->owner = owner;
    t->peerAddress = address;
    t->peerPort = port;
    return t;
}

// Milliseconds since start less the pauses, never below 0.
uint32_t LessPauses(uint32_t start, uint32_t pauses) {
    // The unsigned difference stays right when the clock wraps. The signed step catches pauses
    // longer than the measured time: 150 ms less 160 gives 0, not a huge number.
    int64_t v = int64_t(SysGetMilliseconds() - start) - int64_t(pauses);
    return v < 0 ? 0 : uint32_t(v);
}

// Blocks of size bytes, count times, with the pause after each.
bool SendBlocks(CLineTester* t, int socket, uint32_t count, uint32_t size) {
    std::vector<uint8_t> block(size, 0);
    for (uint32_t i = 0; i < count; ++i) {
        // The stop flag is read before each block, so a long test ends early when the server
        // stops.
        if (Stopping(t) || !SendAll(block.data(), size, socket, t->receiveTimeoutMs)) return false;
        SysSleep(t->pauseMs);
    }
    return true;
}

// The contents are thrown away, as only the time they take matters. Count and size must match what
// the other side sends.
bool RecvBlocks(CLineTester* t, int socket, uint32_t count, uint32_t size) {
    std::vector<uint8_t> block(size);
    for (uint32_t i = 0; i < count; ++i)
        if (!RecvAll(block.data(), size, socket, t->receiveTimeoutMs)) return false;
    return true;
}

bool SendDatagrams(CLineTester* t, const tag_KLDNETWORKTESTCLIENT* test, uint32_t count, uint32_t size) {
    std::vector<uint8_t> datagram(size, 0);
    bool ok = true;
    for (uint32_t i = 0; i < count && ok && !Stopping(t); ++i) {
        // The number in the first two bytes lets the receiver tell new datagrams from repeated or
        // late ones. It is why a size below 2 is refused.
        WireU16(datagram.data(), uint16_t(i));
        ok = SendToAll(datagram.data(), size, t->datagramSocket, test->peerAddress, test->peerPort);
        SysSleep(t->pauseMs);
    }
    return ok;
}

// The server's side of one test, on its own thread.
void SessionThread(void* arg) {
    tag_KLDNETWORKTESTCLIENT* test = static_cast<tag_KLDNETWORKTESTCLIENT*>(arg);
    CLineTester* t = test->owner;
    uint8_t header[4];
    uint16_t count = 0, size = 0;
    // This order mirrors RunClientTest: the header, the client's blocks, the same amount back,
    // then four bytes saying that the client's datagrams are out. A change on one side needs the
    // same on the other.
    bool ok = RecvAll(header, 4, test->socket, t->receiveTimeoutMs) &&
              ParseLineTestHeader(header, 4, &count, &size);
    if (ok) {
        {
            Held held(t->lock);
            test->count = count;
            test->size = size;
        }
        ok = RecvBlocks(t, test->socket, count, size) && SendBlocks(t, test->socket, count, size) &&
             RecvAll(header, 4, test->socket, t->receiveTimeoutMs);
    }
    if (ok) {
        // Even when a datagram cannot go out the count is still reported.
        SendDatagrams(t, test, count, size);
        uint8_t counted[4];
        {
            // DatagramThread raises the count under this lock while the session runs.
            Held held(t->lock);
            WireU32(counted, test->counted);
        }
        SendAll(counted, 4, test->socket, t->receiveTimeoutMs);
    }
    // AcceptThread stores the handle under this lock, so it is in place by now. A thread can't
    // join itself, so the handle is left for StopServer. The record is gone after RemoveTest.
    Held held(t->lock);
    t->endedThreads.push_back(test->thread);
    test->thread = nullptr;
    t->RemoveTest(test);
}

void AcceptThread(void* arg) {
    CLineTester* t = static_cast<CLineTester*>(arg);
    int listener;
    {
        Held held(t->lock);
        listener = t->listenSocket;
    }
    while (!Stopping(t)) {
        int w = SocketWaitReadable(listener, kPollMs);
        if (w == 0) continue;
        if (w < 0) break;
        uint32_t address = 0;
        int c = SocketAccept(listener, &address, nullptr);
        if (c == kNoSocket) break;
        // Held to the end of the pass, so that the limit check, the new record and its thread
        // handle appear to other threads as one step.
        Held held(t->lock);
        uint32_t running = 0;
        for (uint32_t i = 0; i < t->clients->count; ++i)
            running += t->clients->items[i]->thread != nullptr;
        if (t->stopping || running >= LINE_TEST_MAX_SESSIONS) {
            SocketClose(c);
            continue;
        }
        tag_KLDNETWORKTESTCLIENT* test = NewTest(t, c, address, t->port);
        if (!test || !t->clients->SetAt(test, t->clients->count)) {
            SocketClose(c);
            FreeAligned(test);
            continue;
        }
        test->thread = SysStartThread(SessionThread, test);
        // Without a thread nobody else would remove the record, so its socket and memory are
        // released here.
        if (!test->thread) t->RemoveTest(test);
    }
}

// One socket receives the datagrams of all tests, for the server's side and the client's, and the
// sender's address tells which record to count them on.
void DatagramThread(void* arg) {
    CLineTester* t = static_cast<CLineTester*>(arg);
    int socket;
    {
        Held held(t->lock);
        socket = t->datagramSocket;
    }
    uint8_t buffer[4096];
    while (!Stopping(t)) {
        int w = SocketWaitReadable(socket, kPollMs);
        if (w == 0) continue;
        if (w < 0) break;
        uint32_t address = 0;
        bool truncated;
        int n = SocketRecvFrom(socket, buffer, sizeof buffer, &address, nullptr, &truncated);
        if (n < 0) continue;
        char text[16];
        NetFormatIpv4(address, text);
        Held held(t->lock);
        for (uint32_t i = 0; i < t->clients->count; ++i)
            if (strcmp(t->clients->items[i]->addressText, text) == 0) {
                CountLineTestDatagram(t->clients->items[i], buffer, n);
                break;
            }
    }
}
} // namespace

bool ParseLineTestHeader(const uint8_t* bytes, uint32_t length, uint16_t* count, uint16_t* size) {
    if (!bytes || length < 4) return false;
    uint16_t c = WireGetU16(bytes), s = WireGetU16(bytes + 2);
    // Both values are checked before they size buffers and loops, and the outputs stay untouched
    // on failure. The client applies the same check before it connects.
    if (c < 1 || c > LINE_TEST_MAX_COUNT || s < 2 || s > LINE_TEST_MAX_SIZE) return false;
    *count = c;
    *size = s;
    return true;
}

void CountLineTestDatagram(tag_KLDNETWORKTESTCLIENT* test, const uint8_t* bytes, int32_t length) {
    if (length < 2) return;
    uint16_t sequence = WireGetU16(bytes);
    // Only a number above the highest so far counts. After 3, the arrivals 5, 5, 4 add one: the
    // repeat and the late one are ignored.
    if (sequence > test->lastSequence) {
        test->lastSequence = sequence;
        ++test->counted;
    }
}

bool SendAll(const uint8_t* bytes, uint32_t length, int socket, uint32_t timeoutMs) {
    for (uint32_t at = 0; at < length;) {
        uint32_t piece = std::min<uint32_t>(length - at, LINE_TEST_MAX_SIZE);
        if (SocketSendAll(socket, bytes + at, piece, timeoutMs) != int(piece)) return false;
        at += piece;
    }
    return true;
}

bool RecvAll(uint8_t* buffer, uint32_t length, int socket, uint32_t timeoutMs) {
    for (uint32_t at = 0; at < length;) {
        // The timeout applies to each wait, not to the whole length, so slow but steady data is
        // accepted. A stream may also deliver a block in several parts, hence the loop.
        if (SocketWaitReadable(socket, timeoutMs) != 1) return false;
        int n = SocketRecv(socket, buffer + at, std::min<uint32_t>(length - at, LINE_TEST_MAX_SIZE));
        if (n <= 0) return false;
        at += uint32_t(n);
    }
    return true;
}

bool SendToAll(const uint8_t* bytes, uint32_t length, int socket, uint32_t address, uint16_t port) {
    for (uint32_t at = 0; at < length;) {
        // A longer buffer would go out as several datagrams. The test's sizes are within the
        // limit, so each of its sends is one.
        uint32_t piece = std::min<uint32_t>(length - at, LINE_TEST_MAX_SIZE);
        if (SocketSendTo(socket, bytes + at, piece, address, port) != int(piece)) return false;
        at += piece;
    }
    return true;
}

CLineTester::CLineTester()
    : listenSocket(kNoSocket), datagramSocket(kNoSocket), unused(0), acceptThread(nullptr),
      datagramThread(nullptr), port(0), clients(nullptr), lock(nullptr), bindAddress(kAnyAddress),
      pauseMs(16), receiveTimeoutMs(10000), stopping(false) {}

CLineTester::~CLineTester() {
    StopServer();
}

bool CLineTester::AddTest(tag_KLDNETWORKTESTCLIENT* test) {
    Held held(lock);
    return clients->SetAt(test, clients->count) != 0;
}

// Closes the socket and frees the record, so the caller must not use either again. Some callers
// already hold the lock, which therefore has to allow a second entry by its own thread.
void CLineTester::RemoveTest(tag_KLDNETWORKTESTCLIENT* test) {
    Held held(lock);
    for (uint32_t i = 0; i < clients->count; ++i)
        if (clients->items[i] == test) {
            // When no smaller array can be had, the last record takes the freed one's place.
            if (!clients->RemoveAt(i)) clients->items[i] = clients->items[--clients->count];
            break;
        }
    SocketClose(test->socket);
    FreeAligned(test);
}

bool CLineTester::StartServer(uint16_t newPort) {
    // The lock also marks the server as started: StopServer and RunClientTest test it before they
    // touch the list.
    if (!lock) {
        lock = SysCreateCriticalSection();
        clients = new CList<tag_KLDNETWORKTESTCLIENT*>();
        if (!clients) {
            SysDeleteCriticalSection(lock);
            lock = nullptr;
            return false;
        }
    }
    port = newPort;
    stopping = false;
    if (!acceptThread) {
        int s = SocketOpenTcp();
        if (!SocketBind(s, bindAddress, port, true) || !SocketListen(s)) {
            SocketClose(s);
            return false;
        }
        listenSocket = s;
        acceptThread = SysStartThread(AcceptThread, this);
        if (!acceptThread) return false;
    }
    if (!datagramThread) {
        int u = SocketOpenUdp();
        if (!SocketBind(u, bindAddress, port, false)) {
            SocketClose(u);
            return false;
        }
        datagramSocket = u;
        datagramThread = SysStartThread(DatagramThread, this);
        if (!datagramThread) return false;
    }
    return true;
}

int CLineTester::StopServer() {
    if (!lock) return 1;
    {
        // AcceptThread checks the flag under this lock, so no session can be added once it is set.
        // The lock must be free again before the joins, because the threads need it to finish.
        Held held(lock);
        stopping = true;
        SocketWake(listenSocket);
        SocketWake(datagramSocket);
        for (uint32_t i = 0; i < clients->count; ++i)
            SocketWake(clients->items[i]->socket);
    }
    if (acceptThread) SysJoinThread(acceptThread);
    if (datagramThread) SysJoinThread(datagramThread);
    acceptThread = datagramThread = nullptr;
    // Tests still running see their sockets end and remove themselves.
    for (;;) {
        bool empty;
        {
            Held held(lock);
            empty = clients->count == 0;
        }
        if (empty) break;
        SysSleep(2);
    }
    // The list is empty, but a session may still be letting go of the lock. Joining these threads
    // first makes it possible to delete the lock below.
    for (SysThread* thread : endedThreads)
        SysJoinThread(thread);
    endedThreads.clear();
    SocketClose(listenSocket);
    SocketClose(datagramSocket);
    listenSocket = datagramSocket = kNoSocket;
    DestroyObject(clients);
    clients = nullptr;
    SysDeleteCriticalSection(lock);
    lock = nullptr;
    return 1;
}

bool CLineTester::RunClientTestTo(uint32_t address, uint16_t size, uint16_t count, uint32_t result[5]) {
    char text[16];
    NetFormatIpv4(address, text);
    return RunClientTest(text, size, count, result);
}

// On success, results 0 and 1 are the milliseconds for sending and receiving the blocks, 2 those
// of the datagram exchange, 3 the datagrams counted here and 4 those the server counted. Later
// entries stay unwritten if a step fails.
bool CLineTester::RunClientTest(const char* addressText, uint16_t size, uint16_t count, uint32_t result[5]) {
    uint32_t address;
    uint8_t header[4];
    WireU16(header, count);
    WireU16(header + 2, size);
    uint16_t c, s;
    // The server must be running here too, because its datagram socket and thread handle this
    // side's datagrams.
    if (!lock || !addressText || !result || !NetResolveIpv4(addressText, &address) ||
        !ParseLineTestHeader(header, 4, &c, &s))
        return false;
    int socket = SocketOpenTcp();
    if ((bindAddress != kAnyAddress && !SocketBind(socket, bindAddress, 0, false)) ||
        !SocketConnect(socket, address, port, receiveTimeoutMs)) {
        SocketClose(socket);
        return false;
    }
    tag_KLDNETWORKTESTCLIENT* test = NewTest(this, socket, address, port);
    if (!test) {
        SocketClose(socket);
        return false;
    }
    test->count = count;
    test->size = size;
    {
        // Once listed, the record gets its datagrams counted, and StopServer can wake its socket
        // and waits for its removal.
        Held held(lock);
        if (stopping || !clients->SetAt(test, clients->count)) {
            SocketClose(socket);
            FreeAligned(test);
            return false;
        }
    }
    bool ok = SendAll(header, 4, socket, receiveTimeoutMs);
    uint32_t start = SysGetMilliseconds();
    ok = ok && SendBlocks(this, socket, count, size);
    // Each block is followed by a 16 ms pause that isn't transfer time: 100 blocks take off 1600
    // ms.
    if (ok) result[0] = LessPauses(start, 16 * count);
    start = SysGetMilliseconds();
    ok = ok && RecvBlocks(this, socket, count, size);
    if (ok) result[1] = LessPauses(start, 16 * count);
    start = SysGetMilliseconds();
    uint8_t word[4] = {};
    // The word sent tells the server that the datagrams are out; the same four bytes then receive
    // its count.
    ok = ok && SendDatagrams(this, test, count, size) && SendAll(word, 4, socket, receiveTimeoutMs) &&
         RecvAll(word, 4, socket, receiveTimeoutMs);
    if (ok) {
        result[4] = WireGetU32(word);
        // Both sides pause after each datagram, so 32 ms are taken off per datagram: 3200 for 100.
        result[2] = LessPauses(start, 32 * count);
        // The server's last datagrams left just before its count: let them land.
        SysSleep(50);
        Held held(lock);
        // Has to be read before RemoveTest frees the record.
        result[3] = test->counted;
    }
    RemoveTest(test);
    return ok;
}
