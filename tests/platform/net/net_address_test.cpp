/*
 * Checks the address texts against real sockets of the host: both ends of a loopback TCP
 * connection, descriptors without an IPv4 peer, and the machine's own address. Null is the answer
 * when there is no address to give, so the tests look for it before reading the text.
 */
#include "platform/net/net_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {
TEST(NetAddressTest, PeerTextOfAConnectedTcpSocket) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 from the zeroed struct lets the kernel pick a free one. getsockname then writes the
    // real port into address, which connect needs.
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    int client = socket(AF_INET, SOCK_STREAM, 0);
    // Connecting before accept works in one thread because the listen backlog completes the
    // connection.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int server = accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);

    const char* text = NetPeerAddressText(client);
    ASSERT_NE(text, nullptr);
    // The text is copied before the next call, so the test does not rely on the earlier pointer
    // staying valid.
    EXPECT_EQ(std::string(text), "127.0.0.1");
    EXPECT_EQ(std::string(NetPeerAddressText(server)), "127.0.0.1");
    // A listening socket has no peer.
    EXPECT_EQ(NetPeerAddressText(listener), nullptr);
    close(server);
    close(client);
    close(listener);
}

TEST(NetAddressTest, PeerTextNeedsAnIpv4Socket) {
    int pair[2];
    // The pair is connected, so a peer exists, but it has no IPv4 address.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(NetPeerAddressText(pair[0]), nullptr);
    close(pair[0]);
    close(pair[1]);
    EXPECT_EQ(NetPeerAddressText(-1), nullptr);
}

TEST(NetAddressTest, LocalTextParsesAsIpv4) {
    const char* text = NetLocalAddressText();
    if (!text) GTEST_SKIP() << "this host has no IPv4 address";
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, text, &parsed), 1) << text;
}
} // namespace
