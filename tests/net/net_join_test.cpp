// One host and up to four clients of a network battle in one process on loopback: joins and
// refusals, the chat relay, the host's scene states, pad input datagrams and leaving.
#include "engine/game_profile.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_senders.h"
#include "net/net_lobby_link.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "net/text_entry_line.h"
#include "platform/formats/byte_order.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {
const char* const kHost = "127.0.0.1";

// A host named alice that waits for joiners, and four clients that exist from the start but
// connect only when a test asks for it.
class NetJoinTest : public ::testing::Test {
  protected:
    uint16_t port = 0;
    NetModePeer host;
    std::unique_ptr<NetModePeer> clients[4];
    // The profile is shared by the whole process and some tests point it at lists on their own
    // stack, so TearDown puts this copy back.
    CGameProfile savedProfile{};

    void SetUp() override {
        savedProfile = *GetGameProfile();
        port = PickNetPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host.Host(kHost, port, "alice"));
        for (auto& c : clients)
            c = std::make_unique<NetModePeer>();
    }
    // Stops all four clients, whether they joined or not, and then the host, which a test may
    // already have stopped itself.
    void TearDown() override {
        for (auto& c : clients)
            c->Stop();
        host.Stop();
        *GetGameProfile() = savedProfile;
    }
    // Joins client n from 127.0.0.(n + 2) and waits for its slot (0 when refused).
    uint8_t JoinClient(int n, const char* name) {
        const std::string address = "127.0.0." + std::to_string(n + 2);
        EXPECT_TRUE(clients[n]->Join(address.c_str(), kHost, port, name));
        // Ends on a slot or on the failure state, so a refusal does not cost the whole time-out.
        // The wait's result is not checked; a time-out ends in the value returned below.
        WaitFor([&] {
            host.session.FlushBroadcast();
            return clients[n]->OwnSlot() != 0 || GetNetModeState(&clients[n]->mode) == NET_STATE_FAILURE;
        });
        // A number outside the table is turned into 0. That cannot be mistaken for a joiner's
        // slot, because slot 0 belongs to the host.
        return clients[n]->OwnSlot() < NET_SLOTS ? clients[n]->OwnSlot() : 0;
    }
    // Flushes the host's batch until cond holds.
    bool Until(const std::function<bool()>& cond) {
        // Flushes the clients' batches too, skipping those whose session is not running. It is
        // needed wherever a message waits in a batch, since nothing else in these tests sends it
        // on.
        return WaitFor([&] {
            host.session.FlushBroadcast();
            for (auto& c : clients)
                if (c->session.flags) c->session.FlushBroadcast();
            return cond();
        });
    }
    // Sets the state in all five modes directly, without any message, so a test can begin in the
    // battle.
    void SetStates(uint8_t state) {
        SetNetModeState(&host.mode, state, 0);
        for (auto& c : clients)
            SetNetModeState(&c->mode, state, 0);
    }
};

TEST_F(NetJoinTest, ThreeClientsTakeSlotsOneToThreeAndAFourthIsRefusedAndDropped) {
    const char* names[] = {"bob", "carol", "dave"};
    // Each join waits for its slot before the next one begins, so the order of the slots is fixed.
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(JoinClient(n, names[n]), n + 1);
    ASSERT_TRUE(Until([&] { return clients[0]->Table().playerCount == 4; }));
    const NetPlayerTable full = host.Table();
    EXPECT_EQ(full.playerCount, 4);

    EXPECT_EQ(JoinClient(3, "eve"), 0);
    EXPECT_EQ(GetNetModeState(&clients[3]->mode), NET_STATE_FAILURE);
    EXPECT_EQ(GetNetModeSubState(&clients[3]->mode), NET_FAILURE_FULL);
    // Refusal and drop are separate steps: the client reads the reason first, and then both ends
    // must lose the connection.
    EXPECT_TRUE(WaitFor([&] { return host.ReadyPeers() == 3 && clients[3]->ReadyPeers() == 0; }));
    const NetPlayerTable after = host.Table();
    // Compares the table byte for byte, so even a name or address left in an unused place would be
    // noticed.
    EXPECT_EQ(memcmp(&full, &after, sizeof full), 0) << "the refusal left the table as it was";

    // Every client sees the host in row 0 and itself as its own row.
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(Until([&] { return clients[n]->Table().playerCount == 4; })) << n;
        const NetPlayerTable t = clients[n]->Table();
        EXPECT_STREQ(t.rows[0].name, "alice");
        EXPECT_EQ(t.rows[0].state, NET_ROW_REMOTE);
        for (int row = 1; row < 4; ++row) {
            EXPECT_STREQ(t.rows[row].name, names[row - 1]);
            EXPECT_EQ(t.rows[row].state, row == n + 1 ? NET_ROW_OWN : NET_ROW_REMOTE) << n << " " << row;
            // Client n binds 127.0.0.(n + 2) and gets row n + 1, so the last byte is the row plus
            // one: carol in row 2 has 127.0.0.3.
            EXPECT_EQ(t.rows[row].address[3], row + 1);
        }
        EXPECT_EQ(GetNetModeState(&clients[n]->mode), NET_STATE_WAITING_ROOM);
    }
}

