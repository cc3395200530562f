/*
 * Runs real sessions and raw TCP connections against each other on loopback. PickNetPort finds a
 * port, TestNetSession::Start binds a session to its own address, and Record stores what the
 * session's handler receives before it asks the test for an answer. RawNetPeer works on bare
 * sockets and cuts the byte stream into frames itself, so a test can also send bytes that no
 * session would. The received list is guarded by the test's mutex and the peer list by the
 * session's own lock.
 */
#include "tests/support/net_fixture.h"

#include "platform/formats/byte_order.h"
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <cstring>
#include <random>

uint16_t PickNetPort() {
    static std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Gives ports 20000 to 59999.
        uint16_t port = uint16_t(20000 + random() % 40000);
        bool free = true;
        for (int n = 1; n <= 9 && free; ++n) {
            uint32_t address;
            std::string text = "127.0.0." + std::to_string(n);
            NetParseIpv4(text.c_str(), &address);
            int t = SocketOpenTcp(), u = SocketOpenUdp();
            free = SocketBind(t, address, port, false) && SocketBind(u, address, port, false);
            SocketClose(t);
            SocketClose(u);
        }
        if (free) return port;
    }
    // Callers must check for 0, which means that 200 attempts found no port.
    return 0;
}

bool WaitFor(const std::function<bool()>& cond, uint32_t ms) {
    uint32_t start = SysGetMilliseconds();
    while (!cond()) {
        // The unsigned difference stays right when the millisecond counter wraps. The condition is
        // looked at before the time, so it gets one look even with ms at 0.
        if (SysGetMilliseconds() - start > ms) return false;
        SysSleep(2);
    }
    return true;
}

bool HoldsFor(const std::function<bool()>& cond, uint32_t ms) {
    for (uint32_t start = SysGetMilliseconds(); SysGetMilliseconds() - start <= ms; SysSleep(2))
        if (!cond()) return false;
    // A last look after the time is up, which also covers a wait so short that the loop body never
    // ran.
    return cond();
}

namespace {
int32_t Record(CNetPeer* sender, const uint8_t* payload, int32_t kind, int32_t size) {
    TestNetSession* t = static_cast<TestNetSession*>(sender->session->handlerContext);
    NetReceived r{sender->name ? sender->name : "", kind,
                  payload ? std::string(reinterpret_cast<const char*>(payload), size_t(size))
                          : std::string()};
    std::function<int32_t(const NetReceived&)> answer;
    {
        // The lock covers only the list and the copy of answer. The answer runs after its release,
        // so it may call Received or CountKind, which take the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(t->mutex);
        t->received.push_back(r);
        answer = t->answer;
    }
    return answer ? answer(r) : 1;
}
} // namespace

bool TestNetSession::Start(const char* address, const char* sessionName) {
    if (!session.Startup(sessionName)) return false;
    NetParseIpv4(address, &session.bindAddress);
    snprintf(session.localAddress, sizeof session.localAddress, "%s", address);
    // Record casts this pointer back to the TestNetSession, so it is set before the handler.
    session.handlerContext = this;
    session.SetHandler(Record);
    session.connectTimeoutMs = 3000;
    return true;
}

std::vector<NetReceived> TestNetSession::Received() {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

size_t TestNetSession::CountKind(int32_t kind) {
    std::lock_guard<std::mutex> lock(mutex);
    size_t n = 0;
    for (const NetReceived& r : received)
        n += r.kind == kind;
    return n;
}

int TestNetSession::ReadyPeers() {
    // A session without a peerLock reports no peers instead of trying to lock.
    if (!session.peerLock) return 0;
    session.Lock();
    int n = 0;
    for (CNetPeer* p = session.peers.GetFirst(); p; p = session.peers.Next(p))
        n += p->ready && !p->own;
    session.Unlock();
    return n;
}

std::vector<std::string> TestNetSession::PeerNames() {
    std::vector<std::string> names;
    if (!session.peerLock) return names;
    session.Lock();
    for (CNetPeer* p = session.peers.GetFirst(); p; p = session.peers.Next(p))
        names.push_back(p->name ? p->name : "");
    session.Unlock();
    return names;
}

RawNetPeer::~RawNetPeer() {
    SocketClose(socket);
}

bool RawNetPeer::Connect(const char* from, const char* to, uint16_t port) {
    uint32_t a, b;
    if (!NetParseIpv4(from, &a) || !NetParseIpv4(to, &b)) return false;
    socket = SocketOpenTcp();
    // Port 0 lets the system choose the local port; only the source address matters here.
    return SocketBind(socket, a, 0, false) && SocketConnect(socket, b, port, 3000);
}

bool RawNetPeer::SendBytes(const std::string& bytes) {
    // A partial send counts as failure.
    return SocketSendAll(socket, bytes.data(), bytes.size(), 3000) == int(bytes.size());
}

bool RawNetPeer::ReadFrame(uint16_t* kind, std::string* payload, uint32_t ms) {
    uint32_t start = SysGetMilliseconds();
    for (;;) {
        if (buffered.size() >= 4) {
            // The size in the header leaves out the four header bytes: a size of 5 needs 9
            // buffered bytes before the frame is whole.
            size_t size = GetLe16(buffered.data());
            if (buffered.size() >= size + 4) {
                *kind = GetLe16(buffered.data() + 2);
                *payload = buffered.substr(4, size);
                // Bytes past this frame stay for the next call, because one read can bring several
                // frames.
                buffered.erase(0, size + 4);
                return true;
            }
        }
        uint32_t spent = SysGetMilliseconds() - start;
        // Waits only for the rest of the time, so a frame that trickles in cannot stretch the call
        // past ms by much.
        if (spent >= ms || SocketWaitReadable(socket, ms - spent) != 1) return false;
        char chunk[4096];
        int n = SocketRecv(socket, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffered.append(chunk, size_t(n));
    }
}

bool RawNetPeer::Closed(uint32_t ms) {
    uint32_t start = SysGetMilliseconds();
    for (;;) {
        uint32_t spent = SysGetMilliseconds() - start;
        if (spent >= ms || SocketWaitReadable(socket, ms - spent) != 1) return false;
        char chunk[4096];
        int n = SocketRecv(socket, chunk, sizeof chunk);
        if (n <= 0) return true;
    }
}

bool RawNetPeer::Handshake(const char* name) {
    uint16_t kind;
    std::string payload;
    if (!ReadFrame(&kind, &payload) || kind != NET_KIND_HELLO) return false;
    return SendBytes(NetFrameBytes(NET_KIND_NAME_REPLY, std::string(1, '\0') + NetStringBytes(name)));
}

std::string NetFrameBytes(uint16_t kind, const std::string& payload) {
    std::string out;
    AppendLe16(&out, uint16_t(payload.size()));
    AppendLe16(&out, kind);
    return out + payload;
}

std::string NetStringBytes(const std::string& text) {
    // The length byte counts the closing zero: "bob" becomes 4, b, o, b, 0. The text must stay
    // within 254 characters for the length to fit its byte.
    return std::string(1, char(text.size() + 1)) + text + std::string(1, '\0');
}
