// The crowd's connections in one poll loop, the prober's on a thread of its own.
#include "lobby_load.h"

#include "lobby_load_player.h"

#include "lobby/lobby_records.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {
using Player = LobbyLoadPlayer;
// Checks the options, logs the prober in, opens the crowd's connections, waits for their logins to
// settle, then queues the chat and waits for it to arrive. The waits go through RunUntil, which
// repeats Step: poll, read into LobbyLoadTake, flush the replies that queued. A player's stage
// decides whether it is still polled and how it is counted at the end. While probing is set, the
// prober belongs to Probe's thread and Step leaves it alone until the join.
constexpr uint16_t kKindChat = 1020;

struct Run {
    const LobbyLoadOptions& options;
    LobbyLoadReport* report;
    std::vector<std::unique_ptr<Player>> players;
    std::unique_ptr<Player> prober;
    // Written and read by the main thread alone, before the prober's thread starts and after it is
    // joined, so it need not be atomic.
    bool probing = false; // the prober's thread runs it
};

void Flush(Player* p) {
    while (p->outSent < p->out.size()) {
        ssize_t n = send(p->fd, p->out.data() + p->outSent, p->out.size() - p->outSent, MSG_NOSIGNAL);
        // A full socket buffer or a signal is no failure: the unsent tail stays in out, and Step
        // asks for POLLOUT while outSent is behind.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            p->stage = LOAD_DROPPED;
            return;
        }
        p->outSent += size_t(n);
    }
    p->out.clear();
    p->outSent = 0;
}

