// A peer written with raw sockets sends what no honest peer sends: the host drops that
// connection (or the datagram) and goes on serving everybody else.
#include "net/net_session.h"
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"
#include "tests/support/net_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Peers bind other 127.0.0.x addresses, so the host can tell them apart by address although all
// run on one machine.
const char* const kHost = "127.0.0.1";

// Starts each test with a listening host and one honest client that has finished its handshake.
// The tests add a misbehaving peer beside it and check that the honest one notices nothing.
class NetHostilePeerTest : public ::testing::Test {
  protected:
    uint16_t port = 0;
    TestNetSession host;
    TestNetSession honest;

    void SetUp() override {
        port = PickNetPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host.Start(kHost));
        // Bounds how long the host waits on a peer that does not read; the test with the stuck
        // peer depends on this being short.
        host.session.sendTimeoutMs = 200;
        ASSERT_TRUE(host.session.StartHosting("host", port));
        ASSERT_TRUE(honest.Start("127.0.0.2"));
        ASSERT_TRUE(honest.session.ConnectPeer("honest", kHost, port, 1));
        // The tests count from here: one ready peer is the honest client, two means that the raw
        // peer has finished its handshake as well.
        ASSERT_TRUE(WaitFor([&] { return host.ReadyPeers() == 1; }));
    }
    void TearDown() override {
        honest.session.Shutdown();
        host.session.Shutdown();
    }
    // The honest client still gets a broadcast and its messages still arrive.
    void ExpectHonestServed() {
        // The counts are taken before sending, so the check can be used again after kinds 200 and
        // 201 have already arrived.
        size_t before = honest.CountKind(200);
        // Without a receiver's name Send only puts the frame into the batch and answers 0; the
        // flush below does the sending. A message to a named peer, as further down, goes out
        // without a flush.
        EXPECT_EQ(host.session.Send(nullptr, "ping", 4, 200), 0);
        EXPECT_GT(host.session.FlushBroadcast(), 0);
        EXPECT_TRUE(WaitFor([&] { return honest.CountKind(200) == before + 1; }));
        size_t up = host.CountKind(201);
        EXPECT_GT(honest.session.Send("host", "pong", 4, 201), 0);
        EXPECT_TRUE(WaitFor([&] { return host.CountKind(201) == up + 1; }));
    }
};

// Builds a one-byte string from a number, zero included, which a plain C string literal could not
// carry.
std::string U8(uint8_t v) {
    return std::string(1, char(v));
}

