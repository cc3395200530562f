/*
 * Runs the lobby client against a listener on loopback, with the tests playing the server by hand.
 * A test starts the connection, accepts it, sends raw frames and then waits for the client's state
 * to change, since the client handles what it receives in the background. The checks cover the key
 * switch, lost and broken connections, message timeouts, port mapping and shut-down. The last test
 * needs no client and steps the drift values alone.
 */
#include "lobby/lobby_client.h"

#include "lobby_test_frames.h"
#include "lobby_test_socket.h"
#include "net/net_lock.h"
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"
#include "tests/support/upnp_gateway.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {
// Polls done up to 500 times with 10 ms between, about five seconds, and returns false if it never
// holds. The client's lock is held while done runs but not during the sleep, so the client can go
// on receiving.
bool WaitFor(CLobbyClient& c, const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        {
            NetLockHeld held(c.lock);
            if (done()) return true;
        }
        SysSleep(10);
    }
    return false;
}

void Send(int s, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(SocketSendAll(s, bytes.data(), bytes.size(), 5000), int(bytes.size()));
}

class LobbyClientConnection : public ::testing::Test {
  protected:
    TestListener server;
    CLobbyClient client;
    void SetUp() override {
        ASSERT_NE(server.port, 0);
        client.Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", server.port, 0);
    }
};
} // namespace

TEST_F(LobbyClientConnection, HelloSwitchesTheKeyAndKeepAlivesAreAnswered) {
    ASSERT_EQ(client.StartConnect(), 1);
    int s = server.Accept();
    ASSERT_NE(s, kNoSocket);
    const uint8_t key = 0x21;
    tag_KLDUSERSUMMARY user{};
    user.id = 12;
    strcpy(user.name, "someone");
    // The hello under the initial key and, in the same chunk, frames under the new one.
    std::vector<uint8_t> chunk = TestServerFrame(100, 1, {kLobbyHandshakeMarker, key}, kLobbyInitialKey);
    for (auto f : {TestServerFrame(1010, 0, TestBytes(user), key), TestServerFrame(1024, 0, {1, 2}, key)})
        chunk.insert(chunk.end(), f.begin(), f.end());
    Send(s, chunk);
    // The hello brings the login scene and the 1010 frame the one user. That frame is already
    // under the new key, so the switch has to happen between two frames of one chunk.
    EXPECT_TRUE(WaitFor(
        client, [&] { return client.sceneIndex == LOBBY_SCENE_LOGIN && client.context.users->count == 1; }));

    std::vector<uint8_t> answer = ReadExactly(s, 10);
    ASSERT_EQ(answer.size(), 10u);
    EXPECT_EQ(answer[0], kLobbyStartMarker);
    EXPECT_EQ(answer[9], kLobbyEndMarker);
    // Offsets 1 to 8 are the header, between the start marker and the payload: the kind is at 1
    // and the payload length at 5, both low byte first.
    ScramblePacket(answer.data() + 1, 8, kLobbyHeaderKey);
    EXPECT_EQ(answer[1] | answer[2] << 8, 1024);
    EXPECT_EQ(answer[5] | answer[6] << 8 | answer[7] << 16 | answer[8] << 24, 0);

    // The player's frames carry the new key.
    uint32_t room = 77;
    ASSERT_EQ(client.SendFrame(1009, &room, 4), 1);
    std::vector<uint8_t> ask = ReadExactly(s, 14);
    ASSERT_EQ(ask.size(), 14u);
    ScramblePacket(ask.data() + 9, 4, key);
    EXPECT_EQ(ask[9], 77);

    EXPECT_EQ(client.Disconnect(), 1);
    EXPECT_EQ(client.socket, kNoSocket);
    EXPECT_EQ(client.sessionKey, kLobbyInitialKey);
    EXPECT_EQ(client.SendEmptyFrame(1024), 0);
    EXPECT_EQ(client.context.messageBox.number, LOBBY_MSG_NONE); // a disconnect asked for is no loss
    SocketClose(s);
}

TEST_F(LobbyClientConnection, LostConnectionAndBrokenStreamShowTheServerMessage) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"closed after the hello", TestServerFrame(100, 1, {kLobbyHandshakeMarker, 5}, kLobbyInitialKey)},
        {"a length past the cap", TestServerFrame(1015, 1, std::vector<uint8_t>(4), kLobbyInitialKey)},
    };
    // Make the second row's length field claim more than the cap.
    uint32_t huge = kLobbyMaxPayload + 1;
    // The header is scrambled by XOR, so XORing in the old length 4 and the new one replaces the
    // hidden value without unscrambling it first.
    for (int i = 0; i < 4; ++i)
        rows[1].bytes[size_t(4 + i)] ^= uint8_t((huge ^ 4u) >> (8 * i));
    for (const Row& row : rows) {
        // Each row begins disconnected and with no message; otherwise the first row's error could
        // already satisfy the second row's last wait.
        client.Disconnect();
        client.context.messageBox.number = LOBBY_MSG_NONE;
        ASSERT_EQ(client.StartConnect(), 1) << row.name;
        int s = server.Accept();
        ASSERT_NE(s, kNoSocket) << row.name;
        Send(s, row.bytes);
        // Ten bytes, 8 of header and 2 of payload, mark the hello row. There the test closes the
        // socket to cause the loss; in the other row it stays open, so the client has to act on
        // the length alone.
        if (row.bytes.size() == 10) {
            EXPECT_TRUE(WaitFor(client, [&] { return client.sceneIndex == LOBBY_SCENE_LOGIN; })) << row.name;
            SocketClose(s);
        }
        EXPECT_TRUE(WaitFor(client, [&] {
            return client.context.messageBox.number == LOBBY_MSG_SERVER_ERROR;
        })) << row.name;
        if (row.bytes.size() != 10) SocketClose(s);
    }
}

