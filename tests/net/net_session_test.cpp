// A host and three clients in one process, each bound to its own loopback address on one port:
// the handshake, named, batched and datagram sends, the broadcast limit, stopping and resuming
// the listener, and leaving.
#include "net/net_session.h"
#include "platform/net/net_socket.h"
#include "tests/support/net_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
const char* const kHost = "127.0.0.1";
// Clients joined in this order get peer index i + 1 on the host, because the host's own record
// takes index 0: "cat" at entry 2 has index 3.
const char* const kClients[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};

class NetSessionTest : public ::testing::Test {
  protected:
    uint16_t port = 0;
    TestNetSession host;
    // An entry stays null until a client is joined, so a test may use fewer than three.
    std::unique_ptr<TestNetSession> clients[3];

    // A fatal failure here skips the test body but not TearDown, so shutting down a host that
    // never started has to be harmless.
    void SetUp() override {
        port = PickNetPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host.Start(kHost));
        ASSERT_TRUE(host.session.StartHosting("host", port));
    }
    // Client i joins and both sides finish the handshake.
    void Join(int i, const char* name) {
        // This wait looks at the client's side only: one ready peer and one connection event,
        // which is kind 0. A test that goes on to use the host waits for the host's counts as
        // well, as JoinAll does.
        clients[i] = std::make_unique<TestNetSession>();
        ASSERT_TRUE(clients[i]->Start(kClients[i]));
        ASSERT_TRUE(clients[i]->session.ConnectPeer(name, kHost, port, 1));
        ASSERT_TRUE(WaitFor([&] { return clients[i]->ReadyPeers() == 1 && clients[i]->CountKind(0) == 1; }));
    }
    void JoinAll() {
        const char* names[] = {"ann", "ben", "cat"};
        // Joining one after another fixes the order of the records: each client has finished its
        // handshake before the next one connects, so ann, ben and cat get 1, 2 and 3.
        for (int i = 0; i < 3; ++i)
            Join(i, names[i]);
        ASSERT_TRUE(WaitFor([&] { return host.ReadyPeers() == 3 && host.CountKind(0) == 3; }));
    }
    void TearDown() override {
        // A test may already have shut one of these sessions down, so a second Shutdown must do no
        // harm.
        for (auto& c : clients)
            if (c) c->session.Shutdown();
        host.session.Shutdown();
    }
};

TEST_F(NetSessionTest, JoinersAreRenamedIndexedAndAnnouncedOnceOnEachSide) {
    JoinAll();
    EXPECT_EQ(host.PeerNames(), (std::vector<std::string>{"host", "ann", "ben", "cat"}));
    // The find calls return pointers into the live peer list, and a record goes when its
    // connection ends. The lock is held for as long as those pointers are used.
    host.session.Lock();
    EXPECT_EQ(host.session.peers.FindByName("cat")->index, 3u);
    EXPECT_STREQ(host.session.peers.FindByName("ben")->addressText, kClients[1]);
    host.session.Unlock();
    for (auto& c : clients) {
        // The host's record comes first, renamed by its hello; the own record after it.
        auto names = c->PeerNames();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "host");
        c->session.Lock();
        EXPECT_TRUE(c->session.peers.FindHost()->ready);
        EXPECT_TRUE(c->session.peers.FindOwn()->own);
        c->session.Unlock();
        EXPECT_EQ(c->CountKind(0), 1u);
    }
}

TEST_F(NetSessionTest, AnotherSessionNameEndsTheConnectionOnBothSides) {
    TestNetSession stranger;
    // Only the session name differs from the host's. ConnectPeer still returns true, since the
    // names are compared after the connection stands; the refusal shows later, as records that go.
    ASSERT_TRUE(stranger.Start(kClients[0], "Another game"));
    ASSERT_TRUE(stranger.session.ConnectPeer("eve", kHost, port, 1));
    // The stranger's record of the host goes when the connection ends; so does the host's record.
    EXPECT_TRUE(WaitFor([&] { return stranger.PeerNames().size() == 1; }));
    // The one name left on each side is that side's own record.
    EXPECT_TRUE(WaitFor([&] { return host.PeerNames().size() == 1; }));
    EXPECT_EQ(stranger.CountKind(0), 0u);
    EXPECT_EQ(host.CountKind(0), 0u);
    // TearDown knows only the fixture's sessions, so a local one is shut down by its test.
    stranger.session.Shutdown();
}

