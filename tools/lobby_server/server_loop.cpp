// The connections: one thread, one epoll set over the listening socket, the hashing workers'
// results and every session, so that a round costs what is ready, not what is connected.
// Each session's answers are written as soon as its frames are handled; only the password
// hashes run elsewhere.
#include "server_state.h"

#include <sodium.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace lobbysrv {

namespace {
constexpr size_t kReadChunk = 4096;
constexpr int kAcceptsPerRound = 256;
constexpr int64_t kAcceptPauseMs = 100;
constexpr int64_t kCheckEveryMs = 100;
constexpr int kEventsPerRound = 256;
// What the epoll set's entries that are not sessions point to.
char listenMark, wakeMark;

bool Watch(Server* server, int fd, void* owner, uint32_t events, int op) {
    epoll_event e{};
    e.events = events;
    e.data.ptr = owner;
    return epoll_ctl(server->pollFd, op, fd, &e) == 0;
}

// A session is read unless its login is being answered, and written while output waits.
uint32_t WantedEvents(const Session* s) {
    return (s->loginStage == LOGIN_IDLE ? uint32_t(EPOLLIN) : 0u) |
           (s->out.size() > s->outSent ? uint32_t(EPOLLOUT) : 0u);
}

void UpdateWatch(Server* server, Session* s) {
    const uint32_t wanted = WantedEvents(s);
    if (wanted != s->watched && Watch(server, s->fd, s, wanted, EPOLL_CTL_MOD)) s->watched = wanted;
}

bool MakeNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A newcomer past the cap is told the server refuses it, as the game shows it, and closed. It
// has sent nothing yet, so the close does not cut the refusal off.
void RefuseAtCap(int fd) {
    std::vector<uint8_t> refusal;
    AppendServerFrame(refusal, KIND_HELLO, CODE_REFUSED, nullptr, 0, kInitialKey);
    ssize_t sent = send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)sent;
    close(fd);
}

// Accepts what waits, up to a round's share; false when descriptors ran out.
bool AcceptWaiting(Server* server, int64_t now) {
    for (int i = 0; i < kAcceptsPerRound; ++i) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        int fd = accept(server->listenFd, reinterpret_cast<sockaddr*>(&from), &size);
        if (fd < 0) return errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM;
        if (!MakeNonBlocking(fd) || from.sin_family != AF_INET) {
            close(fd);
            continue;
        }
        if (server->sessions.size() >= server->limits.maxConnections) {
            RefuseAtCap(fd);
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto s = std::make_unique<Session>();
        s->fd = fd;
        s->serial = server->nextSerial++;
        s->address = from.sin_addr.s_addr;
        s->lastHeardMs = s->lastPingMs = now;
        s->loginByMs = now + server->limits.loginMs;
        // The hello under the initial key hands the client the session key.
        uint8_t hello[2] = {kHelloMarker, uint8_t(randombytes_uniform(256))};
        SendTo(s.get(), KIND_HELLO, CODE_ACCEPTED, hello, sizeof hello);
        s->key = hello[1];
        WriteTo(server, s.get());
        s->watched = WantedEvents(s.get());
        if (!Watch(server, fd, s.get(), s->watched, EPOLL_CTL_ADD)) {
            close(fd);
            continue;
        }
        server->sessions.push_back(std::move(s));
    }
    return true;
}

void ReadFrom(Server* server, Session* s) {
    uint8_t buffer[kReadChunk];
    ssize_t n = recv(s->fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        s->closing = true;
        return;
    }
    if (s->ending) return; // what a refused connection still sends is not read
    GathererAdd(&s->gatherer, buffer, size_t(n));
    HandleGathered(server, s);
}

void CheckAlive(Server* server, Session* s, int64_t now) {
    const ServerLimits& l = server->limits;
    if (s->ending) {
        if (now >= s->endByMs) s->closing = true;
        return;
    }
    // While a login is being answered the wait is the server's, not the client's.
    if (s->loginStage != LOGIN_IDLE) return;
    if (!s->loggedIn && now >= s->loginByMs) {
        RefuseConnection(server, s, now);
        return;
    }
    if (now - s->lastHeardMs >= l.silentMs) {
        s->closing = true;
        return;
    }
    if (now - s->lastHeardMs >= l.keepAliveMs && now - s->lastPingMs >= l.keepAliveMs) {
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
        if (gone->loginStage != LOGIN_IDLE) sodium_memzero(gone->login.password, sizeof gone->login.password);
        close(gone->fd);
    }
}

// How long the poll may wait: until the next backing-off login is due or accepting resumes,
// at most waitMs.
int PollWait(const Server* server, int waitMs, int64_t now) {
    int64_t wait = waitMs;
    if (int64_t due = NextLoginDue(server)) wait = std::min(wait, std::max<int64_t>(0, due - now));
    if (server->listenPausedUntilMs)
        wait = std::min(wait, std::max<int64_t>(0, server->listenPausedUntilMs - now));
    return int(wait);
}
} // namespace