TEST_F(LobbyClientConnection, ConnectFailuresShowTheirMessages) {
    uint16_t closedPort;
    {
        TestListener gone;
        closedPort = gone.port;
    }
    EXPECT_EQ(client.Connect("127.0.0.1", closedPort), 0);
    EXPECT_EQ(client.context.messageBox.number, LOBBY_MSG_SERVER_ERROR);
    // The .invalid ending is reserved and doesn't resolve, so this attempt fails in the name
    // lookup and shows a different message from the refused port.
    EXPECT_EQ(client.Connect("no-such-host.invalid", closedPort), 0);
    EXPECT_EQ(client.context.messageBox.number, LOBBY_MSG_NETWORK_ERROR);
    EXPECT_EQ(client.Connect(nullptr, closedPort), 0);
}

TEST_F(LobbyClientConnection, WaitingMessagesTimeOut) {
    // With no waiting time allowed, a single Update ends the wait. The last two rows are messages
    // that must stay as they are.
    client.waitTimeoutMs = 0;
    struct Row {
        uint32_t shown, after;
    } rows[] = {{LOBBY_MSG_SERVER, LOBBY_MSG_SERVER_ERROR},
                {LOBBY_MSG_LOGIN, LOBBY_MSG_SERVER_ERROR},
                {3, LOBBY_MSG_DETAILS_ERROR},
                {LOBBY_MSG_ROOM_CONNECT, LOBBY_MSG_ROOM_CONNECT},
                {LOBBY_MSG_SERVER_ERROR, LOBBY_MSG_SERVER_ERROR}};
    for (const Row& row : rows) {
        client.ShowMessage(row.shown);
        client.Update();
        EXPECT_EQ(client.context.messageBox.number, row.after) << row.shown;
    }
}

// With the player's UPnP setting on, connecting first maps the game's and the lobby's ports,
// TCP and UDP, on the gateway the search finds (here the test gateway on loopback), and the
// shut-down removes them. Without a gateway the connection goes on and the search is made once.
TEST_F(LobbyClientConnection, WithUpnpOnConnectingMapsBothPortsAndShutdownRemovesThem) {
    for (bool gateway : {true, false}) {
        const char* name = gateway ? "a gateway" : "no gateway";
        CLobbyClient c;
        c.Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", server.port, 14500);
        UpnpTestGateway g;
        g.answerSearch = gateway;
        ASSERT_TRUE(g.Start()) << name;
        c.context.upnp = 1;
        c.upnpSearchAddress = kLoopback;
        c.upnpSearchPort = g.ssdpPort;
        ASSERT_EQ(c.Connect("127.0.0.1", server.port), 1) << name;
        int s = server.Accept();
        EXPECT_NE(s, kNoSocket) << name;
        std::set<std::string> mapped;
        if (gateway)
            for (uint16_t port : {uint16_t(14500), server.port})
                for (const char* protocol : {"TCP", "UDP"})
                    mapped.insert("IP " + std::to_string(port) + " " + protocol);
        EXPECT_EQ(g.Mapped(), mapped) << name;
        size_t searches = 0;
        for (const std::string& r : g.Requests())
            searches += r.rfind("M-SEARCH", 0) == 0;
        // The count is the same five whether the gateway answers and two ports are mapped or
        // nobody answers, so the search is not repeated for the second port.
        EXPECT_EQ(searches, 5u) << name;
        EXPECT_EQ(c.Shutdown(), 1);
        EXPECT_TRUE(g.Mapped().empty()) << name;
        SocketClose(s);
    }
}

TEST(LobbyClient, ShutdownWithoutConnectionAndTwice) {
    CLobbyClient never;
    EXPECT_EQ(never.Shutdown(), 1);
    CLobbyClient c;
    c.Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", 0, 0);
    EXPECT_EQ(c.Shutdown(), 1);
    EXPECT_EQ(c.Shutdown(), 1);
    EXPECT_EQ(c.context.users, nullptr);
}

TEST(LobbyDrift, StaysInItsBoundsAndTheScrollWraps) {
    CLobbyDrift d;
    static uint32_t next = 0;
    auto random = [] { return next += 7919; };
    for (int i = 0; i < 2000; ++i) {
        float before = d.scroll;
        StepLobbyDrift(&d, 1.0f / 60, random);
        ASSERT_GE(d.x, -20.0f);
        ASSERT_LE(d.x, 20.0f);
        ASSERT_GE(d.y, 0.0f);
        ASSERT_LE(d.y, 150.0f);
        // The scroll moves 200 units a second, about 3.33 a step: from 1020 it goes on to 1023.33,
        // while from 1021 it would reach 1024.33 and so starts again at -20.
        if (before + 200.0f / 60 >= 1024.0f) {
            ASSERT_EQ(d.scroll, -20.0f);
        }
    }
}
