// The game's own lobby client as a player of the process tests: it connects to the server on
// loopback, logs in, and is watched through its screens and messages.
#pragma once

#include "lobby/lobby_client.h"

#include <cstdint>
#include <functional>

// Waits (about 10 s at most) until done() holds under the client's lock.
bool WaitForLobby(CLobbyClient& c, const std::function<bool()>& done);

// A lobby client on the server's port; its own battle port is one nobody listens on.
struct LobbyGamePlayer {
    CLobbyClient client;
    uint16_t gamePort = 0;
    explicit LobbyGamePlayer(uint16_t serverPort);
    // Connects; true once the login screen shows, false when it does not (the server refused
    // the connection: Shows tells with which message).
    bool Connect();
    // Sends the login record; true when the main lobby opens, false when it is refused.
    bool LogIn(const char* name, const char* password);
    uint32_t Id();
    void ClearMessage();
    bool Shows(uint32_t message);
};