TEST_F(NetHostilePeerTest, BrokenStreamsEndTheirConnection) {
    // A name reply is a result byte, 0 for accepted, followed by the name. Sending it a second
    // time after the handshake is one of the rows.
    const std::string goodReply = NetFrameBytes(NET_KIND_NAME_REPLY, U8(0) + NetStringBytes("evil"));
    struct Row {
        const char* name;
        bool handshakeFirst; // a good name reply goes first
        std::string bytes;
    };
    // Rows with a handshake show that the frame itself is at fault, not a peer still unknown; the
    // others go wrong in place of the first reply. Sizes are written low byte first, so 28 23 is
    // 0x2328, or 9000. A string starts with a length byte: 0x80 is negative as a signed byte, and
    // 100 reaches far beyond the few bytes that follow.
    const Row rows[] = {
        {"size 0xFFFC", true, std::string("\xFC\xFF\x05\x00", 4)},
        {"size 0x7FFC", true, std::string("\xFC\x7F\x05\x00", 4) + std::string(64, 'x')},
        {"size 0x8000", true, std::string("\x00\x80\x05\x00", 4)},
        {"size 9000", true, std::string("\x28\x23\x05\x00", 4) + std::string(100, 'x')},
        {"a game frame before the handshake", false, NetFrameBytes(1, std::string(94, 'a'))},
        {"a hello sent to the host", false,
         NetFrameBytes(NET_KIND_HELLO, NetStringBytes("e") + NetStringBytes("QZV"))},
        {"a second name reply", true, goodReply},
        {"a reply whose string length is negative", false,
         NetFrameBytes(NET_KIND_NAME_REPLY, U8(0) + U8(0x80) + std::string(20, 'n'))},
        {"a reply whose string has no NUL", false,
         NetFrameBytes(NET_KIND_NAME_REPLY, U8(0) + U8(5) + "abcde")},
        {"a reply whose string runs past the payload", false,
         NetFrameBytes(NET_KIND_NAME_REPLY, U8(0) + U8(100) + "abc" + U8(0))},
        {"an empty reply", false, NetFrameBytes(NET_KIND_NAME_REPLY, "")},
        {"a reply saying the names differ", false,
         NetFrameBytes(NET_KIND_NAME_REPLY, U8(1) + NetStringBytes("e"))},
        {"a member list from a client", true,
         NetFrameBytes(NET_KIND_MEMBER_LIST,
                       U8(1) + NetStringBytes("m") + NetStringBytes("10.0.0.1") + "\0\0\0\0")},
        {"connect to all from a client", true, NetFrameBytes(NET_KIND_CONNECT_TO_ALL, "")},
    };
    for (const Row& r : rows) {
        RawNetPeer evil;
        ASSERT_TRUE(evil.Connect("127.0.0.5", kHost, port)) << r.name;
        if (r.handshakeFirst) {
            ASSERT_TRUE(evil.Handshake("evil")) << r.name;
            ASSERT_TRUE(WaitFor([&] { return host.ReadyPeers() == 2; })) << r.name;
        } else {
            uint16_t kind;
            std::string hello;
            // The host speaks first. Its hello is taken off the stream, so that the bad bytes
            // stand where the host expects the name reply.
            ASSERT_TRUE(evil.ReadFrame(&kind, &hello)) << r.name;
        }
        ASSERT_TRUE(evil.SendBytes(r.bytes)) << r.name;
        EXPECT_TRUE(evil.Closed()) << r.name;
        // PeerNames includes the session's own name, so two are the host and the honest client.
        // Waiting for this also keeps the old "evil" record from disturbing the next row.
        EXPECT_TRUE(WaitFor([&] { return host.PeerNames().size() == 2; })) << r.name;
    }
    // The game frame sent before the handshake must not have reached the game's handler.
    EXPECT_EQ(host.CountKind(1), 0u);
    ExpectHonestServed();
}

TEST_F(NetHostilePeerTest, FramesSplitByteByByteOrFiftyInOneWriteArriveWholeAndInOrder) {
    RawNetPeer peer;
    ASSERT_TRUE(peer.Connect("127.0.0.5", kHost, port));
    ASSERT_TRUE(peer.Handshake("slow"));
    ASSERT_TRUE(WaitFor([&] { return host.ReadyPeers() == 2; }));
    std::string split = NetFrameBytes(300, std::string(200, 's'));
    for (char c : split) {
        ASSERT_TRUE(peer.SendBytes(std::string(1, c)));
        // Gives up the time slice between bytes to make separate arrivals likely. TCP keeps no
        // write boundaries, so bytes may still arrive joined; the result has to be the same.
        SysSleep(0);
    }
    std::string glued;
    // Kinds 400 to 449 with payloads of 0 to 49 bytes, 1425 bytes in all, so a frame lost or out
    // of order shows in both kind and size.
    for (int i = 0; i < 50; ++i)
        glued += NetFrameBytes(uint16_t(400 + i), std::string(size_t(i), char('a' + i % 26)));
    ASSERT_TRUE(peer.SendBytes(glued));
    // Kind 449 was sent last on an ordered stream, so once it is there the others must be too.
    ASSERT_TRUE(WaitFor([&] { return host.CountKind(449) == 1; }));
    std::vector<NetReceived> got;
    for (const NetReceived& r : host.Received())
        if (r.kind >= 300) got.push_back(r);
    ASSERT_EQ(got.size(), 51u);
    EXPECT_EQ(got[0].payload, std::string(200, 's'));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(got[size_t(i) + 1].kind, 400 + i);
        EXPECT_EQ(got[size_t(i) + 1].payload.size(), size_t(i));
    }
}

