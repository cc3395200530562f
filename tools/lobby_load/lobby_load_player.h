// One player of the load tool's crowd: where its connection stands, what it has queued to
// send, and what it makes of the server's bytes. The server's frames are gathered by the
// game's own frame code; the player answers the hello with its login and each keep-alive at
// once, and counts the crowd's chat lines and its probe answers.
#pragma once

#include "lobby/lobby_frame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum LobbyLoadStage {
    LOAD_CONNECTING,
    LOAD_AWAITING_HELLO,
    LOAD_LOGGING_IN,
    LOAD_LOGGED_IN,
    LOAD_REFUSED, // the login or the connection refused
    LOAD_DROPPED, // closed by the server, or a stream that cannot be read
};

struct LobbyLoadPlayer {
    int fd = -1;
    LobbyLoadStage stage = LOAD_CONNECTING;
    uint8_t key = kLobbyInitialKey;
    CFrameQueue queue;
    std::vector<uint8_t> out;
    size_t outSent = 0;
    char name[25] = {};
    uint32_t ownId = 0;
    int64_t loggedInUs = 0;
    uint64_t chatReceived = 0; // lines whose text starts with the crowd's prefix
    // The probe request in flight, and the times of those answered.
    bool asking = false;
    int64_t askedUs = 0;
    std::vector<double> probeMs;

    LobbyLoadPlayer() = default;
    LobbyLoadPlayer(const LobbyLoadPlayer&) = delete;
    LobbyLoadPlayer& operator=(const LobbyLoadPlayer&) = delete;
    ~LobbyLoadPlayer(); // closes the connection
};

int64_t LobbyLoadNowUs();
// Appends a client frame to what the player sends.
void LobbyLoadQueue(LobbyLoadPlayer* p, uint16_t kind, const void* payload, uint32_t length);
// Asks for the player's own user details, timed until the answer.
void LobbyLoadAsk(LobbyLoadPlayer* p);
// Takes bytes the server sent; false (and the player dropped) when the stream is broken.
// prefix: the crowd's chat lines; password: the player's login.
bool LobbyLoadTake(LobbyLoadPlayer* p, const uint8_t* bytes, size_t count, const std::string& prefix,
                   const std::string& password, uint32_t address);