TEST_F(NetSessionTest, BatchedNamedAndDatagramMessagesReachTheirPeersInOrder) {
    JoinAll();
    // A null name means everybody. Such a frame is only queued, hence the result 0, and both
    // frames leave together at FlushBroadcast.
    EXPECT_EQ(host.session.Send(nullptr, "one", 3, 100), 0);
    EXPECT_EQ(host.session.Send(nullptr, "two", 3, 101), 0);
    EXPECT_GT(host.session.FlushBroadcast(), 0);
    // A named send skips the buffer and goes out at once, so its result is above 0. It comes after
    // the flush here, which puts it behind the batch on ben's connection.
    EXPECT_GT(host.session.Send("ben", "only", 4, 102), 0);
    EXPECT_GT(host.session.SendDatagram(nullptr, "dg", 2, 103), 0);
    EXPECT_GT(clients[2]->session.SendDatagram("host", "up", 2, 104), 0);
    EXPECT_GT(clients[0]->session.Send("host", "tcp", 3, 105), 0);
    for (int i = 0; i < 3; ++i) {
        // The datagram may overtake the connection's frames.
        ASSERT_TRUE(WaitFor([&] {
            return clients[i]->CountKind(103) == 1 && clients[i]->CountKind(101) == 1;
        })) << i;
        // For ann and cat the expected count is 0, so this wait passes at once; for ben it waits
        // for the frame.
        EXPECT_TRUE(WaitFor([&] { return clients[i]->CountKind(102) == (i == 1 ? 1u : 0u); }));
        // Entry 0 is the connection event left from joining, so the two broadcasts are entries 1
        // and 2. The datagram is left out because its place in the list is not fixed.
        std::vector<NetReceived> got;
        for (const NetReceived& r : clients[i]->Received())
            if (r.kind != 103) got.push_back(r);
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(got[1].kind, 100);
        EXPECT_EQ(got[1].payload, "one");
        EXPECT_EQ(got[2].kind, 101);
        EXPECT_EQ(got[1].sender, "host");
        EXPECT_EQ(clients[i]->CountKind(102), i == 1 ? 1u : 0u);
    }
    ASSERT_TRUE(WaitFor([&] { return host.CountKind(104) == 1 && host.CountKind(105) == 1; }));
    // The sender is the name in the host's record of the connection: clients[2] shows up as "cat"
    // and clients[0] as "ann".
    for (const NetReceived& r : host.Received()) {
        if (r.kind == 104) {
            EXPECT_EQ(r.sender, "cat");
        }
        if (r.kind == 105) {
            EXPECT_EQ(r.sender, "ann");
        }
    }
}

TEST_F(NetSessionTest, NamedSendsToUnknownOrUnreadyRecordsAndEmptyFlushes) {
    host.session.Lock();
    // A record added by hand has no handshake behind it, so it is found by name but is not ready.
    // That separates the two results below: -1 for a name without a record, 0 for a record that
    // cannot be sent to yet.
    host.session.peers.Add("halfway", "127.0.0.9", 0);
    host.session.Unlock();
    EXPECT_EQ(host.session.Send("nobody", "x", 1, 100), -1);
    EXPECT_EQ(host.session.Send("halfway", "x", 1, 100), 0);
    EXPECT_EQ(host.session.SendDatagram("nobody", "x", 1, 100), -1);
    EXPECT_EQ(host.session.SendDatagram("halfway", "x", 1, 100), 0);
    // Flushing an empty buffer gives -1, which a caller can tell from the 0 of a flush that had
    // frames but no ready peer.
    EXPECT_EQ(host.session.FlushBroadcast(), -1);
    // With something queued but nobody ready the buffer still empties.
    EXPECT_EQ(host.session.Send(nullptr, "x", 1, 100), 0);
    EXPECT_EQ(host.session.FlushBroadcast(), 0);
    EXPECT_EQ(host.session.broadcastLength, 0);
    // The frame was dropped and not kept for a later joiner, so this flush finds nothing again.
    EXPECT_EQ(host.session.FlushBroadcast(), -1);
}

