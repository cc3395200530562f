// qzv_lobby_load: a crowd of players against a lobby server on this machine.
#include "lobby_load.h"

#include <arpa/inet.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Turns the command line into LobbyLoadOptions, runs the crowd once and prints how it fared. main
// reads the arguments as pairs of name and value, checking each value's range through ReadNumber
// or in place, and stops with the usage text at the first bad one. The descriptor limit is raised
// before RunLobbyLoad, because each player holds a socket of its own. The exit code comes from
// LobbyLoadHeld when the run could be made.
const char kUsage[] = "Usage: qzv_lobby_load --port N [options]\n"
                      "Logs a crowd of players in to a lobby server on this machine, has each say its chat\n"
                      "lines once everyone is in, and reports how many got in and heard every line.\n"
                      "\n"
                      "  --port N          the server's port\n"
                      "  --address A       the server's address, in 127.0.0.0/8 (default 127.0.0.1)\n"
                      "  --players N       the players (default 100, at most 4000)\n"
                      "  --chat-lines N    each player's chat lines (default 1, at most 100)\n"
                      "  --seconds N       the time the whole run may take (default 120, at most 600)\n"
                      "  --prefix TEXT     the players' names are this and their number (default load)\n"
                      "  --password TEXT   every player's password (default load)\n"
                      "  --probe N         a player logged in first times at least N requests while the\n"
                      "                    crowd logs in (default 0: none)\n"
                      "  --help            this text\n"
                      "\n"
                      "A name's first login makes its account, so a second run with the same prefix and\n"
                      "password logs in to existing accounts. Exits 0 when every player got in and heard\n"
                      "every line, 1 when not, 2 for bad options.\n";

// Takes a whole decimal number from 0 to high; on failure out keeps its value, so a default is not
// overwritten.
bool ReadNumber(const char* text, unsigned long high, unsigned long* out) {
    char* end = nullptr;
    errno = 0;
    unsigned long v = strtoul(text, &end, 10);
    // strtoul alone is too lenient: it gives 0 for empty text, stops quietly at the x of 12x, and
    // wraps a negative number round to a large one.
    if (!text[0] || *end || errno || text[0] == '-' || v > high) return false;
    *out = v;
    return true;
}

// Room for every connection.
void RaiseDescriptorLimit(unsigned long players) {
    rlimit limit;
    // For 4000 players 4064 descriptors are wanted; the spare 64 cover those that are not the
    // crowd's, such as the prober's and the standard streams.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= players + 64) return;
    // The soft limit can rise no higher than the hard one, so a hard limit of 1024 gives 1024. The
    // crowd may then not fit, and RunLobbyLoad reports the connection it could not open.
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= players + 64 ? players + 64 : limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}
} // namespace

int main(int argc, char** argv) {
    LobbyLoadOptions o;
    // Held as unsigned long because ReadNumber writes that type; the range checks make the
    // narrowing casts further down lossless.
    unsigned long port = 0, players = o.players, lines = o.chatLines, seconds = 120, probe = 0;
    for (int i = 1; i < argc; i += 2) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // A last name without a value fails every branch that tests ok and ends up as a bad
        // option.
        bool ok = value != nullptr;
        // Tested without ok, as it is the one option that takes no value.
        if (strcmp(arg, "--help") == 0) {
            fputs(kUsage, stdout);
            return 0;
        } else if (ok && strcmp(arg, "--port") == 0) {
            ok = ReadNumber(value, 65535, &port) && port > 0;
        } else if (ok && strcmp(arg, "--address") == 0) {
            in_addr a;
            ok = inet_pton(AF_INET, value, &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
            o.address = a.s_addr;
        } else if (ok && strcmp(arg, "--players") == 0) {
            ok = ReadNumber(value, kLobbyLoadMaxPlayers, &players);
        } else if (ok && strcmp(arg, "--chat-lines") == 0) {
            ok = ReadNumber(value, 100, &lines);
        } else if (ok && strcmp(arg, "--seconds") == 0) {
            ok = ReadNumber(value, 600, &seconds) && seconds > 0;
        } else if (ok && strcmp(arg, "--prefix") == 0) {
            o.namePrefix = value;
            ok = !o.namePrefix.empty() && o.namePrefix.size() <= 12;
        } else if (ok && strcmp(arg, "--password") == 0) {
            o.password = value;
            ok = !o.password.empty() && o.password.size() <= 16;
        } else if (ok && strcmp(arg, "--probe") == 0) {
            ok = ReadNumber(value, 100000, &probe);
        } else {
            ok = false;
            // For an unknown option the next argument may not be its value, so the message leaves
            // it out.
            value = nullptr;
        }
        if (!ok) {
            fprintf(stderr, "qzv_lobby_load: bad option %s%s%s\n\n%s", arg, value ? " " : "",
                    value ? value : "", kUsage);
            return 2;
        }
    }
    // --port refuses 0, so a 0 here means the option was not given.
    if (port == 0) {
        fprintf(stderr, "qzv_lobby_load: --port N is needed\n\n%s", kUsage);
        return 2;
    }
    o.port = uint16_t(port);
    o.players = uint32_t(players);
    o.chatLines = uint32_t(lines);
    // The largest value, 600 s, becomes 600000 ms, which is just what RunLobbyLoad still accepts.
    o.timeLimitMs = uint32_t(seconds * 1000);
    o.probeRequests = uint32_t(probe);
    RaiseDescriptorLimit(players);
    LobbyLoadReport r;
    if (!RunLobbyLoad(o, &r)) {
        fprintf(stderr, "qzv_lobby_load: %s\n", r.failure.c_str());
        return 1;
    }
    printf("players %u: logged in %u, refused %u, dropped %u, unfinished %u\n", r.players, r.loggedIn,
           r.refused, r.dropped, r.unfinished);
    // The rate is guarded against a division by zero; 100 logins in 4 s print as 25.0 per second.
    printf("logins: %.2f s, %.1f per second\n", r.loginSeconds,
           r.loginSeconds > 0 ? double(r.loggedIn) / r.loginSeconds : 0.0);
    printf("chat lines: %llu of %llu delivered\n", (unsigned long long)r.chatDelivered,
           (unsigned long long)r.chatExpected);
    if (!r.probeMs.empty())
        printf("probe: %zu requests, median %.3f ms\n", r.probeMs.size(), LobbyLoadMedianProbeMs(r));
    return LobbyLoadHeld(r) ? 0 : 1;
}