TEST_F(NetJoinTest, TheJoinerGetsTheVersionThenItsSlotThenTheTable) {
    // A raw peer is used because it sees the frames one by one in the order they arrive, which a
    // real client would hide.
    RawNetPeer raw;
    ASSERT_TRUE(raw.Connect("127.0.0.5", kHost, port));
    // The peer's name is the player's name with the address behind it; the table further down
    // shows only "mallory".
    ASSERT_TRUE(raw.Handshake("mallory.127.0.0.5"));
    uint16_t kind;
    std::string payload;
    ASSERT_TRUE(raw.ReadFrame(&kind, &payload));
    EXPECT_EQ(kind, NET_MSG_VERSION);
    EXPECT_EQ(payload, Le16(293) + Le16(293) + Le16(293));
    ASSERT_TRUE(raw.ReadFrame(&kind, &payload));
    EXPECT_EQ(kind, NET_MSG_SLOT);
    EXPECT_EQ(payload, std::string(1, '\1'));
    // Version and slot came without a flush, but the table is a broadcast and waits in the host's
    // batch.
    host.session.FlushBroadcast();
    ASSERT_TRUE(raw.ReadFrame(&kind, &payload));
    ASSERT_EQ(kind, NET_MSG_PLAYER_TABLE);
    NetPlayerTable t;
    ASSERT_TRUE(
        DecodeNetPlayerTable(reinterpret_cast<const uint8_t*>(payload.data()), int32_t(payload.size()), &t));
    EXPECT_STREQ(t.rows[1].name, "mallory");
    EXPECT_EQ(t.rows[1].state, NET_ROW_REMOTE);
    const uint8_t address[4] = {127, 0, 0, 5};
    EXPECT_EQ(memcmp(t.rows[1].address, address, 4), 0);
}

TEST_F(NetJoinTest, ADenyEntryOfAnyAddressRefusesADirectJoinButNotALobbyOne) {
    // Numbers above 255 can equal no address byte and stand for any value, so this entry matches
    // every address; 300 shows that 256 is not the only one that works.
    tag_KLDIPFILTER any{{256, 256, 300, 256}};
    GetGameProfile()->DenyIpList = &any;
    GetGameProfile()->DenyIpCount = 1;
    EXPECT_EQ(JoinClient(0, "bob"), 0);
    EXPECT_EQ(GetNetModeSubState(&clients[0]->mode), NET_FAILURE_FULL);
    EXPECT_TRUE(WaitFor([&] { return host.ReadyPeers() == 0; }));

    CNetLobbyLink lobby{};
    // With a lobby client set the host no longer applies the deny entry, which is still in the
    // profile, and the next join gets its slot.
    host.mode.lobbyClient = &lobby;
    EXPECT_EQ(JoinClient(1, "carol"), 1);
}

TEST_F(NetJoinTest, TheAllowListAdmitsOnlyItsAddresses) {
    tag_KLDIPFILTER only{{127, 0, 0, 3}};
    CGameProfile* p = GetGameProfile();
    p->UseAllowList = 1;
    p->AllowIpList = &only;
    p->AllowIpCount = 1;
    EXPECT_EQ(JoinClient(0, "bob"), 0);   // 127.0.0.2
    // Carol gets slot 1, not 2: the refused bob did not use one up.
    EXPECT_EQ(JoinClient(1, "carol"), 1); // 127.0.0.3
    // Switched off, the list admits everybody.
    p->UseAllowList = 0;
    EXPECT_EQ(JoinClient(2, "dave"), 2);
}

