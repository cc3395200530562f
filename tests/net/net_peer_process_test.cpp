// Network battle peers in other processes (the test peer program) against peers in this one on
// loopback: a client across processes joins, chats, sends its pad and replays the host's
// events; a client or the host killed mid-battle leaves the others going.
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "net/net_battle_senders.h"
#include "net/net_event_senders.h"
#include "net/net_lock.h"
#include "net/text_entry_line.h"
#include "tests/support/fighter_kit.h"
#include "net/net_silence.h"
#include "net/net_wire.h"
#include "platform/sys/sys.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_link_relay.h"
#include "tests/support/net_mode_fixture.h"
#include "tests/support/net_peer_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
const char* const kHost = "127.0.0.1";

class NetPeerProcessTest : public ::testing::Test {
  protected:
    uint16_t port = 0;
    std::string Port() { return std::to_string(port); }
    void SetUp() override {
        port = PickNetPort();
        ASSERT_NE(port, 0);
        ClearRecordedWorldCalls();
    }
    // Flushes this process's host batch until the other process has said the line.
    static bool Until(NetModePeer& host, NetPeerProcess& other, const std::string& line) {
        for (int i = 0; i < 200; ++i) {
            host.session.FlushBroadcast();
            if (other.WaitForLine(line, 25)) return true;
        }
        return false;
    }
};

TEST_F(NetPeerProcessTest, AClientInAnotherProcessJoinsChatsSendsItsPadAndReplaysTheHostsEvents) {
    NetModePeer host;
    ASSERT_TRUE(host.Host(kHost, port, "alice"));
    NetPeerProcess client;
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(client.Command("join 127.0.0.2 " + std::string(kHost) + " " + Port() + " bob"));
    ASSERT_TRUE(client.WaitForLine("ready"));
    ASSERT_TRUE(Until(host, client, "slot 1"));
    ASSERT_TRUE(Until(host, client, "players 2"));

    client.Command("chat hello there");
    EXPECT_TRUE(WaitFor([&] { return host.ChatTexts() == std::vector<std::string>{"bob: hello there"}; }));
    EXPECT_TRUE(Until(host, client, "chat bob: hello there")) << "the host's relay";

    // The battle: the host's senders, as its fighters call them, reach the other process.
    SetNetModeState(&host.mode, NET_STATE_BATTLE, 0);
    SendSceneState(&host.mode, 0, NET_STATE_BATTLE);
    ASSERT_TRUE(Until(host, client, "state 8 0"));
    client.Command("fighters");
    // The events find no fighter before the peer has put them in place.
    ASSERT_TRUE(client.WaitForLine("fighters 4"));
    GameNetMode.session = &host.session;
    GameNetMode.isHost = 1;
    InstallNetSenders();
    const CkldVector3 at = CkldVector3::Make(1, 2, 3);
    SendVoice(3, 1, 0);
    SendFighterSound(20, 0, &at, 0, 1);
    SendShotDestroy(77);
    FlushNetMessages();
    SetNetSenderHooks(nullptr);
    GameNetMode.isHost = 0;
    GameNetMode.session = nullptr;
    EXPECT_TRUE(client.WaitForLine("world f1 voice 3"));
    EXPECT_TRUE(client.WaitForLine("world f0 sound 20 (1,2,3) mode 0 loop 1"));
    EXPECT_TRUE(client.WaitForLine("world - destroy 77"));

    client.Command("input 0030");
    EXPECT_TRUE(WaitFor([&] {
        NetLockHeld held(host.mode.inputLock);
        return host.mode.padWords[1].arrived && host.mode.padWords[1].held == 0x0030;
    }));
    EXPECT_EQ(client.Quit(), 0);
    EXPECT_TRUE(WaitFor([&] { return host.Table().rows[1].state == NET_ROW_EMPTY; })) << "it said it leaves";
}

