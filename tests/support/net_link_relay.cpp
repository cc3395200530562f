/*
 * Forwards one client's TCP connection and the UDP datagrams between client and host from a single
 * thread. Start opens the listening and datagram sockets before it launches Run, which polls them
 * together with the two connection ends. When a client connects, Run opens a matching connection
 * to the host, and from then on the two ends live and close together. Cut and Stop reach the
 * thread only through atomic flags; the sockets belong to Run until Stop has joined it.
 */
#include "tests/support/net_link_relay.h"

#include "platform/net/net_socket.h"

#include <poll.h>

#include <vector>

NetLinkRelay::~NetLinkRelay() {
    Stop();
}

bool NetLinkRelay::Start(const char* relay, const char* host, const char* client, uint16_t port) {
    if (!NetParseIpv4(relay, &relay_) || !NetParseIpv4(host, &host_) || !NetParseIpv4(client, &client_))
        return false;
    port_ = port;
    listener_ = SocketOpenTcp();
    datagrams_ = SocketOpenUdp();
    if (listener_ == kNoSocket || datagrams_ == kNoSocket || !SocketBind(listener_, relay_, port, true) ||
        !SocketListen(listener_) || !SocketBind(datagrams_, relay_, port, false))
        return false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void NetLinkRelay::Stop() {
    stop_ = true;
    // The thread must have ended before its sockets are closed below.
    if (thread_.joinable()) thread_.join();
    for (int* s : {&listener_, &datagrams_, &clientSide_, &hostSide_}) {
        SocketClose(*s);
        *s = kNoSocket;
    }
}

// One read from a connection, passed on unless the link is cut; false once that side closed.
bool NetLinkRelay::PassStream(int from, int to) {
    char bytes[4096];
    const int n = SocketRecv(from, bytes, sizeof bytes);
    if (n <= 0) return false;
    // A cut link still reads the bytes and drops them, so neither side sees its connection close.
    if (!cut_) SocketSendAll(to, bytes, size_t(n), 2000);
    return true;
}

// A datagram from the client goes to the host and one from the host to the client.
void NetLinkRelay::PassDatagram() {
    char bytes[2048];
    uint32_t from = 0;
    bool truncated = false;
    const int n = SocketRecvFrom(datagrams_, bytes, sizeof bytes, &from, nullptr, &truncated);
    if (n < 0 || cut_) return;
    // The sender's address alone decides the direction; datagrams from other addresses are
    // dropped.
    if (from == client_) SocketSendTo(datagrams_, bytes, size_t(n), host_, port_);
    if (from == host_) SocketSendTo(datagrams_, bytes, size_t(n), client_, port_);
}

void NetLinkRelay::Run() {
    while (!stop_) {
        // Built anew each pass, as the connection ends come and go.
        std::vector<pollfd> waits = {{listener_, POLLIN, 0}, {datagrams_, POLLIN, 0}};
        if (clientSide_ != kNoSocket) waits.push_back({clientSide_, POLLIN, 0});
        if (hostSide_ != kNoSocket) waits.push_back({hostSide_, POLLIN, 0});
        // The 20 ms limit makes the loop look at stop_ again even when no traffic arrives.
        if (poll(waits.data(), nfds_t(waits.size()), 20) <= 0) continue;
        for (const pollfd& w : waits) {
            if (!(w.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (w.fd == listener_) {
                const int c = SocketAccept(listener_, nullptr, nullptr);
                if (c == kNoSocket) continue;
                if (clientSide_ != kNoSocket) {
                    SocketClose(c); // one client only
                    continue;
                }
                const int h = SocketOpenTcp();
                // Bound to the relay's address, so the host sees the relay as its peer and not the
                // client.
                if (h == kNoSocket || !SocketBind(h, relay_, 0, false) ||
                    !SocketConnect(h, host_, port_, 3000)) {
                    SocketClose(h);
                    SocketClose(c);
                    continue;
                }
                clientSide_ = c;
                hostSide_ = h;
            } else if (w.fd == datagrams_) {
                PassDatagram();
            } else if (w.fd == clientSide_ || w.fd == hostSide_) {
                if (PassStream(w.fd, w.fd == clientSide_ ? hostSide_ : clientSide_)) continue;
                // One side closed: so does the other.
                SocketClose(clientSide_);
                SocketClose(hostSide_);
                clientSide_ = hostSide_ = kNoSocket;
                // The rest of the list may still name a socket just closed, so the pass ends here.
                break;
            }
        }
    }
}