TEST(NetSessionBroadcast, TheBufferTakes3999BytesButNever4000) {
    struct Row {
        const char* name;
        std::vector<int32_t> payloads;
        std::vector<int32_t> results;
        // The buffer's length after all of the row's sends; a refused frame must leave it as it
        // was.
        int16_t length;
    };
    // A frame takes its payload plus 4 bytes, and the sum must stay below 4000. 2000 takes 2004;
    // 1991 more takes 1995 and ends at 3999, while 1992 would reach 4000 and is refused, leaving
    // 2004. An empty frame still takes 4 bytes, so it fits after 3995 but not after 3996.
    const Row rows[] = {
        {"3999 at once", {3995}, {0}, 3999},
        {"4000 at once", {3996}, {-1}, 0},
        {"filled to 3999 in two", {2000, 1991}, {0, 0}, 3999},
        {"a frame that would reach 4000", {2000, 1992}, {0, -1}, 2004},
        {"an empty frame after 3996", {3992, 0}, {0, -1}, 3996},
        {"an empty frame after 3995", {3991, 0}, {0, 0}, 3999},
    };
    static const char zeros[4000] = {};
    for (const Row& r : rows) {
        // A new session for each row starts with an empty buffer. No peer is needed, because a
        // broadcast send only queues.
        CNetSession s;
        ASSERT_TRUE(s.Startup("QZV"));
        for (size_t i = 0; i < r.payloads.size(); ++i)
            EXPECT_EQ(s.Send(nullptr, zeros, r.payloads[i], 7), r.results[i]) << r.name << " frame " << i;
        EXPECT_EQ(s.broadcastLength, r.length) << r.name;
        s.Shutdown();
    }
}

TEST(NetSessionLifecycle, CallsBeforeStartOrAfterShutdownFailAndTouchNothing) {
    CNetSession s;
    EXPECT_EQ(s.Send(nullptr, "x", 1, 1), -1);
    EXPECT_EQ(s.SendDatagram(nullptr, "x", 1, 1), -1);
    EXPECT_EQ(s.FlushBroadcast(), -1);
    EXPECT_FALSE(s.StartHosting("me", 1));
    EXPECT_FALSE(s.ConnectPeer("me", "127.0.0.1", 1, 1));
    // Shutdown without a Startup does nothing that would stop the later Startup from working.
    s.Shutdown();
    // A null session name is refused and leaves the session unstarted, so the next Startup
    // succeeds.
    EXPECT_FALSE(s.Startup(nullptr));
    ASSERT_TRUE(s.Startup("QZV"));
    // A running session refuses a second Startup, even with the same name; it has to be shut down
    // first.
    EXPECT_FALSE(s.Startup("QZV"));
    s.Shutdown();
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.Send(nullptr, "x", 1, 1), -1);
    EXPECT_EQ(s.FlushBroadcast(), -1);
}

TEST(NetSessionLifecycle, ConnectingWhereNobodyListensFailsAndLeavesNoRecord) {
    // Nothing is hosted on this port, so the connection itself is refused before any handshake.
    uint16_t port = PickNetPort();
    TestNetSession s;
    ASSERT_TRUE(s.Start(kClients[0]));
    EXPECT_FALSE(s.session.ConnectPeer("me", kHost, port, 1));
    EXPECT_FALSE(s.session.ConnectPeer("me", "not an address", port, 1));
    // Not even the own record may stay after a failed ConnectPeer. This differs from a connection
    // that stood and then ended, where the own record remains.
    EXPECT_TRUE(s.PeerNames().empty());
    s.session.Shutdown();
}