int64_t NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void HandleGathered(Server* server, Session* s) {
    ClientFrame frame;
    while (!s->closing && !s->ending && s->loginStage == LOGIN_IDLE) {
        GatherResult r = TakeClientFrame(&s->gatherer, s->key, &frame);
        if (r == GATHER_NEED_MORE) break;
        if (r == GATHER_BROKEN) {
            s->closing = true;
            return;
        }
        // Silence counts whole frames: a frame dripped a byte at a time is not heard until whole.
        s->lastHeardMs = NowMs();
        HandleFrame(server, s, frame);
    }
    WriteTo(server, s);
}

void WriteTo(Server* server, Session* s) {
    if (s->closing) return;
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
        if (s->ending && !s->writeShut) {
            shutdown(s->fd, SHUT_WR);
            s->writeShut = true;
        }
    } else if (s->out.size() - s->outSent > server->limits.maxPendingOutput) {
        s->closing = true; // it reads nothing of what it is sent
    }
}

void RefuseConnection(Server* server, Session* s, int64_t now) {
    if (s->ending || s->closing) return;
    SendTo(s, KIND_HELLO, CODE_REFUSED, nullptr, 0);
    s->ending = true;
    s->endByMs = now + server->limits.endingMs;
}

int ServerListen(Server* server, uint32_t address, uint16_t port, uint16_t* boundPort, std::string* error) {
    if (server->pollFd < 0) server->pollFd = epoll_create1(EPOLL_CLOEXEC);
    int fd = server->pollFd < 0 ? -1 : socket(AF_INET, SOCK_STREAM, 0);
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
    // A crowd connecting at once waits in the kernel's queue, not in refused connects.
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, SOMAXCONN) != 0 ||
        !MakeNonBlocking(fd) || getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0 ||
        !Watch(server, fd, &listenMark, EPOLLIN, EPOLL_CTL_ADD)) {
        *error = strerror(errno);
        close(fd);
        return 0;
    }
    server->listenFd = fd;
    if (boundPort) *boundPort = ntohs(at.sin_port);
    return 1;
}

int ServerStartWorkers(Server* server, unsigned workers, std::string* error) {
    if (server->pollFd < 0) server->pollFd = epoll_create1(EPOLL_CLOEXEC);
    if (server->pollFd < 0 || !HashPoolStart(&server->hashing, workers, error)) {
        if (error->empty()) *error = strerror(errno);
        return 0;
    }
    if (!Watch(server, server->hashing.wakeFd, &wakeMark, EPOLLIN, EPOLL_CTL_ADD)) {
        *error = strerror(errno);
        return 0;
    }
    return 1;
}

void ServerStep(Server* server, int waitMs) {
    int64_t now = NowMs();
    StartDueLogins(server, now);
    if (server->listenPausedUntilMs && now >= server->listenPausedUntilMs &&
        Watch(server, server->listenFd, &listenMark, EPOLLIN, EPOLL_CTL_MOD))
        server->listenPausedUntilMs = 0;
    epoll_event events[kEventsPerRound];
    int ready = epoll_wait(server->pollFd, events, kEventsPerRound, PollWait(server, waitMs, now));
    bool accept = false, finished = false;
    for (int i = 0; i < ready; ++i) {
        void* owner = events[i].data.ptr;
        if (owner == &listenMark) {
            accept = true;
            continue;
        }
        if (owner == &wakeMark) {
            finished = true;
            continue;
        }
        Session* s = static_cast<Session*>(owner);
        const uint32_t e = events[i].events;
        if (s->closing) continue;
        if (e & EPOLLERR) {
            s->closing = true;
            continue;
        }
        if (e & EPOLLIN)
            ReadFrom(server, s);
        else if (e & EPOLLHUP)
            s->closing = true;
        if (!s->closing && (e & EPOLLOUT)) WriteTo(server, s);
    }
    now = NowMs();
    if (finished) FinishLogins(server, now);
    if (accept && !AcceptWaiting(server, now)) {
        // Out of descriptors: the listener rests a moment rather than wake every round.
        Watch(server, server->listenFd, &listenMark, 0, EPOLL_CTL_MOD);
        server->listenPausedUntilMs = now + kAcceptPauseMs;
    }
    if (now - server->lastCheckMs >= kCheckEveryMs) {
        server->lastCheckMs = now;
        for (auto& s : server->sessions)
            if (!s->closing) CheckAlive(server, s.get(), now);
    }
    DropClosing(server);
    for (auto& s : server->sessions) {
        if (s->out.size() > s->outSent) WriteTo(server, s.get());
        if (!s->closing) UpdateWatch(server, s.get());
    }
    DropClosing(server);
}

void ServerRun(Server* server, bool (*stop)()) {
    while (!stop())
        ServerStep(server, 500);
}

void ServerClose(Server* server) {
    HashPoolStop(&server->hashing);
    for (auto& s : server->sessions) {
        sodium_memzero(s->login.password, sizeof s->login.password);
        close(s->fd);
    }
    server->sessions.clear();
    server->rooms.clear();
    if (server->listenFd >= 0) close(server->listenFd);
    server->listenFd = -1;
    if (server->pollFd >= 0) close(server->pollFd);
    server->pollFd = -1;
    StoreClose(&server->store);
}

} // namespace lobbysrv