TEST_F(NetJoinTest, AHostThatIsNotWaitingRefuses) {
    SetNetModeState(&host.mode, NET_STATE_SELECT, 0);
    EXPECT_EQ(JoinClient(0, "bob"), 0);
    EXPECT_EQ(GetNetModeState(&clients[0]->mode), NET_STATE_FAILURE);
    // The reason is the same as for a full table, so a joiner cannot tell the two cases apart.
    EXPECT_EQ(GetNetModeSubState(&clients[0]->mode), NET_FAILURE_FULL);
}

TEST_F(NetJoinTest, AnotherVersionShowsTheFailureAndKeepsTheConnection) {
    // Frees the port for a plain session that plays a host with a different version.
    host.Stop();
    TestNetSession other;
    ASSERT_TRUE(other.Start(kHost));
    // Answers the joiner's first message with three version numbers of 16 bits each. Only the
    // middle one differs, 292 against 293, and that has to be enough for the failure.
    other.answer = [&](const NetReceived& r) {
        if (r.kind == NET_MSG_JOINED)
            other.session.Send(r.sender.c_str(), (Le16(293) + Le16(292) + Le16(293)).data(), 6, 3);
        return 1;
    };
    ASSERT_TRUE(other.session.StartHosting("old", port));
    ASSERT_TRUE(clients[0]->Join("127.0.0.2", kHost, port, "bob"));
    EXPECT_TRUE(WaitFor([&] { return GetNetModeState(&clients[0]->mode) == NET_STATE_FAILURE; }));
    EXPECT_EQ(GetNetModeSubState(&clients[0]->mode), NET_FAILURE_VERSION);
    // A version failure leaves the connection open, whereas a refused joiner is dropped. Only
    // watching for a while can show that nothing happens.
    EXPECT_TRUE(HoldsFor([&] { return clients[0]->ReadyPeers() == 1; }, 100)) << "the connection was dropped";
    clients[0]->Stop();
    other.session.Shutdown();
}

TEST_F(NetJoinTest, TheHostRelaysEveryChatLineUnderItsSendersName) {
    JoinClient(0, "bob");
    JoinClient(1, "carol");
    CTextEntryLine line;
    ASSERT_EQ(line.Init(TEXT_ENTRY_CAPACITY), 1);
    for (char c : std::string("hello"))
        line.InsertChar(uint8_t(c));
    // Sending empties the line, which is why the second call answers 0 and the same object can be
    // filled again further down.
    EXPECT_EQ(SendChatLine(&clients[0]->mode, &line), 1u);
    EXPECT_STREQ(line.text, "") << "the line is taken";
    EXPECT_EQ(SendChatLine(&clients[0]->mode, &line), 0u) << "an empty line is not sent";
    // Each list must hold exactly this one entry, so the sender must not see its line twice, once
    // from itself and once from the relay.
    const std::vector<std::string> said{"bob: hello"};
    EXPECT_TRUE(Until([&] {
        return host.ChatTexts() == said && clients[0]->ChatTexts() == said && clients[1]->ChatTexts() == said;
    }));
    for (char c : std::string("hi all"))
        line.InsertChar(uint8_t(c));
    SendChatLine(&host.mode, &line);
    // The newest line comes first.
    const std::vector<std::string> both{"alice: hi all", "bob: hello"};
    EXPECT_TRUE(Until([&] { return host.ChatTexts() == both && clients[1]->ChatTexts() == both; }));
    line.Destroy();
}