TEST_F(NetSessionTest, StoppingTheListenerKeepsClientsAndResumingAcceptsNewOnes) {
    Join(0, "ann");
    // Join has seen only the client's side finish; the host must count ann as ready before a named
    // send to her can work.
    ASSERT_TRUE(WaitFor([&] { return host.ReadyPeers() == 1; }));
    host.session.StopHosting();
    EXPECT_EQ(host.session.flags & NET_HOSTING, 0u);
    TestNetSession late;
    ASSERT_TRUE(late.Start(kClients[1]));
    // With the listener closed the connection fails at once, and the same session can try again
    // after the resume.
    EXPECT_FALSE(late.session.ConnectPeer("ben", kHost, port, 1));
    // The kept client still talks both ways.
    EXPECT_GT(host.session.Send("ann", "hi", 2, 100), 0);
    ASSERT_TRUE(WaitFor([&] { return clients[0]->CountKind(100) == 1; }));
    ASSERT_TRUE(host.session.ResumeListening());
    EXPECT_TRUE(late.session.ConnectPeer("ben", kHost, port, 1));
    // Two ready peers: ann, kept through the pause, and ben.
    EXPECT_TRUE(WaitFor([&] { return host.ReadyPeers() == 2; }));
    late.session.Shutdown();
}

TEST_F(NetSessionTest, DisconnectingEndsEveryConnectionAndStartsIndexesAgain) {
    JoinAll();
    host.session.DisconnectAllPeers();
    // Every receive thread has ended by the time it returns.
    EXPECT_EQ(host.session.peers.runningReceivers, 0);
    // The host's own record goes too, so the list is empty and not down to one name.
    EXPECT_TRUE(host.PeerNames().empty());
    EXPECT_EQ(host.session.flags & NET_HOSTING, 0u);
    for (auto& c : clients)
        EXPECT_TRUE(WaitFor([&] { return c->PeerNames().size() == 1; })); // only the own record
    // Hosting again: the new own record is index 0, a new joiner index 1.
    ASSERT_TRUE(host.session.StartHosting("host", port));
    // The client still holds its own record from the first connection; this clears it before it
    // joins again.
    clients[0]->session.DisconnectAllPeers();
    ASSERT_TRUE(clients[0]->session.ConnectPeer("ann", kHost, port, 1));
    ASSERT_TRUE(WaitFor([&] { return host.ReadyPeers() == 1; }));
    host.session.Lock();
    EXPECT_EQ(host.session.peers.FindOwn()->index, 0u);
    EXPECT_EQ(host.session.peers.FindByName("ann")->index, 1u);
    host.session.Unlock();
}

TEST_F(NetSessionTest, AClientLeavingIsSeenByTheRecordGoing) {
    JoinAll();
    clients[1]->session.Shutdown();
    EXPECT_TRUE(WaitFor([&] { return host.ReadyPeers() == 2; }));
    // The remaining records keep their order when one in the middle goes.
    EXPECT_EQ(host.PeerNames(), (std::vector<std::string>{"host", "ann", "cat"}));
    // The others go on.
    EXPECT_EQ(host.session.Send(nullptr, "still", 5, 100), 0);
    EXPECT_GT(host.session.FlushBroadcast(), 0);
    EXPECT_TRUE(WaitFor([&] { return clients[2]->CountKind(100) == 1; }));
}

TEST_F(NetSessionTest, AHandlerRefusingAFrameEndsOnlyThatConnection) {
    JoinAll();
    // The answer hook stands for the game's message handler: 0 refuses a frame and ends the
    // connection it came on, 1 accepts it.
    host.answer = [](const NetReceived& r) { return r.kind == 66 ? 0 : 1; };
    // The send succeeds for the sender, because the refusal comes only when the host receives the
    // frame.
    EXPECT_GT(clients[0]->session.Send("host", "bad", 3, 66), 0);
    EXPECT_TRUE(WaitFor([&] { return host.ReadyPeers() == 2; }));
    EXPECT_TRUE(WaitFor([&] { return clients[0]->ReadyPeers() == 0; }));
    EXPECT_GT(clients[1]->session.Send("host", "ok", 2, 67), 0);
    EXPECT_TRUE(WaitFor([&] { return host.CountKind(67) == 1; }));
}

