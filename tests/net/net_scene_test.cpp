// The network scene's menu states driven as a player drives them (keys injected, one pass of
// the scene at a time), with real sessions on loopback: the road menu, hosting and joining by
// a typed address, the waiting room's start and chat, the failure screens and a host that
// leaves.
#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "modes/mode_services.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "net/net_scene.h"
#include "net/net_session.h"
#include "net/text_entry_line.h"
#include "platform/window/input.h"
#include "platform/window/input_keys.h"
#include "platform/net/net_socket.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"
#include "tests/support/net_scene_fixture.h"

#include <gtest/gtest.h>

#include "platform/sys/sys.h"

#include <cstdio>
#include <functional>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {
class NetSceneTest : public NetSceneFixture {};

TEST_F(NetSceneTest, TheRoadMenuLeadsToTheDirectMenuOrOutOfTheScene) {
    struct Row {
        const char* name;
        std::vector<uint8_t> keys;
        bool ends;
        uint8_t state;
    };
    const Row rows[] = {
        {"decide on the direct connection", {DIK_Z}, false, NET_STATE_CONNECT},
        {"cancel leaves the scene", {DIK_X}, true, NET_STATE_ROAD_MENU},
        {"up again and decide", {DIK_DOWN, DIK_UP, DIK_Z}, false, NET_STATE_CONNECT},
        {"Esc and a yes in the confirm overlay leave", {DIK_ESCAPE, DIK_Z}, true, NET_STATE_ROAD_MENU},
    };
    for (const Row& r : rows) {
        ScenePeer p;
        ASSERT_TRUE(p.Start("127.0.0.1"));
        peers = {&p};
        overlayOpen = false;
        overlayAnswer = 0;
        ASSERT_TRUE(Reach(p, NET_STATE_ROAD_MENU, 1)) << r.name;
        EXPECT_EQ(p.mode.screenAlpha, 255) << r.name;
        for (uint8_t k : r.keys) {
            if (overlayOpen) overlayAnswer = -1;
            Press(p, k);
        }
        bool ended = false;
        for (int i = 0; i < 40 && !ended; ++i)
            ended = Idle(p) == -1;
        EXPECT_EQ(ended, r.ends) << r.name;
        EXPECT_EQ(p.State(), r.state) << r.name;
        EXPECT_EQ(p.session.flags & NET_HOSTING, 0u) << r.name;
        EXPECT_EQ(p.mode.lobbyClient.load(), nullptr) << r.name;
    }
}

TEST_F(NetSceneTest, AHostAndAClientThatTypesItsAddressMeetInTheRoomAndGoToTheSelectTogether) {
    ScenePeer host, client;
    ASSERT_TRUE(host.Start("127.0.0.1"));
    ASSERT_TRUE(client.Start("127.0.0.2"));
    peers = {&host, &client};
    HostFromMenu(host);
    ASSERT_TRUE(Reach(host, NET_STATE_WAITING_ROOM, 1));
    EXPECT_NE(host.session.flags & NET_HOSTING, 0u);
    EXPECT_EQ(host.Table().playerCount, 1);
    // Alone the host cannot start.
    Press(host, DIK_DOWN);
    Press(host, DIK_Z);
    EXPECT_EQ(host.Sub(), 1);

    snprintf(GetGameProfile()->PlayerName, PLAYER_NAME_SIZE, "bob");
    JoinFromMenu(client, "127000000001");
    EXPECT_EQ(client.mode.joinAddress[0], 127);
    EXPECT_EQ(client.mode.joinAddress[3], 1);
    ASSERT_TRUE(Reach(client, NET_STATE_WAITING_ROOM, 1));
    ASSERT_TRUE(
        PassUntil(host, [&] { return host.Table().playerCount == 2 && client.Table().playerCount == 2; }));
    {
        NetLockHeld held(client.mode.tableLock);
        EXPECT_EQ(client.mode.ownSlot, 1);
    }
    EXPECT_STREQ(client.Table().rows[0].name, "alice");
    EXPECT_STREQ(host.Table().rows[1].name, "bob");
    // Both rooms show the host at the address the client connected to, the client at its own.
    const uint8_t hostAddress[4] = {127, 0, 0, 1}, clientAddress[4] = {127, 0, 0, 2};
    for (ScenePeer* p : {&host, &client}) {
        EXPECT_EQ(memcmp(p->Table().rows[0].address, hostAddress, 4), 0);
        EXPECT_EQ(memcmp(p->Table().rows[1].address, clientAddress, 4), 0);
    }

    // A chat line typed on the client reaches the host's history.
    TextEntryLine.InsertChar('h');
    TextEntryLine.InsertChar('i');
    NetSceneEnterKey(&client.mode);
    ASSERT_TRUE(PassUntil(host, [&] {
        NetLockHeld held(host.mode.tableLock);
        return host.mode.chatCount == 1 && std::string(host.mode.chatHistory[0].text) == "hi";
    }));

    // The start: both fade out of the room into the select, and the host takes no more joins.
    Press(host, DIK_DOWN);
    Press(host, DIK_Z);
    ASSERT_TRUE(Reach(host, NET_STATE_SELECT, 0));
    ASSERT_TRUE(Reach(client, NET_STATE_SELECT, 0));
    EXPECT_EQ(host.session.flags & NET_HOSTING, 0u);
}

