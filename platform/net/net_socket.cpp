// Sockets over POSIX calls: MSG_NOSIGNAL on every send, poll for every wait.
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Wraps the POSIX socket calls so that callers deal in plain descriptors, network-order addresses
// and host-order ports. MakeAddress and ReadAddress are the two places where ports change byte
// order. Waits with a time limit go through WaitFor, which connecting and sending use to stay
// within a time-out. Failures come back as false, -1 or kNoSocket.
sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = address;
    return a;
}

// Either pointer may be null when the caller does not want that part.
void ReadAddress(const sockaddr_in& a, uint32_t* address, uint16_t* port) {
    if (address) *address = a.sin_addr.s_addr;
    if (port) *port = ntohs(a.sin_port);
}

// Waits for the events within timeoutMs, restarting after signals: 1, 0 on time-out, -1.
int WaitFor(int socket, short events, uint32_t timeoutMs) {
    if (socket < 0) return -1;
    uint32_t start = SysGetMilliseconds();
    for (;;) {
        // The time left is worked out again on each round, so signals cannot stretch the wait:
        // with 1000 ms allowed and a signal after 300, the next poll gets 700. Unsigned
        // subtraction stays right when the millisecond counter wraps.
        uint32_t spent = SysGetMilliseconds() - start;
        int left = spent >= timeoutMs ? 0 : int(timeoutMs - spent);
        pollfd p{socket, events, 0};
        int r = poll(&p, 1, left);
        // poll also reports errors and hang-ups here, so 1 means the socket has something to tell,
        // not that the next call will succeed.
        if (r > 0) return 1;
        if (r == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

bool SetNonBlocking(int socket, bool on) {
    // The current flags are read first so that only O_NONBLOCK changes.
    int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0) return false;
    return fcntl(socket, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}
} // namespace

// The output is written only on success; a failed parse leaves the caller's value alone.
bool NetParseIpv4(const char* text, uint32_t* address) {
    if (!text || !address) return false;
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1) return false;
    *address = a.s_addr;
    return true;
}

void NetFormatIpv4(uint32_t address, char* out) {
    in_addr a{};
    a.s_addr = address;
    if (!inet_ntop(AF_INET, &a, out, INET_ADDRSTRLEN)) out[0] = 0;
}

bool NetResolveIpv4(const char* name, uint32_t* address) {
    if (!name || !address) return false;
    // Dotted text is handled without asking the resolver.
    if (NetParseIpv4(name, address)) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || !result) return false;
    *address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(result);
    return true;
}

int NetInterfaceAddresses(uint32_t* out, int max, bool withLoopback) {
    ifaddrs* list = nullptr;
    // The arguments are tested before getifaddrs runs, so an early return leaves no list to free.
    if (!out || max <= 0 || getifaddrs(&list) != 0) return 0;
    int n = 0;
    // Stops once max entries are stored, so a result equal to max may mean there are more.
    for (ifaddrs* it = list; it && n < max; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !(it->ifa_flags & IFF_UP)) continue;
        if ((it->ifa_flags & IFF_LOOPBACK) && !withLoopback) continue;
        out[n++] = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
    }
    freeifaddrs(list);
    return n;
}