TEST_F(NetJoinTest, TheHostsSceneStatesMoveEveryClient) {
    JoinClient(0, "bob");
    JoinClient(1, "carol");
    // Selector 1 carries a sub-state and selector 0 a state. The order counts: the first
    // sub-state, 3, must be replaced, and the 2 sent after the state change must be the one that
    // stands.
    SendSceneState(&host.mode, 1, 3);
    SendSceneState(&host.mode, 0, NET_STATE_SELECT);
    SendSceneState(&host.mode, 1, 2);
    EXPECT_TRUE(Until([&] {
        return GetNetModeState(&clients[0]->mode) == NET_STATE_SELECT &&
               GetNetModeSubState(&clients[0]->mode) == 2 &&
               GetNetModeState(&clients[1]->mode) == NET_STATE_SELECT &&
               GetNetModeSubState(&clients[1]->mode) == 2;
    }));
    // A client's scene state reaches the host and changes nothing there.
    SendSceneState(&clients[0]->mode, 0, NET_STATE_FAILURE);
    clients[0]->session.FlushBroadcast();
    // The state is watched for 50 ms, since a message without effect gives nothing to wait for.
    EXPECT_TRUE(HoldsFor([&] { return GetNetModeState(&host.mode) == NET_STATE_WAITING_ROOM; }, 50));
}

// Two games on the host's machine: their datagrams come from one address, told apart by the
// port each takes them on (the battle port is the host's, so each joiner takes its own), and
// each pad reaches its own slot.
TEST_F(NetJoinTest, TwoJoinersOnTheHostsMachineHaveEachPadTakenForItsOwnSlot) {
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(clients[n]->Join(kHost, kHost, port, n ? "carol" : "bob"));
        // The second joiner starts only when the first has its slot, so bob is surely 1 and carol
        // 2.
        ASSERT_TRUE(Until([&] { return clients[n]->OwnSlot() == n + 1; })) << "joiner " << n;
    }
    SetStates(NET_STATE_BATTLE);
    const uint16_t buttons[2] = {0x0030, 0x0300};
    // Gives the buttons the host holds for a slot, or 0xFFFF while nothing has come. A word counts
    // both while it waits as arrived and after it has been stepped into the row, when inputFresh
    // is set. The lock is needed because input is taken in on another thread.
    auto heldOnHost = [&](int slot) {
        NetLockHeld held(host.mode.inputLock);
        return host.mode.padWords[slot].arrived || host.mode.inputFresh[slot] ? host.mode.padWords[slot].held
                                                                              : uint16_t(0xFFFF);
    };
    for (int n = 0; n < 2; ++n) {
        {
            NetLockHeld held(clients[n]->mode.inputLock);
            // A client's own input is in the row of its slot, here n + 1.
            clients[n]->mode.inputRows[n + 1].held = buttons[n];
        }
        // Datagrams may be lost: each pad goes until the host has it.
        EXPECT_TRUE(WaitFor([&] {
            SendOwnInput(&clients[n]->mode);
            return heldOnHost(n + 1) == buttons[n];
        })) << "slot "
            << n + 1 << " holds " << heldOnHost(n + 1);
    }
}

TEST_F(NetJoinTest, PadInputTravelsAsADatagramAndWaitsUntilTheHostUsedTheLast) {
    ASSERT_EQ(JoinClient(0, "bob"), 1);
    SetStates(NET_STATE_BATTLE);
    // Writes the client's own row under the lock and sends it once; the sender's answer is passed
    // on.
    auto press = [&](uint16_t buttons, float direction) {
        {
            NetLockHeld held(clients[0]->mode.inputLock);
            clients[0]->mode.inputRows[1].held = buttons;
            clients[0]->mode.inputRows[1].direction = direction;
        }
        return SendOwnInput(&clients[0]->mode);
    };
    auto heldOnHost = [&] {
        NetLockHeld held(host.mode.inputLock);
        return host.mode.padWords[1].arrived || host.mode.inputFresh[1] ? host.mode.padWords[1].held
                                                                        : uint16_t(0xFFFF);
    };
    // Two new buttons and a direction finer than what is transmitted: 90.05 reaches the host as
    // 90.0.
    EXPECT_EQ(press(0x0030, 90.05f), 1u);
    ASSERT_TRUE(WaitFor([&] { return heldOnHost() == 0x0030; }));
    // The host's next pass steps the word into the row: its edges, its direction.
    NetTakeInputRows(&host.mode, 0);
    {
        NetLockHeld held(host.mode.inputLock);
        EXPECT_FLOAT_EQ(host.mode.inputRows[1].direction, 90.0f);
        // No button was held before, so both held bits also count as newly pressed.
        EXPECT_EQ(host.mode.inputRows[1].pressed, 0x0030);
        // Set means that the host has yet to use this row; until it is cleared, a newer word is
        // not taken.
        EXPECT_EQ(host.mode.inputFresh[1], 1u);
    }
    press(0x0040, 0);
    EXPECT_TRUE(HoldsFor([&] { return heldOnHost() == 0x0030; }, 50)) << "the host had not used the last one";
    {
        NetLockHeld held(host.mode.inputLock);
        // Plays the part of the host's game using the input, which makes room for the next word.
        host.mode.inputFresh[1] = 0;
    }
    // The earlier 0x0040 was dropped, not kept for later, so the client has to send it again.
    press(0x0040, 0);
    EXPECT_TRUE(WaitFor([&] { return heldOnHost() == 0x0040; }));
}

