// The battle's silence watch, a host and a client on loopback and the watch's clock given by
// the test: a peer is dropped only in the states where it sends every frame, and only after
// the limit counted from the later of its last frame and the start of the watch.
#include "net/net_battle_mode.h"
#include "net/net_lock.h"
#include "net/net_scene.h"
#include "net/net_silence.h"
#include "platform/sys/sys.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

namespace {
class NetSilenceTest : public ::testing::Test {
  protected:
    uint16_t port = 0;
    NetModePeer host, client;

    void SetUp() override {
        port = PickNetPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host.Host("127.0.0.1", port, "alice"));
        NetModePeer* joining[] = {&client};
        ASSERT_TRUE(JoinInOrder(host, port, joining, 1));
    }
    // The watcher's record of the other side, its last frame heard at `heard`.
    static void Heard(NetModePeer& watcher, uint32_t heard) {
        NetLockHeld held(watcher.session.peerLock);
        for (CNetPeer* p = watcher.session.peers.GetFirst(); p; p = watcher.session.peers.Next(p))
            if (!p->own) p->heardAt = heard;
    }
};

TEST_F(NetSilenceTest, OnlyTheStatesThatSendEveryFrameDropASilentPeer) {
    struct Case {
        bool host; // the watcher
        uint8_t state, sub;
        bool dropped;
    };
    const Case cases[] = {
        {true, NET_STATE_BATTLE, 0, true},
        {true, NET_STATE_INTRO, 3, false},        // its clients send nothing in the intro
        {true, NET_STATE_AFTER_BATTLE, 0, false}, // nor after the battle
        {true, NET_STATE_WAITING_ROOM, 0, false},
        {true, NET_STATE_SELECT, 0, false},
        {true, NET_STATE_LOADING, 0, false},
        {false, NET_STATE_INTRO, 0, false}, // the meeting point: the host may still load
        {false, NET_STATE_INTRO, 2, true},
        {false, NET_STATE_BATTLE, 0, true},
        {false, NET_STATE_AFTER_BATTLE, 1, true},
        {false, NET_STATE_WAITING_ROOM, 0, false},
        {false, NET_STATE_SELECT, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.host ? "host" : "client") << " in " << int(c.state) << "." << int(c.sub));
        NetModePeer& watcher = c.host ? host : client;
        const uint32_t t0 = SysGetMilliseconds();
        Heard(watcher, t0);
        watcher.mode.silenceWatchSince = 0;
        EXPECT_EQ(NetDropSilentPeers(&watcher.mode, c.state, c.sub, t0), 0u);
        EXPECT_EQ(NetDropSilentPeers(&watcher.mode, c.state, c.sub, t0 + NET_SILENCE_LIMIT_MS - 1), 0u);
        EXPECT_EQ(NetDropSilentPeers(&watcher.mode, c.state, c.sub, t0 + NET_SILENCE_LIMIT_MS),
                  c.dropped ? 1u : 0u);
        if (c.dropped) {
            EXPECT_TRUE(WaitFor([&] { return watcher.ReadyPeers() == 0; })) << "the connection stays";
            // Back together for the next case.
            client.Stop();
            // The slot frees once the closed connection's record is gone, which its receive
            // thread ends a little after the connection stops being ready.
            ASSERT_TRUE(WaitFor([&] {
                NetFreeLostSlots(&host.mode, false);
                return host.Table().playerCount == 1;
            }));
            NetModePeer* joining[] = {&client};
            ASSERT_TRUE(JoinInOrder(host, port, joining, 1));
        }
    }
}

TEST_F(NetSilenceTest, TheLimitCountsFromTheLastFrameOrTheWatchesStartWhicheverIsLater) {
    const uint32_t t0 = SysGetMilliseconds();
    // Silent for long before the battle (the intro): the watch starts with the battle.
    Heard(host, t0 - 100000);
    EXPECT_EQ(NetDropSilentPeers(&host.mode, NET_STATE_BATTLE, 0, t0), 0u);
    // A frame half way through the limit moves the end on.
    Heard(host, t0 + NET_SILENCE_LIMIT_MS / 2);
    EXPECT_EQ(NetDropSilentPeers(&host.mode, NET_STATE_BATTLE, 0, t0 + NET_SILENCE_LIMIT_MS), 0u);
    // A pass in a quiet state ends the watch: the next battle's starts again.
    EXPECT_EQ(NetDropSilentPeers(&host.mode, NET_STATE_AFTER_BATTLE, 0, t0 + 3 * NET_SILENCE_LIMIT_MS), 0u);
    EXPECT_EQ(NetDropSilentPeers(&host.mode, NET_STATE_BATTLE, 0, t0 + 3 * NET_SILENCE_LIMIT_MS), 0u);
    EXPECT_EQ(NetDropSilentPeers(&host.mode, NET_STATE_BATTLE, 0, t0 + 4 * NET_SILENCE_LIMIT_MS), 1u);
    // Once dropped the record is gone, and its slot with it.
    EXPECT_TRUE(WaitFor([&] { return host.ReadyPeers() == 0; }));
}
} // namespace
