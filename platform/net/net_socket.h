// TCP and UDP sockets over POSIX: IPv4 only, addresses in network byte order, every wait
// bounded. A thread blocked on a socket is woken by SocketWake from another thread; only the
// owner of a socket closes it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kNoSocket = -1;
constexpr uint32_t kAnyAddress = 0; // INADDR_ANY

// Dotted text to an address; false for anything but four decimal parts of 0-255.
bool NetParseIpv4(const char* text, uint32_t* address);
// The dotted form of an address into out (at least 16 bytes).
void NetFormatIpv4(uint32_t address, char* out);
// The first IPv4 address a host name (or dotted text) resolves to.
bool NetResolveIpv4(const char* name, uint32_t* address);
// Up to max addresses of the interfaces that are up; loopback too when asked. Returns the count.
int NetInterfaceAddresses(uint32_t* out, int max, bool withLoopback);

int SocketOpenTcp();
int SocketOpenUdp();
void SocketClose(int socket);
// Ends both directions: a thread waiting on the socket wakes, later reads see the end.
void SocketWake(int socket);
// Binds to the address and port (port 0: any free one); reuse lets a listener bind a port
// that connections accepted earlier still use.
bool SocketBind(int socket, uint32_t address, uint16_t port, bool reuse);
bool SocketListen(int socket);
// A new connection (blocking), or kNoSocket; the remote address and port when asked.
int SocketAccept(int socket, uint32_t* address, uint16_t* port);
// Connects within timeoutMs.
bool SocketConnect(int socket, uint32_t address, uint16_t port, uint32_t timeoutMs);
// 1 readable (or closed, or woken), 0 time-out, -1 error.
int SocketWaitReadable(int socket, uint32_t timeoutMs);
// Sends all bytes, waiting at most timeoutMs for room each time the peer's window is full.
// Returns the bytes sent, or -1 (error, closed, or the peer did not read in time).
int SocketSendAll(int socket, const void* bytes, size_t length, uint32_t timeoutMs);
// One receive: bytes read, 0 when the other side closed, -1 on error.
int SocketRecv(int socket, void* buffer, size_t size);
// One datagram; -1 on failure.
int SocketSendTo(int socket, const void* bytes, size_t length, uint32_t address, uint16_t port);
// One datagram into buffer: its length (0 for an empty one), or -1. *truncated is set when it
// was longer than the buffer.
int SocketRecvFrom(int socket, void* buffer, size_t size, uint32_t* address, uint16_t* port, bool* truncated);
// The socket's own address and port.
bool SocketLocalAddress(int socket, uint32_t* address, uint16_t* port);
// The interface multicast datagrams leave by.
bool SocketSetMulticastInterface(int socket, uint32_t address);
