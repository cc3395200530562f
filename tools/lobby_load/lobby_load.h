// A crowd of lobby players on loopback: each connects, takes the hello, logs in, and once
// everyone is in, sends its chat lines and waits for everyone's. It speaks the game's side of
// the protocol through the game's own frame code. A prober, when asked, logs in first and
// times one request after another (its own user details) while the crowd logs in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LobbyLoadOptions {
    uint32_t address = 0x0100007F; // network order; only 127.0.0.0/8 is taken
    uint16_t port = 0;
    uint32_t players = 100;          // 0..kLobbyLoadMaxPlayers
    uint32_t chatLines = 1;          // each player's, 0..100
    uint32_t timeLimitMs = 120000;   // the whole run, at most 10 minutes
    std::string namePrefix = "load"; // names are the prefix and the player's number
    std::string password = "load";
    // The prober's requests: at least this many, and on until the crowd is logged in.
    uint32_t probeRequests = 0;
};

constexpr uint32_t kLobbyLoadMaxPlayers = 4000;

struct LobbyLoadReport {
    uint32_t players = 0;
    uint32_t loggedIn = 0;
    uint32_t refused = 0;    // a login refused, or the server's refusal of the connection
    uint32_t dropped = 0;    // closed by the server before the end
    uint32_t unfinished = 0; // still waiting when the time ran out
    uint64_t chatExpected = 0;
    uint64_t chatDelivered = 0;
    double loginSeconds = 0;     // from the first connect to the last login answer
    std::vector<double> probeMs; // each probe request's time to its answer
    std::string failure;         // why the run could not be made at all
};

// Runs the crowd; false when it could not start (bad options, no sockets, the prober not
// let in), with the reason in the report. The counts say how the crowd fared.
bool RunLobbyLoad(const LobbyLoadOptions& options, LobbyLoadReport* report);
// Every player logged in, none refused or dropped, every chat line delivered.
bool LobbyLoadHeld(const LobbyLoadReport& report);
// The median of the probe times (0 when there are none).
double LobbyLoadMedianProbeMs(const LobbyLoadReport& report);
