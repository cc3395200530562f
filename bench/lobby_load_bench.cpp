// The lobby server under a crowd of players on loopback (the load tool's crowd against the real
// server process, four hashing workers):
// - logins per second, beside what the workers could give at most: one password hash's own
//   rate on this thread times the worker count (the ratio is the figure; 1 means the server
//   adds nothing to the hashing), both for new accounts and for existing ones;
// - a logged-in player's request (its own user details) while the crowd logs in, beside the
//   same request on an idle server (the ratio of the medians is the figure).
#include "lobby_load.h"
#include "lobby_server_process.h"
#include "server_store.h"

#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {
constexpr unsigned kWorkers = 4;
constexpr uint32_t kCrowd = 200;

// One hash check's rate on this thread, checks per second.
double HashRate() {
    std::string hash;
    if (!lobbysrv::HashPassword("load", &hash)) return 0;
    const int count = 8;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        benchmark::DoNotOptimize(lobbysrv::PasswordMatchesHash(hash, "load"));
    return count / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool StartServer(const TempFolder& folder, LobbyServerProcess* server) {
    return server->Start(folder.File("lobby.db"),
                         {"--hash-workers", std::to_string(kWorkers), "--max-connections", "1024"});
}

LobbyLoadOptions Crowd(uint16_t port, uint32_t players, uint32_t probe) {
    LobbyLoadOptions o;
    o.port = port;
    o.players = players;
    o.chatLines = 0;
    o.timeLimitMs = 300000;
    o.probeRequests = probe;
    return o;
}

// Argument 0: the crowd's first logins (each makes its account); 1: the crowd logs in again.
void BM_LobbyLoginsAgainstTheWorkersHashRate(benchmark::State& state) {
    TempFolder folder;
    LobbyServerProcess server;
    if (!StartServer(folder, &server)) {
        state.SkipWithError("the lobby server did not start");
        return;
    }
    const bool again = state.range(0) == 1;
    LobbyLoadReport r;
    if (again && (!RunLobbyLoad(Crowd(server.port, kCrowd, 0), &r) || !LobbyLoadHeld(r))) {
        state.SkipWithError("the crowd's accounts could not be made");
        return;
    }
    const double yardstick = HashRate() * kWorkers;
    for (auto _ : state) {
        if (!RunLobbyLoad(Crowd(server.port, kCrowd, 0), &r) || !LobbyLoadHeld(r)) {
            state.SkipWithError(("the crowd did not all get in: " + r.failure).c_str());
            return;
        }
        state.SetIterationTime(r.loginSeconds);
    }
    const double rate = r.loginSeconds > 0 ? r.loggedIn / r.loginSeconds : 0;
    state.counters["logins_per_s"] = rate;
    state.counters["hash_rate_x_workers"] = yardstick;
    state.counters["ratio"] = yardstick > 0 ? rate / yardstick : 0;
}
BENCHMARK(BM_LobbyLoginsAgainstTheWorkersHashRate)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_LobbyRequestDuringALoginFloodAgainstAnIdleServer(benchmark::State& state) {
    TempFolder folder;
    LobbyServerProcess server;
    LobbyLoadReport made, idle, flood;
    if (!StartServer(folder, &server) || !RunLobbyLoad(Crowd(server.port, kCrowd, 0), &made) ||
        !LobbyLoadHeld(made)) {
        state.SkipWithError("the lobby server or the crowd's accounts could not be had");
        return;
    }
    for (auto _ : state) {
        if (!RunLobbyLoad(Crowd(server.port, 0, 5000), &idle) ||
            !RunLobbyLoad(Crowd(server.port, kCrowd, 100), &flood) || !LobbyLoadHeld(flood)) {
            state.SkipWithError("a run did not hold");
            return;
        }
        state.SetIterationTime(flood.loginSeconds);
    }
    const double idleMs = LobbyLoadMedianProbeMs(idle), floodMs = LobbyLoadMedianProbeMs(flood);
    state.counters["idle_ms"] = idleMs;
    state.counters["flood_ms"] = floodMs;
    state.counters["requests_in_flood"] = double(flood.probeMs.size());
    state.counters["ratio"] = idleMs > 0 ? floodMs / idleMs : 0;
}
BENCHMARK(BM_LobbyRequestDuringALoginFloodAgainstAnIdleServer)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
