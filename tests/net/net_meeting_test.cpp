// The meeting point after the battle load, a host and clients on loopback: the start signal
// once every client has reported, and the ends of the waits when somebody does not come.
#include "net/net_battle_mode.h"
#include "net/net_lock.h"
#include "net/net_meeting.h"
#include "platform/sys/sys.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {
class NetMeetingTest : public ::testing::Test {
  protected:
    uint16_t port = 0;
    NetModePeer host;
    std::unique_ptr<NetModePeer> clients[2];

    void SetUp() override {
        ASSERT_TRUE(HostWithTwoClients(host, clients, &port, NET_STATE_INTRO));
        MarkLoadStart(&host.mode);
    }
    void TearDown() override {
        for (auto& c : clients)
            c->Stop();
        host.Stop();
    }
};

TEST_F(NetMeetingTest, TheHostStartsOnceEveryClientHasReported) {
    std::atomic<int> met[2] = {-1, -1};
    std::thread waits[2];
    for (int n = 0; n < 2; ++n)
        waits[n] = std::thread([&, n] { met[n] = int(NetClientMeet(&clients[n]->mode, 5000)); });
    static std::atomic<int> calls;
    calls = 0;
    NetHostMeet(&host.mode, 5000, [](CNetBattleMode*) { ++calls; });
    for (auto& w : waits)
        w.join();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(met[0], 1);
    EXPECT_EQ(met[1], 1);
    EXPECT_EQ(host.Table().playerCount, 3);
    EXPECT_EQ(GetNetModeSubState(&clients[0]->mode), 1);
}

TEST_F(NetMeetingTest, ReportsThatCameWhileTheHostStillLoadedCount) {
    // Both clients load faster than the host: their reports are in before the host's own load
    // is done, and the host then starts without waiting out its time.
    std::atomic<int> met[2] = {-1, -1};
    std::thread waits[2];
    for (int n = 0; n < 2; ++n)
        waits[n] = std::thread([&, n] { met[n] = int(NetClientMeet(&clients[n]->mode, 5000)); });
    EXPECT_TRUE(WaitFor([&] {
        const NetPlayerTable t = host.Table();
        return t.rows[1].ready && t.rows[2].ready;
    })) << "the reports never came";
    MarkOwnLoadDone(&host.mode);
    const uint32_t start = SysGetMilliseconds();
    NetHostMeet(&host.mode, 20000, nullptr);
    for (auto& w : waits)
        w.join();
    EXPECT_LT(SysGetMilliseconds() - start, 5000u);
    EXPECT_EQ(met[0], 1);
    EXPECT_EQ(met[1], 1);
    EXPECT_EQ(host.Table().playerCount, 3);
}

TEST_F(NetMeetingTest, ASilentClientLosesItsSlotAfterTheTimeAndAClosedOneAtOnce) {
    // Client 0 reports; client 1 says nothing.
    std::thread wait([&] { NetClientMeet(&clients[0]->mode, 5000); });
    const uint32_t start = SysGetMilliseconds();
    NetHostMeet(&host.mode, 300, nullptr);
    wait.join();
    EXPECT_GE(SysGetMilliseconds() - start, 300u);
    NetPlayerTable t = host.Table();
    EXPECT_EQ(t.playerCount, 2);
    EXPECT_EQ(t.rows[2].state, NET_ROW_EMPTY);
    EXPECT_EQ(t.rows[1].state, NET_ROW_REMOTE);
    EXPECT_TRUE(WaitFor([&] { return host.ReadyPeers() == 1; }));

    // Next load: client 0's connection ends without a word; the wait ends long before its time.
    SetNetModeState(&clients[0]->mode, NET_STATE_INTRO, 0);
    MarkLoadStart(&host.mode);
    clients[0]->session.sendLeaving = nullptr;
    clients[0]->session.Shutdown();
    const uint32_t second = SysGetMilliseconds();
    NetHostMeet(&host.mode, 20000, nullptr);
    EXPECT_LT(SysGetMilliseconds() - second, 5000u);
    EXPECT_EQ(host.Table().playerCount, 1);
}

TEST_F(NetMeetingTest, AClientGivesUpWhenNoStartSignalComes) {
    const uint32_t start = SysGetMilliseconds();
    EXPECT_EQ(NetClientMeet(&clients[0]->mode, 200), 0);
    EXPECT_GE(SysGetMilliseconds() - start, 200u);
    // A host that is gone ends the wait at once.
    host.session.sendLeaving = nullptr;
    host.Stop();
    const uint32_t second = SysGetMilliseconds();
    EXPECT_EQ(NetClientMeet(&clients[1]->mode, 20000), 0);
    EXPECT_LT(SysGetMilliseconds() - second, 5000u);
}
} // namespace
