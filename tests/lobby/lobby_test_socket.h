// Loopback sockets for the lobby tests: a listener on a free port, and reading what arrives.
#pragma once

#include "platform/net/net_socket.h"

#include <cstdint>
#include <vector>

constexpr uint32_t kLoopback = 0x0100007F; // 127.0.0.1 in network order

// A listening socket on a free loopback port.
struct TestListener {
    int socket = SocketOpenTcp();
    uint16_t port = 0;
    TestListener() {
        uint32_t address;
        if (SocketBind(socket, kLoopback, 0, true) && SocketListen(socket))
            SocketLocalAddress(socket, &address, &port);
    }
    ~TestListener() { SocketClose(socket); }
    int Accept() {
        if (SocketWaitReadable(socket, 5000) != 1) return kNoSocket;
        return SocketAccept(socket, nullptr, nullptr);
    }
    // A socket connected to this listener, and its accepted peer (kNoSocket on failure).
    bool ConnectPair(int* near, int* far) {
        *near = SocketOpenTcp();
        *far = kNoSocket;
        if (!SocketConnect(*near, kLoopback, port, 5000)) return false;
        *far = Accept();
        return *far != kNoSocket;
    }
};

inline std::vector<uint8_t> ReadExactly(int s, size_t n) {
    std::vector<uint8_t> out(n);
    size_t got = 0;
    while (got < n && SocketWaitReadable(s, 5000) == 1) {
        int r = SocketRecv(s, out.data() + got, n - got);
        if (r <= 0) break;
        got += size_t(r);
    }
    out.resize(got);
    return out;
}