TEST_F(NetPeerProcessTest, AClientKilledMidBattleLeavesTheHostServingTheOthers) {
    NetModePeer host, stays;
    ASSERT_TRUE(host.Host(kHost, port, "alice"));
    ASSERT_TRUE(stays.Join("127.0.0.2", kHost, port, "bob"));
    NetPeerProcess gone;
    ASSERT_TRUE(gone.Start());
    ASSERT_TRUE(WaitFor([&] { return stays.OwnSlot() == 1; }));
    gone.Command("join 127.0.0.3 " + std::string(kHost) + " " + Port() + " carol");
    ASSERT_TRUE(Until(host, gone, "slot 2"));
    for (NetModePeer* p : {&host, &stays})
        SetNetModeState(&p->mode, NET_STATE_BATTLE, 0);
    gone.Command("state 8");
    ASSERT_TRUE(gone.WaitForLine("state 8 0"));
    gone.Command("input 0010");
    ASSERT_TRUE(WaitFor([&] {
        NetLockHeld held(host.mode.inputLock);
        return host.mode.padWords[2].arrived != 0;
    }));
    gone.Kill();
    EXPECT_TRUE(WaitFor([&] { return host.ReadyPeers() == 1; })) << "its record went with its connection";
    // The host still serves the one who stayed: its pad in, the host's messages out.
    {
        NetLockHeld held(stays.mode.inputLock);
        stays.mode.inputRows[1].held = 0x0020;
    }
    EXPECT_EQ(SendOwnInput(&stays.mode), 1u);
    EXPECT_TRUE(WaitFor([&] {
        NetLockHeld held(host.mode.inputLock);
        return host.mode.padWords[1].arrived && host.mode.padWords[1].held == 0x0020;
    }));
    SendSceneState(&host.mode, 1, 4);
    EXPECT_TRUE(WaitFor([&] {
        host.session.FlushBroadcast();
        return GetNetModeSubState(&stays.mode) == 4;
    }));
}

TEST_F(NetPeerProcessTest, AHostKilledMidBattleLeavesItsClientWithoutAHost) {
    NetPeerProcess gone;
    ASSERT_TRUE(gone.Start());
    gone.Command("host " + std::string(kHost) + " " + Port() + " alice");
    ASSERT_TRUE(gone.WaitForLine("ready"));
    NetModePeer client;
    ASSERT_TRUE(client.Join("127.0.0.2", kHost, port, "bob"));
    ASSERT_TRUE(WaitFor([&] { return client.OwnSlot() == 1 && client.Table().playerCount == 2; }));
    gone.Command("state 8");
    ASSERT_TRUE(gone.WaitForLine("state 8 0"));
    SetNetModeState(&client.mode, NET_STATE_BATTLE, 0);
    client.mode.inputRows[1].held = 0x0010;
    EXPECT_EQ(SendOwnInput(&client.mode), 1u);
    EXPECT_TRUE(gone.WaitForLine("input 1 0010"));
    gone.Kill();
    EXPECT_TRUE(WaitFor([&] { return client.ReadyPeers() == 0; }));
    EXPECT_EQ(SendOwnInput(&client.mode), 0u) << "no host record to send to";
    EXPECT_EQ(GetNetModeState(&client.mode), NET_STATE_BATTLE) << "nobody said the host left";
}
// Eight connections that never answer the hello hold every place of a hosting game: an honest
// player still gets its slot at once, and the silent ones are closed within a few seconds.
TEST_F(NetPeerProcessTest, SilentConnectionsKeepNoHonestPlayerOutOfAHostingGame) {
    NetPeerProcess host;
    ASSERT_TRUE(host.Start());
    host.Command("host " + std::string(kHost) + " " + Port() + " alice");
    ASSERT_TRUE(host.WaitForLine("ready"));
    RawNetPeer silent[8];
    for (int i = 0; i < 8; ++i) {
        const std::string from = "127.0.0." + std::to_string(10 + i);
        ASSERT_TRUE(silent[i].Connect(from.c_str(), kHost, port)) << i;
        uint16_t kind = 0;
        std::string hello;
        // Taken: the host greets it.
        ASSERT_TRUE(silent[i].ReadFrame(&kind, &hello)) << i;
        EXPECT_EQ(kind, NET_KIND_HELLO);
    }
    const uint32_t start = SysGetMilliseconds();
    NetPeerProcess honest;
    ASSERT_TRUE(honest.Start());
    honest.Command("join 127.0.0.2 " + std::string(kHost) + " " + Port() + " bob");
    ASSERT_TRUE(honest.WaitForLine("ready"));
    EXPECT_TRUE(honest.WaitForLine("slot 1"));
    EXPECT_TRUE(host.WaitForLine("players 2"));
    // The handshake's bound is 5 s.
    for (RawNetPeer& r : silent)
        EXPECT_TRUE(r.Closed(8000 - std::min<uint32_t>(SysGetMilliseconds() - start, 7000)));
    EXPECT_LT(SysGetMilliseconds() - start, 8000u);
    honest.Command("status");
    EXPECT_TRUE(honest.WaitForLine("status " + std::to_string(NET_STATE_WAITING_ROOM) + " 0 2 1"));
}

