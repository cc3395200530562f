// The connections: one thread, one poll over the listening socket and every session.
#include "server_state.h"

#include <sodium.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace lobbysrv {

namespace {
constexpr size_t kReadChunk = 4096;

int64_t NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool MakeNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void AcceptOne(Server* server) {
    sockaddr_in from{};
    socklen_t size = sizeof from;
    int fd = accept(server->listenFd, reinterpret_cast<sockaddr*>(&from), &size);
    if (fd < 0) return;
    if (server->sessions.size() >= server->limits.maxConnections || !MakeNonBlocking(fd) ||
        from.sin_family != AF_INET) {
        close(fd);
        return;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto s = std::make_unique<Session>();
    s->fd = fd;
    s->address = from.sin_addr.s_addr;
    s->lastHeardMs = s->lastPingMs = NowMs();
    // The hello under the initial key hands the client the session key.
    uint8_t hello[2] = {kHelloMarker, uint8_t(randombytes_uniform(256))};
    SendTo(s.get(), KIND_HELLO, CODE_ACCEPTED, hello, sizeof hello);
    s->key = hello[1];
    server->sessions.push_back(std::move(s));
}

void ReadFrom(Server* server, Session* s) {
    uint8_t buffer[kReadChunk];
    ssize_t n = recv(s->fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        s->closing = true;
        return;
    }
    s->lastHeardMs = NowMs();
    GathererAdd(&s->gatherer, buffer, size_t(n));
    ClientFrame frame;
    for (;;) {
        GatherResult r = TakeClientFrame(&s->gatherer, s->key, &frame);
        if (r == GATHER_NEED_MORE) return;
        if (r == GATHER_BROKEN) {
            s->closing = true;
            return;
        }
        HandleFrame(server, s, frame);
        if (s->closing) return;
    }
}

void WriteTo(Session* s, size_t maxPending) {
    while (s->outSent < s->out.size()) {
        ssize_t n = send(s->fd, s->out.data() + s->outSent, s->out.size() - s->outSent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        if (n <= 0) {
            s->closing = true;
            return;
        }
        s->outSent += size_t(n);
    }
    if (s->outSent == s->out.size()) {
        s->out.clear();
        s->outSent = 0;
    } else if (s->out.size() - s->outSent > maxPending) {
        s->closing = true; // it reads nothing of what it is sent
    }
}

void CheckAlive(Server* server, Session* s, int64_t now) {
    if (now - s->lastHeardMs >= server->limits.silentMs) {
        s->closing = true;
        return;
    }
    if (now - s->lastHeardMs >= server->limits.keepAliveMs &&
        now - s->lastPingMs >= server->limits.keepAliveMs) {
        SendTo(s, KIND_KEEP_ALIVE, CODE_NONE, nullptr, 0);
        s->lastPingMs = now;
    }
}

// Ends the closing sessions; what they leave behind may close others' rooms, so it runs
// until none is left.
void DropClosing(Server* server) {
    for (;;) {
        auto it = std::find_if(server->sessions.begin(), server->sessions.end(),
                               [](const std::unique_ptr<Session>& s) { return s->closing; });
        if (it == server->sessions.end()) return;
        std::unique_ptr<Session> gone = std::move(*it);
        server->sessions.erase(it);
        EndSession(server, gone.get());
        close(gone->fd);
    }
}
} // namespace

int ServerListen(Server* server, uint32_t address, uint16_t port, uint16_t* boundPort, std::string* error) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        *error = strerror(errno);
        return 0;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = address;
    at.sin_port = htons(port);
    socklen_t size = sizeof at;
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, 64) != 0 ||
        !MakeNonBlocking(fd) || getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        *error = strerror(errno);
        close(fd);
        return 0;
    }
    server->listenFd = fd;
    if (boundPort) *boundPort = ntohs(at.sin_port);
    return 1;
}

void ServerStep(Server* server, int waitMs) {
    std::vector<pollfd> fds;
    fds.push_back({server->listenFd, POLLIN, 0});
    for (auto& s : server->sessions)
        fds.push_back({s->fd, short(POLLIN | (s->out.size() > s->outSent ? POLLOUT : 0)), 0});
    int ready = poll(fds.data(), nfds_t(fds.size()), waitMs);
    size_t known = server->sessions.size();
    if (ready > 0) {
        for (size_t i = 0; i < known; ++i) {
            Session* s = server->sessions[i].get();
            short events = fds[i + 1].revents;
            if (events & (POLLERR | POLLNVAL)) s->closing = true;
            if (!s->closing && (events & (POLLIN | POLLHUP))) ReadFrom(server, s);
        }
        if (fds[0].revents & POLLIN) AcceptOne(server);
    }
    int64_t now = NowMs();
    for (auto& s : server->sessions)
        if (!s->closing) CheckAlive(server, s.get(), now);
    DropClosing(server);
    for (auto& s : server->sessions)
        WriteTo(s.get(), server->limits.maxPendingOutput);
    DropClosing(server);
}

void ServerRun(Server* server, bool (*stop)()) {
    while (!stop())
        ServerStep(server, 500);
}

void ServerClose(Server* server) {
    for (auto& s : server->sessions)
        close(s->fd);
    server->sessions.clear();
    server->rooms.clear();
    if (server->listenFd >= 0) close(server->listenFd);
    server->listenFd = -1;
    StoreClose(&server->store);
}

} // namespace lobbysrv