TEST_F(NetJoinTest, ALeavingClientIsCountedOffEverywhereAndTheHostsLeavingEndsTheSession) {
    JoinClient(0, "bob");
    JoinClient(1, "carol");
    ASSERT_TRUE(Until([&] { return clients[0]->Table().playerCount == 3; }));
    clients[1]->session.DisconnectAllPeers(); // says it leaves first
    // Row 2 is emptied in place on both machines and bob keeps row 1; the rows do not move up.
    EXPECT_TRUE(Until([&] {
        return host.Table().rows[2].state == NET_ROW_EMPTY &&
               clients[0]->Table().rows[2].state == NET_ROW_EMPTY;
    }));
    EXPECT_EQ(host.Table().playerCount, 2);
    EXPECT_EQ(GetNetModeState(&host.mode), NET_STATE_WAITING_ROOM);
    // When the host goes there is nobody to go on with, so the client ends in the failure state
    // with a reason of its own, not the one for a full table.
    host.session.DisconnectAllPeers();
    EXPECT_TRUE(WaitFor([&] { return GetNetModeState(&clients[0]->mode) == NET_STATE_FAILURE; }));
    EXPECT_EQ(GetNetModeSubState(&clients[0]->mode), NET_FAILURE_LEFT);
}

TEST_F(NetJoinTest, AClientPretendingToBeTheHostChangesNothingAndTheOthersGoOn) {
    JoinClient(0, "bob");
    RawNetPeer raw;
    ASSERT_TRUE(raw.Connect("127.0.0.7", kHost, port));
    ASSERT_TRUE(raw.Handshake("mallory.127.0.0.7"));
    ASSERT_TRUE(Until([&] { return clients[0]->Table().playerCount == 3; }));
    // The host left, the scene moves to the failure screen, a chat line in bob's slot.
    ASSERT_TRUE(raw.SendBytes(NetFrameBytes(NET_MSG_LEAVING, std::string(1, '\0')) +
                              NetFrameBytes(NET_MSG_SCENE_STATE, std::string("\0\x0A", 2)) +
                              NetFrameBytes(NET_MSG_LEAVING, std::string(1, '\1'))));
    // The line claims bob's slot and bob's name; both must be ignored in favour of the connection
    // it came in on.
    NetChatLine fake{};
    fake.slot = 1;
    strcpy(fake.text, "i am bob");
    strcpy(fake.name, "bob");
    uint8_t bytes[94];
    EncodeNetChatLine(fake, bytes);
    ASSERT_TRUE(raw.SendBytes(NetFrameBytes(NET_MSG_CHAT, std::string(reinterpret_cast<char*>(bytes), 94))));
    const std::vector<std::string> said{"mallory: i am bob"};
    // The chat line was sent last on the same ordered stream, so once it shows, the forged
    // messages before it have been handled and the checks below are not too early.
    EXPECT_TRUE(Until([&] { return clients[0]->ChatTexts() == said; }));
    EXPECT_EQ(GetNetModeState(&host.mode), NET_STATE_WAITING_ROOM);
    EXPECT_EQ(GetNetModeState(&clients[0]->mode), NET_STATE_WAITING_ROOM);
    EXPECT_EQ(host.Table().rows[1].state, NET_ROW_REMOTE);
    // Bob's row is untouched on both machines, although one of the messages said that slot 1 was
    // leaving.
    EXPECT_EQ(clients[0]->Table().rows[1].state, NET_ROW_OWN);
    // The pretender stays connected as well: its frames were well formed, so they are ignored and
    // do not end the connection.
    EXPECT_EQ(host.ReadyPeers(), 2);
}
} // namespace