bool StartConnect(Player* p, const LobbyLoadOptions& o) {
    p->fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (p->fd < 0) return false;
    int one = 1;
    setsockopt(p->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = o.address;
    at.sin_port = htons(o.port);
    // EINPROGRESS is the usual result on a non-blocking socket. A connection that fails later
    // shows up in poll, and ReadFrom then marks the player dropped.
    if (connect(p->fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 || errno == EINPROGRESS) {
        p->stage = LOAD_AWAITING_HELLO;
        return true;
    }
    return false;
}

void ReadFrom(Run* run, Player* p) {
    uint8_t buffer[16384];
    for (;;) {
        ssize_t n = recv(p->fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            // A server may close the connection after refusing it; keeping the stage counts that
            // player as refused and not as dropped.
            if (p->stage != LOAD_REFUSED) p->stage = LOAD_DROPPED;
            return;
        }
        const LobbyLoadOptions& o = run->options;
        if (!LobbyLoadTake(p, buffer, size_t(n), o.namePrefix, o.password, o.address)) return;
    }
}

bool Live(const Player* p) {
    return p->stage != LOAD_REFUSED && p->stage != LOAD_DROPPED;
}

// One poll over every live connection; false when none is left.
bool Step(Run* run, int waitMs) {
    // Filled in step, so fds[i] and owners[i] stand for the same player.
    std::vector<pollfd> fds;
    std::vector<Player*> owners;
    auto add = [&](Player* p) {
        if (!p || !Live(p)) return;
        // POLLOUT is asked for only with bytes to send; an idle socket is nearly always writable
        // and would make poll return at once, spinning the loop.
        fds.push_back({p->fd, short(POLLIN | (p->out.size() > p->outSent ? POLLOUT : 0)), 0});
        owners.push_back(p);
    };
    if (!run->probing) add(run->prober.get());
    for (auto& p : run->players)
        add(p.get());
    if (fds.empty()) return false;
    // A timeout or an interrupted poll still counts as a step, so RunUntil gets to look at done()
    // and the deadline again.
    if (poll(fds.data(), nfds_t(fds.size()), waitMs) <= 0) return true;
    for (size_t i = 0; i < fds.size(); ++i) {
        Player* p = owners[i];
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(run, p);
        if (Live(p)) Flush(p);
    }
    return true;
}

// Runs steps until done() or the deadline; false at the deadline.
template <class Done> bool RunUntil(Run* run, int64_t deadlineUs, Done done) {
    while (!done()) {
        if (LobbyLoadNowUs() >= deadlineUs) return false;
        // With no live connection nothing can change any more, so done() gives the final answer
        // without waiting for the deadline.
        if (!Step(run, 20)) return done();
    }
    return true;
}

// The prober's own thread, so that its times are the server's and not the crowd's: one
// request, its answer, the next, until told to stop and at least count are answered.
void Probe(Run* run, const std::atomic<bool>* stop, uint32_t count, int64_t deadlineUs) {
    Player* p = run->prober.get();
    // Being told to stop is not enough by itself: with count 50 and 30 answers in, the loop goes
    // on to 50, unless the deadline passes or the connection ends.
    while (Live(p) && LobbyLoadNowUs() < deadlineUs && (!stop->load() || p->probeMs.size() < count)) {
        // LobbyLoadTake clears asking when the answer comes, so no more than one request is in
        // flight.
        if (!p->asking) LobbyLoadAsk(p);
        pollfd f = {p->fd, short(POLLIN | (p->out.size() > p->outSent ? POLLOUT : 0)), 0};
        if (poll(&f, 1, 100) <= 0) continue;
        if (f.revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(run, p);
        if (Live(p)) Flush(p);
    }
}

bool Settled(const Player& p) {
    // A refused or dropped player is settled too, so one failed login does not hold the crowd
    // until the deadline.
    return p.stage == LOAD_LOGGED_IN || !Live(&p);
}
} // namespace

bool RunLobbyLoad(const LobbyLoadOptions& o, LobbyLoadReport* report) {
    *report = LobbyLoadReport{};
    report->players = o.players;
    if ((ntohl(o.address) >> 24) != 127 || o.port == 0 || o.players > kLobbyLoadMaxPlayers ||
        o.chatLines > 100 || o.timeLimitMs > 600000 || o.password.empty() || o.password.size() > 16 ||
        o.namePrefix.size() > 12) {
        report->failure = "options out of range: a loopback address, a port, at most " +
                          std::to_string(kLobbyLoadMaxPlayers) +
                          " players, 100 chat lines, 600 s, a password of 1 to 16 bytes, a prefix of 12";
        return false;
    }
    Run run{o, report, {}, nullptr, false};
    const int64_t deadline = LobbyLoadNowUs() + int64_t(o.timeLimitMs) * 1000;
    if (o.probeRequests > 0) {
        run.prober = std::make_unique<Player>();
        snprintf(run.prober->name, sizeof run.prober->name, "%sprobe", o.namePrefix.c_str());
        // The order matters: connect, wait, then look at the stage, because Settled is also true
        // for a prober that was refused or dropped.
        if (!StartConnect(run.prober.get(), o) ||
            !RunUntil(&run, deadline, [&] { return Settled(*run.prober); }) ||
            run.prober->stage != LOAD_LOGGED_IN) {
            report->failure = "the prober could not log in";
            return false;
        }
    }
    const int64_t firstConnectUs = LobbyLoadNowUs();
    for (uint32_t i = 0; i < o.players; ++i) {
        auto p = std::make_unique<Player>();
        // Fits the 25 bytes of name: a prefix of 12, at most 4 digits (3999) and the terminator
        // make 17.
        snprintf(p->name, sizeof p->name, "%s%u", o.namePrefix.c_str(), unsigned(i));
        if (!StartConnect(p.get(), o)) {
            report->failure = std::string("cannot open a connection: ") + strerror(errno);
            return false;
        }
        run.players.push_back(std::move(p));
    }
    auto everyoneSettled = [&] {
        return std::all_of(run.players.begin(), run.players.end(), [](const auto& p) { return Settled(*p); });
    };
    std::atomic<bool> stopProbing{false};
    std::thread prober;
    if (run.prober) {
        run.probing = true;
        // Started after the last early return, since destroying a std::thread that is still
        // joinable ends the process.
        prober = std::thread(Probe, &run, &stopProbing, o.probeRequests, deadline);
    }
    // The result is not needed: players still waiting at the deadline are counted as unfinished
    // below.
    RunUntil(&run, deadline, everyoneSettled);
    if (run.prober) {
        stopProbing = true;
        prober.join();
        run.probing = false;
        // Copied after the join, because until then the prober's thread may still be appending to
        // it.
        report->probeMs = run.prober->probeMs;
    }
    for (auto& p : run.players)
        if (p->stage == LOAD_LOGGED_IN) ++report->loggedIn;
    int64_t lastLoginUs = 0;
    for (auto& p : run.players)
        lastLoginUs = std::max(lastLoginUs, p->loggedInUs);
    // When nobody logged in there is no last login, and the time up to now is reported instead.
    report->loginSeconds = double((lastLoginUs ? lastLoginUs : LobbyLoadNowUs()) - firstConnectUs) / 1e6;

    // Everyone logged in says its lines; each hears every line, its own too.
    const uint64_t expected = uint64_t(report->loggedIn) * o.chatLines;
    for (auto& p : run.players) {
        if (p->stage != LOAD_LOGGED_IN) continue;
        for (uint32_t k = 0; k < o.chatLines; ++k) {
            tag_KLDCHATLINE line{};
            snprintf(line.text, sizeof line.text, "%s line %u of %s", o.namePrefix.c_str(), unsigned(k),
                     p->name);
            LobbyLoadQueue(p.get(), kKindChat, &line, sizeof line);
        }
        Flush(p.get());
    }
    RunUntil(&run, deadline, [&] {
        // A player that drops while chatting no longer holds up the wait, but the others must
        // still reach the count fixed before the chat began.
        return std::all_of(run.players.begin(), run.players.end(), [&](const auto& p) {
            return p->stage != LOAD_LOGGED_IN || p->chatReceived >= expected;
        });
    });
    for (auto& p : run.players) {
        if (p->stage == LOAD_REFUSED) ++report->refused;
        if (p->stage == LOAD_DROPPED) ++report->dropped;
        if (p->stage == LOAD_AWAITING_HELLO || p->stage == LOAD_LOGGING_IN || p->stage == LOAD_CONNECTING)
            ++report->unfinished;
        if (p->stage == LOAD_LOGGED_IN) {
            // With 100 players logged in and 2 lines each, expected is 200 per player and the sum
            // 20000.
            report->chatExpected += expected;
            // Capped, so that one player's surplus cannot hide lines another one missed.
            report->chatDelivered += std::min(p->chatReceived, expected);
        }
    }
    // Players dropped while chatting were counted in before: they are not logged in at the end.
    report->loggedIn = uint32_t(std::count_if(run.players.begin(), run.players.end(),
                                              [](const auto& p) { return p->stage == LOAD_LOGGED_IN; }));
    return true;
}

bool LobbyLoadHeld(const LobbyLoadReport& r) {
    return r.failure.empty() && r.loggedIn == r.players && r.refused == 0 && r.dropped == 0 &&
           r.unfinished == 0 && r.chatDelivered == r.chatExpected;
}

double LobbyLoadMedianProbeMs(const LobbyLoadReport& r) {
    if (r.probeMs.empty()) return 0;
    std::vector<double> sorted = r.probeMs;
    std::sort(sorted.begin(), sorted.end());
    // An even count takes the upper of the two middle values: of 1, 2, 3 and 4 it gives 3.
    return sorted[sorted.size() / 2];
}