TEST_F(NetHostilePeerTest, BadDatagramsAreDroppedAndTheDatagramThreadGoesOn) {
    // The honest client's address knows the host; a stranger's does not.
    uint32_t from, to, stranger;
    NetParseIpv4("127.0.0.2", &from);
    NetParseIpv4(kHost, &to);
    NetParseIpv4("127.0.0.7", &stranger);
    // One socket borrows the honest client's address, the other has an address no peer uses. Port
    // 0 lets the system pick a free one.
    int s = SocketOpenUdp(), x = SocketOpenUdp();
    ASSERT_TRUE(SocketBind(s, from, 0, false));
    ASSERT_TRUE(SocketBind(x, stranger, 0, false));
    const std::string good = NetFrameBytes(210, "fine");
    struct Row {
        const char* name;
        int socket;
        std::string bytes;
    };
    // A datagram has to hold whole frames, since nothing left over is joined to the next one. The
    // row with size 0x7FFF carries kind 0xD3, which is 211, so the count of 211 below covers it
    // together with the 2000-byte row.
    const Row rows[] = {
        {"empty", s, ""},
        {"2000 bytes", s, NetFrameBytes(211, std::string(1996, 'b'))},
        {"from an unknown address", x, NetFrameBytes(212, "who")},
        {"a layer kind", s, NetFrameBytes(NET_KIND_NO_DATAGRAMS, "")},
        {"a hello", s, NetFrameBytes(NET_KIND_HELLO, NetStringBytes("a") + NetStringBytes("QZV"))},
        {"size past the largest", s, std::string("\xFF\x7F\xD3\x00", 4)},
        {"a cut frame after a whole one", s,
         NetFrameBytes(213, "ok") + NetFrameBytes(214, "cut").substr(0, 5)},
        {"half a header", s, std::string("\x01", 1)},
    };
    for (const Row& r : rows)
        ASSERT_EQ(SocketSendTo(r.socket, r.bytes.data(), r.bytes.size(), to, port), int(r.bytes.size()))
            << r.name;
    ASSERT_EQ(SocketSendTo(s, good.data(), good.size(), to, port), int(good.size()));
    // The good datagram goes last, so its arrival shows that the thread outlived the bad ones and
    // that the counts can now be read.
    ASSERT_TRUE(WaitFor([&] { return host.CountKind(210) == 1; }));
    EXPECT_EQ(host.CountKind(211), 0u);
    EXPECT_EQ(host.CountKind(212), 0u);
    EXPECT_EQ(host.CountKind(213), 1u); // the whole frame before the cut one
    EXPECT_EQ(host.CountKind(214), 0u);
    host.session.Lock();
    // Still 1: the layer kind that came in a datagram has not changed how the host reaches this
    // peer. The record is read under the session's lock.
    EXPECT_EQ(host.session.peers.FindByName("honest")->datagram, 1);
    host.session.Unlock();
    // Bad datagrams cost nobody the connection, unlike broken streams.
    EXPECT_EQ(host.ReadyPeers(), 1);
    SocketClose(s);
    SocketClose(x);
}

