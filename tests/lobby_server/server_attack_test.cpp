// The real server against hostile and idle connections on loopback: a flood of wrong
// passwords on one connection, an address that keeps failing, connections that fill the cap
// and never log in, and connections that drip a frame a byte at a time. None of them stalls
// the server or keeps an honest player out.
#include "lobby_game_player.h"
#include "lobby_server_process.h"

#include "lobby/lobby_client.h"
#include "net/net_lock.h"
#include "platform/sys/sys.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> LoginRecord(const char* name, const char* password) {
    tag_KLDLOGINRECORD login{};
    strncpy(login.name, name, sizeof login.name - 1);
    strncpy(login.password, password, sizeof login.password - 1);
    login.port = 15001;
    login.address = kLoopback;
    return TestBytes(login);
}

// Alice's name with a wrong password, count times, sent at once.
bool SendWrongLogins(BareLobbyClient& c, int count) {
    std::vector<uint8_t> all;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> frame = TestClientFrame(1001, LoginRecord("alice", "wrong"), c.key);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return SocketSendAll(c.socket, all.data(), all.size(), 5000) == int(all.size());
}

std::vector<uint8_t> ChatRecord(const char* text) {
    std::vector<uint8_t> p(281, 0);
    memcpy(p.data() + 25, text, strlen(text));
    return p;
}

// What a hostile connection got until the server closed it (or went quiet).
struct Outcome {
    int loginRefusals = 0;
    bool helloRefused = false; // the server's refusal of the connection, as the game shows it
    bool closed = false;
    std::vector<Clock::time_point> refusedAt;
};

Outcome ReadToTheEnd(BareLobbyClient& c) {
    Outcome o;
    ServerFrame f;
    for (int i = 0; i < 200; ++i) {
        int r = c.Next(&f, 10000);
        if (r == 0) {
            o.closed = true;
            break;
        }
        if (r < 0) break;
        if (f.kind == 1001 && f.code == 2) {
            ++o.loginRefusals;
            o.refusedAt.push_back(Clock::now());
        }
        if (f.kind == 100 && f.code == 2 && f.payload.empty()) o.helloRefused = true;
    }
    return o;
}

class LobbyServerAttackTest : public ::testing::Test {
  protected:
    TempFolder dir;
    LobbyServerProcess server;
    void Start(const std::vector<std::string>& options = {}) {
        ASSERT_FALSE(dir.Path().empty());
        ASSERT_TRUE(server.Start(dir.File("lobby.db"), options));
    }
};
} // namespace

// Fifty wrong passwords sent at once on one connection: it is answered one login at a time,
// closed after the third refusal with the server's refusal, and meanwhile a logged-in
// player's request is answered at once and a newcomer logs in.
TEST_F(LobbyServerAttackTest, AFloodOfWrongPasswordsOnOneConnectionEndsItAndStallsNobody) {
    Start();
    BareLobbyClient alice;
    ASSERT_TRUE(alice.Connect(server.port));
    ASSERT_TRUE(alice.LogIn("alice", "pw1", 15001));
    ServerFrame f;
    ASSERT_TRUE(alice.ReadUntil(1010, &f));
    ASSERT_GE(f.payload.size(), 4u);
    const std::vector<uint8_t> aliceId(f.payload.begin(), f.payload.begin() + 4);

    BareLobbyClient hostile;
    ASSERT_TRUE(hostile.Connect(server.port));
    ASSERT_TRUE(SendWrongLogins(hostile, 50));

    // Alice's question is answered while the flood's logins are still being checked.
    ASSERT_TRUE(alice.Send(1015, aliceId));
    ASSERT_TRUE(alice.ReadUntil(1015, &f));
    EXPECT_EQ(f.code, 1);
    int refusedBefore = 0;
    while (hostile.Next(&f, 0) == 1)
        refusedBefore += f.kind == 1001 && f.code == 2;
    EXPECT_LT(refusedBefore, 3) << "the flood was answered before alice was";

    BareLobbyClient bob;
    ASSERT_TRUE(bob.Connect(server.port));
    EXPECT_TRUE(bob.LogIn("bob", "pw2", 15003));

    Outcome o = ReadToTheEnd(hostile);
    EXPECT_EQ(refusedBefore + o.loginRefusals, 3);
    EXPECT_TRUE(o.helloRefused);
    EXPECT_TRUE(o.closed);
    EXPECT_EQ(server.Stop(), 0);
}