TEST_F(NetSceneTest, AFailedConnectShowsItsScreenUntilANewPress) {
    ScenePeer p;
    ASSERT_TRUE(p.Start("127.0.0.2"));
    peers = {&p};
    GetGameProfile()->NetworkPort = PickNetPort(); // nobody listens there
    JoinFromMenu(p, "127000000001");
    ASSERT_TRUE(Reach(p, NET_STATE_FAILURE, NET_FAILURE_NOT_WAITING));
    // A key held from before the failure does not end the screen; a new press does.
    InputInjectKey(DIK_Z, true);
    EXPECT_EQ(RunNetScenePass(&p.mode), -1);
    EXPECT_EQ(RunNetScenePass(&p.mode), 0);
    InputInjectKey(DIK_Z, false);
    EXPECT_EQ(RunNetScenePass(&p.mode), 0);
    EXPECT_EQ(Press(p, DIK_X), -1);
}

TEST_F(NetSceneTest, ClientsLeaveWithinASecondWhenTheHostGoesAndTheHostFreesAClosedClientsSlot) {
    auto host = std::make_unique<ScenePeer>();
    ScenePeer first, second;
    ASSERT_TRUE(host->Start("127.0.0.1"));
    ASSERT_TRUE(first.Start("127.0.0.2"));
    ASSERT_TRUE(second.Start("127.0.0.3"));
    peers = {host.get(), &first, &second};
    MeetInRoom(*host, {&first, &second});

    // The second client's connection ends without a word (as when its process is killed): its
    // slot is freed and the others learn it.
    second.session.sendLeaving = nullptr;
    second.session.Shutdown();
    peers = {host.get(), &first};
    ASSERT_TRUE(
        PassUntil(*host, [&] { return host->Table().playerCount == 2 && first.Table().playerCount == 2; }));
    EXPECT_EQ(host->Table().rows[2].state, NET_ROW_EMPTY);

    // The host goes without a word too: the client's scene ends (no text) within a second.
    host->session.sendLeaving = nullptr;
    host->session.Shutdown();
    peers = {&first};
    const uint32_t start = SysGetMilliseconds();
    ASSERT_TRUE(PassUntil(first, [&] { return first.State() == NET_STATE_FAILURE; }));
    EXPECT_LT(SysGetMilliseconds() - start, 1000u);
    EXPECT_EQ(first.Sub(), NET_FAILURE_LEFT);
    EXPECT_EQ(RunNetScenePass(&first.mode), -1);
}

TEST_F(NetSceneTest, EnterInTheConnectMenuKeepsTheLineAsTheNameUpTo16Bytes) {
    struct Row {
        const char* typed;
        const char* name;
    };
    const Row rows[] = {{"", "alice"}, {"carol", "carol"}, {"abcdefghijklmnopqrst", "abcdefghijklmnop"}};
    int saves = 0;
    static int* saveCount;
    saveCount = &saves;
    ModeShell.saveGameConfig = [] {
        ++*saveCount;
        return 1;
    };
    for (const Row& r : rows) {
        ScenePeer p;
        ASSERT_TRUE(p.Start("127.0.0.1"));
        snprintf(GetGameProfile()->PlayerName, PLAYER_NAME_SIZE, "alice");
        SetNetModeState(&p.mode, NET_STATE_CONNECT, 1);
        for (const char* c = r.typed; *c; ++c)
            TextEntryLine.InsertChar(uint8_t(*c));
        NetSceneEnterKey(&p.mode);
        EXPECT_STREQ(GetGameProfile()->PlayerName, r.name) << r.typed;
        EXPECT_EQ(TextEntryLine.GetLength(), 0u) << r.typed;
    }
    EXPECT_EQ(saves, 2);
}
} // namespace