TEST_F(NetHostilePeerTest, APeerThatStopsReadingIsClosedAfterABoundedWait) {
    RawNetPeer stuck;
    ASSERT_TRUE(stuck.Connect("127.0.0.5", kHost, port));
    ASSERT_TRUE(stuck.Handshake("stuck"));
    ASSERT_TRUE(WaitFor([&] { return host.ReadyPeers() == 2; }));
    static const char block[3900] = {};
    // The honest client reads, the stuck one never does: its socket buffers fill up, a send
    // then waits at most the send time-out and the stuck record goes.
    bool dropped = false;
    // The limit ends the test even if the host never drops the peer; it allows about 78 MB, far
    // more than socket buffers usually hold.
    for (int i = 0; i < 20000 && !dropped; ++i) {
        host.session.Send(nullptr, block, sizeof block, 220);
        host.session.FlushBroadcast();
        // One ready peer left means that the stuck one is gone while the honest one stayed.
        dropped = host.ReadyPeers() == 1;
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(WaitFor([&] { return host.PeerNames().size() == 2; }));
    ExpectHonestServed();
}

TEST_F(NetHostilePeerTest, ConnectionsPastTheCapAreClosedAtOnce) {
    // The honest client holds the first of the two places and the second peer takes the other.
    host.session.maxConnections = 2;
    RawNetPeer second, third;
    ASSERT_TRUE(second.Connect("127.0.0.5", kHost, port));
    ASSERT_TRUE(second.Handshake("second"));
    // Both places held by players who have finished their handshake.
    ASSERT_TRUE(WaitFor([&] { return host.ReadyPeers() == 2; }));
    // The connect itself succeeds, because the system completes it for a listening socket; the
    // refusal shows only as the close that follows.
    ASSERT_TRUE(third.Connect("127.0.0.6", kHost, port));
    EXPECT_TRUE(third.Closed());
    EXPECT_TRUE(WaitFor([&] { return host.ReadyPeers() == 2; }));
    // The host's own name and the two connected players; the third left no record behind.
    EXPECT_EQ(host.PeerNames().size(), 3u);
}

// The roles are turned round: a bare listening socket plays the host and a real session is the
// client that has to give up.
TEST(NetHostileHost, AClientDropsAHostThatBreaksTheHandshake) {
    uint16_t port = PickNetPort();
    uint32_t address;
    NetParseIpv4(kHost, &address);
    struct Row {
        const char* name;
        std::string bytes;
    };
    // A proper hello holds two strings, the host's name and the session's. The member list row
    // sends one first, so that the client gets as far as reading the list.
    const Row rows[] = {
        {"a name reply instead of a hello", NetFrameBytes(NET_KIND_NAME_REPLY, U8(0) + NetStringBytes("h"))},
        {"a hello with one string", NetFrameBytes(NET_KIND_HELLO, NetStringBytes("h"))},
        {"a hello with a 127-byte name",
         NetFrameBytes(NET_KIND_HELLO, NetStringBytes(std::string(127, 'h')) + NetStringBytes("QZV"))},
        {"two hellos", NetFrameBytes(NET_KIND_HELLO, NetStringBytes("h") + NetStringBytes("QZV")) +
                           NetFrameBytes(NET_KIND_HELLO, NetStringBytes("h") + NetStringBytes("QZV"))},
        {"a member list with 100-byte strings",
         NetFrameBytes(NET_KIND_HELLO, NetStringBytes("h") + NetStringBytes("QZV")) +
             NetFrameBytes(NET_KIND_MEMBER_LIST, U8(1) + NetStringBytes(std::string(100, 'm')) +
                                                     NetStringBytes("10.0.0.1") + std::string(4, '\0'))},
    };
    for (const Row& r : rows) {
        int listener = SocketOpenTcp();
        ASSERT_TRUE(SocketBind(listener, address, port, true) && SocketListen(listener)) << r.name;
        TestNetSession client;
        ASSERT_TRUE(client.Start("127.0.0.2"));
        // Connecting does not need the accept below: the listener's queue takes the connection
        // first, which lets one thread play both sides.
        ASSERT_TRUE(client.session.ConnectPeer("me", kHost, port, 1)) << r.name;
        RawNetPeer evilHost;
        evilHost.socket = SocketAccept(listener, nullptr, nullptr);
        ASSERT_TRUE(evilHost.SendBytes(r.bytes)) << r.name;
        EXPECT_TRUE(evilHost.Closed()) << r.name;
        // Only the client's own name remains, so the host's record is gone.
        EXPECT_TRUE(WaitFor([&] { return client.PeerNames().size() == 1; })) << r.name;
        client.session.Shutdown();
        // Each row binds the same port again, so the listener must be closed before the next one
        // starts.
        SocketClose(listener);
    }
}
} // namespace