int SocketOpenTcp() {
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

int SocketOpenUdp() {
    return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

// Negative descriptors are ignored, so the result of a failed open can be passed in.
void SocketClose(int socket) {
    if (socket >= 0) close(socket);
}

void SocketWake(int socket) {
    // On an unconnected UDP socket this reports ENOTCONN but still wakes its pollers.
    if (socket >= 0) shutdown(socket, SHUT_RDWR);
}

bool SocketBind(int socket, uint32_t address, uint16_t port, bool reuse) {
    if (socket < 0) return false;
    if (reuse) {
        int on = 1;
        // Has to come before bind, which is when the option takes effect.
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    sockaddr_in a = MakeAddress(address, port);
    return bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

bool SocketListen(int socket) {
    return socket >= 0 && listen(socket, SOMAXCONN) == 0;
}

// Blocks until a connection arrives and starts again after signals. The new socket is closed on
// exec, and address and port are written only on success.
int SocketAccept(int socket, uint32_t* address, uint16_t* port) {
    if (socket < 0) return kNoSocket;
    sockaddr_in a{};
    socklen_t size = sizeof a;
    int s;
    do
        s = accept4(socket, reinterpret_cast<sockaddr*>(&a), &size, SOCK_CLOEXEC);
    while (s < 0 && errno == EINTR);
    if (s < 0) return kNoSocket;
    ReadAddress(a, address, port);
    return s;
}

// The socket is made non-blocking for the attempt, so that connect returns at once and WaitFor can
// limit the time.
bool SocketConnect(int socket, uint32_t address, uint16_t port, uint32_t timeoutMs) {
    if (socket < 0 || !SetNonBlocking(socket, true)) return false;
    sockaddr_in a = MakeAddress(address, port);
    bool ok = connect(socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (!ok && errno == EINPROGRESS && WaitFor(socket, POLLOUT, timeoutMs) == 1) {
        int error = 0;
        socklen_t size = sizeof error;
        // Becoming writable only means the attempt has ended. SO_ERROR tells whether it succeeded;
        // a refused connection shows up here.
        ok = getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    // Blocking mode is restored first, so this happens after a failed attempt too.
    return SetNonBlocking(socket, false) && ok;
}

int SocketWaitReadable(int socket, uint32_t timeoutMs) {
    return WaitFor(socket, POLLIN, timeoutMs);
}

// Loops because send may take only part of the data. The time-out starts afresh for each wait, so
// a slow but steady reader can make the whole call last longer than timeoutMs. After -1 some bytes
// may already have gone out, so the stream cannot simply be resumed.
int SocketSendAll(int socket, const void* bytes, size_t length, uint32_t timeoutMs) {
    if (socket < 0) return -1;
    const char* p = static_cast<const char*>(bytes);
    size_t sent = 0;
    while (sent < length) {
        // MSG_DONTWAIT makes a full buffer return EAGAIN even on a blocking socket, which leaves
        // the waiting to WaitFor. MSG_NOSIGNAL turns a closed peer into an error instead of
        // SIGPIPE.
        ssize_t n = send(socket, p + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(socket, POLLOUT, timeoutMs) == 1)
            continue;
        return -1;
    }
    return int(sent);
}

int SocketRecv(int socket, void* buffer, size_t size) {
    if (socket < 0) return -1;
    ssize_t n;
    do
        n = recv(socket, buffer, size, 0);
    while (n < 0 && errno == EINTR);
    return int(n);
}

// Never waits: if the send buffer is full the datagram is not sent and the result is -1.
int SocketSendTo(int socket, const void* bytes, size_t length, uint32_t address, uint16_t port) {
    if (socket < 0) return -1;
    sockaddr_in a = MakeAddress(address, port);
    return int(sendto(socket, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a),
                      sizeof a));
}

// Does not wait: with nothing queued it returns -1 at once, so call SocketWaitReadable first to
// wait for a datagram.
int SocketRecvFrom(int socket, void* buffer, size_t size, uint32_t* address, uint16_t* port,
                   bool* truncated) {
    if (truncated) *truncated = false;
    if (socket < 0) return -1;
    sockaddr_in a{};
    socklen_t asize = sizeof a;
    ssize_t n;
    // MSG_TRUNC makes the result the datagram's real length.
    do
        n = recvfrom(socket, buffer, size, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &asize);
    while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    ReadAddress(a, address, port);
    // A 700-byte datagram read into 512 bytes gives n = 700: truncated is set and 512 is returned,
    // the part that is in the buffer. The rest is lost.
    if (size_t(n) > size) {
        if (truncated) *truncated = true;
        return int(size);
    }
    return int(n);
}

// After SocketBind with port 0, this tells which port the system picked.
bool SocketLocalAddress(int socket, uint32_t* address, uint16_t* port) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&a), &size) != 0) return false;
    ReadAddress(a, address, port);
    return true;
}

// The address selects the interface and is in network order, as NetInterfaceAddresses returns it.
bool SocketSetMulticastInterface(int socket, uint32_t address) {
    in_addr a{};
    a.s_addr = address;
    return socket >= 0 && setsockopt(socket, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a) == 0;
}
