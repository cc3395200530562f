// qzv_lobby_server: the lobby the game's network road logs in to.
#include "server_state.h"

#include "platform/sys/sys.h"

#include <arpa/inet.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Turns the command line into server limits, then brings the lobby up in steps: store, listening
// socket, hashing workers, signal handling, loop. Options are read completely before anything is
// opened, so a bad one exits with 2 and leaves no file or socket behind; a failed startup step
// exits with 1. Once the store is open, each way out goes through ServerClose, which also closes
// the store. The loop runs on the main thread until a quit signal is seen.
const char kUsage[] =
    "Usage: qzv_lobby_server --db FILE [options]\n"
    "Runs the lobby server the game's network battles meet through.\n"
    "\n"
    "  --db FILE              the SQLite file of accounts and results (created on first start)\n"
    "  --port N               the TCP port to listen on (default 15100; 0 picks a free one)\n"
    "  --bind ADDRESS         the IPv4 address to listen on (default 0.0.0.0, every address)\n"
    "  --max-connections N    connections served at once (default 256); a player past them\n"
    "                         is told the server refuses the connection\n"
    "  --hash-workers N       threads that check passwords (default: the cores, at most 4)\n"
    "  --login-seconds N      time a connection has to log in (default 60)\n"
    "  --silence-seconds N    a connection that sends no whole message for this long is\n"
    "                         dropped (default 90; a keep-alive is asked after a third)\n"
    "  --help                 this text\n"
    "\n"
    "A name that logs in for the first time creates its account with the password given.\n"
    "A connection is closed after 3 refused logins; past 5 refused logins from one address\n"
    "in a minute, each further login from there waits a little longer, up to 4 seconds.\n"
    "The lobby's traffic is not encrypted. SIGTERM or SIGINT stops the server.\n";

// Leaves *out alone on failure. strtoul reports overflow only through errno, hence the reset
// before the call.
bool ReadNumber(const char* text, unsigned long low, unsigned long high, unsigned long* out) {
    char* end = nullptr;
    errno = 0;
    unsigned long v = strtoul(text, &end, 10);
    // An empty text ends at its NUL just as a whole number does, so it needs its own test; "80x"
    // stops at the x. strtoul would accept "-1" and wrap it to a huge value.
    if (!text[0] || *end || errno || text[0] == '-' || v < low || v > high) return false;
    *out = v;
    return true;
}

// Room for every connection, the database and the workers' wake-up.
bool RaiseDescriptorLimit(unsigned long connections) {
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    // The default 256 connections ask for 320 descriptors.
    const rlim_t wanted = rlim_t(connections) + 64;
    if (limit.rlim_cur >= wanted) return true;
    // Only the soft limit is raised; with a hard limit below the wanted number it stays as it was.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// ServerRun asks this before each step, and a step's poll waits at most 500 ms, so a signal
// landing just after the check is still noticed soon.
bool Stop() {
    return SysQuitSignalled();
}
} // namespace

int main(int argc, char** argv) {
    const char* db = nullptr;
    unsigned long port = 15100, connections = 256, loginSeconds = 60, silenceSeconds = 90;
    // hardware_concurrency may return 0 when the count is unknown, which becomes one worker; 16
    // cores give 4.
    unsigned long workers = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
    // Kept in network order, as inet_pton also delivers it, because ServerListen stores it in the
    // socket address unconverted.
    uint32_t address = htonl(INADDR_ANY);
    // Steps over option and value together; --help, the one option without a value, returns at
    // once. A last option lacking its value has a null value and falls to the final else.
    for (int i = 1; i < argc; i += 2) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (strcmp(arg, "--help") == 0) {
            fputs(kUsage, stdout);
            return 0;
        } else if (strcmp(arg, "--db") == 0 && value) {
            db = value;
        } else if (strcmp(arg, "--port") == 0 && value) {
            ok = ReadNumber(value, 0, 65535, &port);
        } else if (strcmp(arg, "--max-connections") == 0 && value) {
            ok = ReadNumber(value, 1, 4096, &connections);
        } else if (strcmp(arg, "--hash-workers") == 0 && value) {
            ok = ReadNumber(value, 1, 64, &workers);
        } else if (strcmp(arg, "--login-seconds") == 0 && value) {
            ok = ReadNumber(value, 1, 3600, &loginSeconds);
        } else if (strcmp(arg, "--silence-seconds") == 0 && value) {
            ok = ReadNumber(value, 3, 86400, &silenceSeconds);
        } else if (strcmp(arg, "--bind") == 0 && value) {
            in_addr a;
            ok = inet_pton(AF_INET, value, &a) == 1;
            address = a.s_addr;
        } else {
            ok = false;
            // The word after an unknown option may be an option itself, so the message names only
            // the unknown one.
            value = nullptr;
        }
        if (!ok) {
            fprintf(stderr, "qzv_lobby_server: bad option %s%s%s\n\n%s", arg, value ? " " : "",
                    value ? value : "", kUsage);
            return 2;
        }
    }
    if (!db) {
        fprintf(stderr, "qzv_lobby_server: --db FILE is needed\n\n%s", kUsage);
        return 2;
    }
    lobbysrv::Server server;
    server.limits.maxConnections = uint32_t(connections);
    server.limits.loginMs = int64_t(loginSeconds) * 1000;
    server.limits.silentMs = int64_t(silenceSeconds) * 1000;
    server.limits.keepAliveMs = server.limits.silentMs / 3;
    // Only a warning: when descriptors do run out, the loop pauses accepting for a moment and goes
    // on.
    if (!RaiseDescriptorLimit(connections))
        fprintf(stderr, "qzv_lobby_server: the descriptor limit is below %lu connections\n", connections);
    std::string error;
    if (!lobbysrv::StoreOpen(&server.store, db, &error)) {
        fprintf(stderr, "qzv_lobby_server: cannot open the database %s: %s\n", db, error.c_str());
        return 1;
    }
    uint16_t bound = 0;
    // From here clients can connect, but they wait in the kernel's queue until ServerRun accepts
    // them. On failure ServerClose calls HashPoolStop on a pool that was never started.
    if (!lobbysrv::ServerListen(&server, address, uint16_t(port), &bound, &error)) {
        fprintf(stderr, "qzv_lobby_server: cannot listen on port %lu: %s\n", port, error.c_str());
        lobbysrv::ServerClose(&server);
        return 1;
    }
    if (!lobbysrv::ServerStartWorkers(&server, unsigned(workers), &error)) {
        fprintf(stderr, "qzv_lobby_server: cannot start the hashing workers: %s\n", error.c_str());
        lobbysrv::ServerClose(&server);
        return 1;
    }
    SysInstallQuitSignals();
    // A closed output (a log reader gone) must not end the server.
    signal(SIGPIPE, SIG_IGN);
    printf("qzv_lobby_server: listening on port %u\n", unsigned(bound));
    // Output to a pipe or file is buffered in blocks, so without the flush the port line could
    // stay unseen while the server runs.
    fflush(stdout);
    lobbysrv::ServerRun(&server, Stop);
    lobbysrv::ServerClose(&server);
    printf("qzv_lobby_server: stopped\n");
    return 0;
}
