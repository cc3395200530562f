// The real qzv_lobby_server as a child process on a loopback port with its own database, and
// a bare client of the tests' own making that speaks the protocol frame by frame.
#pragma once

#include "lobby_test_frames.h"
#include "lobby_test_socket.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct LobbyServerProcess {
    pid_t pid = -1;
    uint16_t port = 0;
    // Starts the server on the database file (with the further options) and waits until it
    // listens; false when it does not.
    bool Start(const std::string& database, const std::vector<std::string>& options = {});
    // Sends SIGTERM and waits for the exit: its status, 128 + the signal that ended it, or -1 when
    // it had to be killed.
    int Stop();
    ~LobbyServerProcess() {
        if (pid > 0) Stop();
    }
};

// One frame as the server sent it, its payload descrambled.
struct ServerFrame {
    uint16_t kind = 0;
    uint16_t code = 0;
    std::vector<uint8_t> payload;
};

struct BareLobbyClient {
    int socket = kNoSocket;
    uint8_t key = kLobbyInitialKey;
    ~BareLobbyClient() { SocketClose(socket); }
    // Connects and takes the hello's key.
    bool Connect(uint16_t port);
    bool Send(uint16_t kind, const std::vector<uint8_t>& payload);
    bool Read(ServerFrame* out, uint32_t timeoutMs = 5000);
    // Reads until a frame of the kind arrives; false when none comes.
    bool ReadUntil(uint16_t kind, ServerFrame* out);
    // True when the server has closed the connection.
    bool Closed();
    // The next frame (1), the connection's end (0), or nothing within the time (-1).
    int Next(ServerFrame* out, uint32_t timeoutMs = 5000);
    bool LogIn(const char* name, const char* password, uint16_t gamePort);
};
