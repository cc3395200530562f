// The server process and the bare client of the process tests.
#include "lobby_server_process.h"

#include "lobby/lobby_records.h"
#include "platform/sys/sys.h"

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the lobby server as a child process and talks to it over a plain socket. Start forks, sends
// the child's standard output through a pipe and learns the port from its first line; Stop ends
// and reaps the child, and pid is above 0 only while there is one to reap. BareLobbyClient must
// Connect first, since the hello brings the key that Send and Read use; Next and ReadUntil take
// their frames through Read.
bool LobbyServerProcess::Start(const std::string& database, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"qzv_lobby_server", "--db",     database, "--port", "0",
                                     "--bind",           "127.0.0.1"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(QZV_LOBBY_SERVER_PATH, argv.data());
        // Reached only when execv fails; _exit ends the child without running the exit handlers it
        // inherited from the test process.
        _exit(127);
    }
    // While the parent held this end open, read could not see the end of the pipe if the server
    // died early.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return false;
    }
    // The server says its port on its first line.
    std::string line;
    char c;
    pollfd p = {out[0], POLLIN, 0};
    // Reading stops right after the newline; the 10 s limit applies to each byte, not to the whole
    // line.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1 && read(out[0], &c, 1) == 1)
        line += c;
    close(out[0]);
    unsigned value = 0;
    if (sscanf(line.c_str(), "qzv_lobby_server: listening on port %u", &value) != 1 || value == 0 ||
        value > 65535)
        return false;
    port = uint16_t(value);
    return true;
}

int LobbyServerProcess::Stop() {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    // 500 tries 10 ms apart give about 5 s. An exit with 0 returns 0, a death by signal 11 returns
    // 139.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        SysSleep(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
}

bool BareLobbyClient::Connect(uint16_t port) {
    socket = SocketOpenTcp();
    if (!SocketConnect(socket, kLoopback, port, 5000)) return false;
    key = kLobbyInitialKey;
    ServerFrame hello;
    if (!Read(&hello) || hello.kind != 100 || hello.code != 1 || hello.payload.size() != 2 ||
        hello.payload[0] != kLobbyHandshakeMarker)
        return false;
    key = hello.payload[1];
    return true;
}

bool BareLobbyClient::Send(uint16_t kind, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame = TestClientFrame(kind, payload, key);
    return SocketSendAll(socket, frame.data(), frame.size(), 5000) == int(frame.size());
}

bool BareLobbyClient::Read(ServerFrame* out, uint32_t timeoutMs) {
    if (SocketWaitReadable(socket, timeoutMs) != 1) return false;
    std::vector<uint8_t> header = ReadExactly(socket, 8);
    if (header.size() != 8) return false;
    // The header does not depend on the connection's key; only the payload below does.
    for (size_t i = 0; i < 8; ++i)
        header[i] ^= kLobbyPositionTable[i] ^ kLobbyHeaderKey;
    // The low byte comes first: E9 03 gives 0x03E9, which is 1001.
    out->kind = uint16_t(header[0] | header[1] << 8);
    out->code = uint16_t(header[2] | header[3] << 8);
    uint32_t n = uint32_t(header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24);
    if (n > 1u << 20) return false;
    out->payload = ReadExactly(socket, n);
    if (out->payload.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        out->payload[i] ^= kLobbyPositionTable[i % 256] ^ key;
    return true;
}

// Frames of other kinds read on the way are dropped, and at most 200 are read.
bool BareLobbyClient::ReadUntil(uint16_t kind, ServerFrame* out) {
    for (int i = 0; i < 200; ++i) {
        if (!Read(out)) return false;
        if (out->kind == kind) return true;
    }
    return false;
}

bool BareLobbyClient::Closed() {
    uint8_t b[256];
    for (int i = 0; i < 100; ++i) {
        if (SocketWaitReadable(socket, 5000) != 1) return false;
        int n = SocketRecv(socket, b, sizeof b);
        if (n == 0) return true;
        // An error such as a reset counts as closed too, while 5 s of silence does not.
        if (n < 0) return true;
    }
    return false;
}

int BareLobbyClient::Next(ServerFrame* out, uint32_t timeoutMs) {
    if (SocketWaitReadable(socket, timeoutMs) != 1) return -1;
    uint8_t first;
    // The peek leaves the byte in the socket, so Read still finds a whole header.
    if (recv(socket, &first, 1, MSG_PEEK) <= 0) return 0;
    return Read(out, timeoutMs) ? 1 : 0;
}

bool BareLobbyClient::LogIn(const char* name, const char* password, uint16_t gamePort) {
    tag_KLDLOGINRECORD login{};
    strncpy(login.name, name, sizeof login.name - 1);
    strncpy(login.password, password, sizeof login.password - 1);
    login.port = gamePort;
    login.address = kLoopback;
    ServerFrame answer;
    return Send(1001, TestBytes(login)) && ReadUntil(1001, &answer) && answer.code == 1;
}