// An address that keeps failing, connection after connection, waits longer before each
// further login is checked; an honest player from the same address still gets in.
TEST_F(LobbyServerAttackTest, AnAddressThatKeepsFailingBacksOffAndAnHonestPlayerStillGetsIn) {
    Start();
    BareLobbyClient first;
    ASSERT_TRUE(first.Connect(server.port));
    ASSERT_TRUE(first.LogIn("alice", "pw1", 15001));
    std::vector<Clock::time_point> refusals;
    for (int connection = 0; connection < 3; ++connection) {
        BareLobbyClient hostile;
        ASSERT_TRUE(hostile.Connect(server.port));
        ASSERT_TRUE(SendWrongLogins(hostile, 3));
        Outcome o = ReadToTheEnd(hostile);
        ASSERT_EQ(o.loginRefusals, 3) << connection;
        ASSERT_TRUE(o.closed) << connection;
        refusals.insert(refusals.end(), o.refusedAt.begin(), o.refusedAt.end());
    }
    // The first five failures are free; after the sixth, seventh and eighth the next check waits
    // a quarter, a half and a whole second.
    ASSERT_EQ(refusals.size(), 9u);
    const double waited[] = {0.25, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        const double gap =
            std::chrono::duration<double>(refusals[size_t(6 + i)] - refusals[size_t(5 + i)]).count();
        EXPECT_GE(gap, waited[i] * 0.9) << "after failure " << 6 + i;
    }
    BareLobbyClient honest;
    ASSERT_TRUE(honest.Connect(server.port));
    EXPECT_TRUE(honest.LogIn("bob", "pw2", 15003));
    EXPECT_EQ(server.Stop(), 0);
}

// Connections that never log in fill the cap: a newcomer is told the server refuses it (the
// game shows its message), the idle ones are refused and closed once their time to log in
// is over, and the next player gets in.
TEST_F(LobbyServerAttackTest, IdleConnectionsAtTheCapAreClosedAndNewcomersAreToldThenLetIn) {
    Start({"--max-connections", "4", "--login-seconds", "2"});
    std::vector<std::unique_ptr<BareLobbyClient>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<BareLobbyClient>());
        ASSERT_TRUE(idle.back()->Connect(server.port)) << i;
    }
    {
        LobbyGamePlayer refused(server.port);
        EXPECT_FALSE(refused.Connect());
        EXPECT_TRUE(refused.Shows(LOBBY_MSG_SERVER_ERROR));
    }
    for (auto& c : idle) {
        Outcome o = ReadToTheEnd(*c);
        EXPECT_TRUE(o.helloRefused);
        EXPECT_TRUE(o.closed);
    }
    // The idle ones close their ends too, and the places are free again (the server may still be
    // closing the last one).
    idle.clear();
    bool in = false;
    for (int i = 0; i < 20 && !in; ++i) {
        LobbyGamePlayer next(server.port);
        in = next.Connect() && next.LogIn("carol", "pw3");
    }
    EXPECT_TRUE(in);
    EXPECT_EQ(server.Stop(), 0);
}

// A frame dripped one byte per keep-alive is not a frame heard: before and after its login the
// connection is dropped within the server's times, while a player that answers its keep-alives
// stays and chats.
TEST_F(LobbyServerAttackTest, AFrameDrippedAByteAtATimeDoesNotKeepAConnection) {
    Start({"--silence-seconds", "3", "--login-seconds", "2"});
    LobbyGamePlayer alice(server.port);
    ASSERT_TRUE(alice.Connect());
    ASSERT_TRUE(alice.LogIn("alice", "pw1"));
    for (bool loggedIn : {false, true}) {
        const char* name = loggedIn ? "logged in" : "never logged in";
        BareLobbyClient drip;
        ASSERT_TRUE(drip.Connect(server.port)) << name;
        if (loggedIn) {
            ASSERT_TRUE(drip.LogIn("dripper", "pw9", 15004)) << name;
        }
        const std::vector<uint8_t> frame = TestClientFrame(1020, ChatRecord("never whole"), drip.key);
        size_t sent = 0;
        bool closed = false;
        ServerFrame f;
        // Each keep-alive the server asks for gets one more byte, never a whole answer.
        while (!closed && sent < frame.size()) {
            int r = drip.Next(&f, 10000);
            if (r <= 0) {
                closed = r == 0;
                break;
            }
            if (f.kind == 1024) {
                ASSERT_EQ(SocketSendAll(drip.socket, &frame[sent++], 1, 5000), 1) << name;
            }
        }
        EXPECT_TRUE(closed) << name;
        EXPECT_LT(sent, size_t(10)) << name;
    }
    // Alice, who answers her keep-alives, is still in the lobby and hears her own line.
    ASSERT_EQ(alice.client.SendFrame(1020, ChatRecord("still here").data(), 281), 1);
    EXPECT_TRUE(WaitForLobby(alice.client, [&] { return alice.client.lobbyChat.count == 1; }));
    EXPECT_EQ(server.Stop(), 0);
}