TEST_F(NetSessionTest, TheGameRefusingTheConnectionEventDropsTheJoiner) {
    // Here the refused message is the connection event itself, so the handshake completes and the
    // joiner is dropped right after it. Join is not used, since it waits for a client that stays
    // ready.
    host.answer = [](const NetReceived& r) { return r.kind == 0 ? 0 : 1; };
    clients[0] = std::make_unique<TestNetSession>();
    ASSERT_TRUE(clients[0]->Start(kClients[0]));
    ASSERT_TRUE(clients[0]->session.ConnectPeer("ann", kHost, port, 1));
    // The count of 1 shows that the handler was asked, the single name that the joiner's record is
    // gone and only the host's own is left.
    EXPECT_TRUE(WaitFor([&] { return host.CountKind(0) == 1 && host.PeerNames().size() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return clients[0]->PeerNames().size() == 1; }));
}
} // namespace

namespace {
// Two games on one machine as the game binds them (any address, the same battle port): the
// joiner cannot have the host's datagram port, says so, takes its datagrams on the port its
// connection comes from, and datagrams go both ways. Without a datagram socket it says that.
TEST(NetSessionOneMachine, ASecondGameTakesItsDatagramsOnAnotherPortAndSaysSo) {
    const uint16_t port = PickNetPort();
    ASSERT_NE(port, 0);
    TestNetSession host, joiner;
    for (TestNetSession* s : {&host, &joiner}) {
        ASSERT_TRUE(s->Start("0.0.0.0"));
        s->session.localAddress[0] = 0; // the machine's own address, as in the game
    }
    ASSERT_TRUE(host.session.StartHosting("host", port));
    testing::internal::CaptureStderr();
    const bool joined = joiner.session.ConnectPeer("joiner", "127.0.0.1", port, 1);
    // The captured text is taken before the join is checked, so that a failed join cannot leave
    // the capture open for the next one below.
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(joined);
    EXPECT_NE(said.find("datagram port " + std::to_string(port) + " is taken on this machine"),
              std::string::npos)
        << said;
    ASSERT_TRUE(WaitFor([&] { return host.ReadyPeers() == 1 && joiner.ReadyPeers() == 1; }));
    // The host has to send to the port the joiner really took. A datagram to the common port would
    // land in the host's own socket.
    EXPECT_GT(host.session.SendDatagram("joiner", "down", 4, 300), 0);
    EXPECT_TRUE(WaitFor([&] { return joiner.CountKind(300) == 1; })) << "the host's datagram did not arrive";
    EXPECT_GT(joiner.session.SendDatagram("host", "up", 2, 301), 0);
    EXPECT_TRUE(WaitFor([&] { return host.CountKind(301) == 1; })) << "the joiner's datagram did not arrive";
    // Both sessions end here to free the port, which the next part needs for another socket.
    joiner.session.Shutdown();
    host.session.Shutdown();

    // A host whose datagram port another program holds.
    const int other = SocketOpenUdp();
    ASSERT_TRUE(SocketBind(other, kAnyAddress, port, false));
    TestNetSession blocked;
    ASSERT_TRUE(blocked.Start("0.0.0.0"));
    testing::internal::CaptureStderr();
    // Hosting still succeeds: the listener uses a stream port, which a datagram socket on the same
    // number does not block. The loss is only reported.
    EXPECT_TRUE(blocked.session.StartHosting("host", port));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("no datagram socket on port " + std::to_string(port)), std::string::npos) << told;
    blocked.session.Shutdown();
    // The session never owned this socket, so the test closes it.
    SocketClose(other);
}
} // namespace