// A link cut in the middle of a battle (every packet of one client dropped by the network
// between it and the host): within the silence limit the host frees that client's slot and
// plays on with the others, and the cut client leaves its battle as when its host has gone.
TEST_F(NetPeerProcessTest, ACutLinkEndsTheCutClientsPartOfTheBattleOnBothSides) {
    NetPeerProcess host, cut, stays;
    ASSERT_TRUE(host.Start());
    host.Command("host " + std::string(kHost) + " " + Port() + " alice");
    ASSERT_TRUE(host.WaitForLine("ready"));
    NetLinkRelay link;
    ASSERT_TRUE(link.Start("127.0.0.5", kHost, "127.0.0.2", port));
    ASSERT_TRUE(cut.Start());
    cut.Command("join 127.0.0.2 127.0.0.5 " + Port() + " bob");
    ASSERT_TRUE(cut.WaitForLine("slot 1"));
    ASSERT_TRUE(stays.Start());
    stays.Command("join 127.0.0.3 " + std::string(kHost) + " " + Port() + " carol");
    ASSERT_TRUE(stays.WaitForLine("slot 2"));
    ASSERT_TRUE(host.WaitForLine("players 3"));
    const std::string battle = "state " + std::to_string(NET_STATE_BATTLE) + " 0";
    for (NetPeerProcess* p : {&host, &cut, &stays}) {
        p->Command("play");
        p->Command("state " + std::to_string(NET_STATE_BATTLE));
        ASSERT_TRUE(p->WaitForLine(battle));
    }
    // The link carries the battle: the cut client's pad reaches the host.
    ASSERT_TRUE(host.WaitForLine("input 1"));
    link.Cut();
    const uint32_t start = SysGetMilliseconds();
    const int bound = int(NET_SILENCE_LIMIT_MS) + 3000;
    EXPECT_TRUE(host.WaitForLine("players 2", bound)) << "the host still counts the cut client";
    EXPECT_TRUE(cut.WaitForLine("state " + std::to_string(NET_STATE_FAILURE) + " 0", bound))
        << "the cut client still plays a frozen battle";
    const uint32_t spent = SysGetMilliseconds() - start;
    EXPECT_GE(spent, NET_SILENCE_LIMIT_MS - 100);
    EXPECT_LT(spent, uint32_t(bound));
    // The one who stayed plays on with its host. Its count is the host's last table: the slot
    // stays counted when the host's drop freed it, and goes when the host's watch freed it first
    // and sent its table (a busy machine's order).
    std::string line;
    stays.Command("status");
    EXPECT_TRUE(stays.WaitForLine("status", 5000, &line));
    const std::string battleWith = "status " + std::to_string(NET_STATE_BATTLE) + " 0 ";
    EXPECT_TRUE(line == battleWith + "3 1" || line == battleWith + "2 1") << line;
    host.Command("status");
    EXPECT_TRUE(host.WaitForLine("status", 5000, &line));
    EXPECT_EQ(line, "status " + std::to_string(NET_STATE_BATTLE) + " 0 2 1");
}
} // namespace
