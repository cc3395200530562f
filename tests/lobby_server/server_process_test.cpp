// The real server process with the game's own lobby client: accounts, the lists, rooms with
// their password and member limit, chat, results and ratings that last, and hostile
// connections that end alone.
#include "lobby_game_player.h"
#include "lobby_server_process.h"

#include "lobby/lobby_client.h"
#include "net/net_lock.h"
#include "platform/sys/sys.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/wait.h>

namespace {
using Player = LobbyGamePlayer;

// Runs the built server as a process and talks to it over loopback, through the game's own client
// where the resulting state matters and through a bare client where raw bytes do. Small builders
// lay out the records to send, and the fixture starts one server on one database for each of its
// tests. Replies arrive in their own time, so a test sends, waits until a condition holds and then
// looks at what the client has. The long test is one story: its later steps need the room, ids and
// places left by the earlier ones.
std::vector<uint8_t> RoomCreation(const char* name, uint16_t limit, const char* password) {
    std::vector<uint8_t> p(758, 0);
    memcpy(p.data(), name, strlen(name));
    p[25] = uint8_t(limit);
    memcpy(p.data() + 27, "come in", 7);
    memcpy(p.data() + 283, password, strlen(password));
    p[293] = 13; // anyone
    p[294] = 1;
    p[295] = 1;
    p[296] = 3;
    return p;
}

// The room id has the first four bytes and the password the nine after them. Keep the password to
// eight characters so that a zero remains behind it: "sesame" leaves bytes 10 to 12 zero.
std::vector<uint8_t> RoomPasswordRecord(uint32_t room, const char* password) {
    std::vector<uint8_t> p = TestU32(room);
    p.resize(13, 0);
    memcpy(p.data() + 4, password, strlen(password));
    return p;
}

// The claimed name has 25 bytes and the text the 256 after them. Neither length is checked here,
// so a longer argument would run into the next field or past the end.
std::vector<uint8_t> ChatRecord(const char* claimedName, const char* text) {
    std::vector<uint8_t> p(281, 0);
    memcpy(p.data(), claimedName, strlen(claimedName));
    memcpy(p.data() + 25, text, strlen(text));
    return p;
}

// Members are destroyed in reverse order, so the server object goes before the folder that holds
// its database. Keep dir declared first.
class LobbyServerProcessTest : public ::testing::Test {
  protected:
    TempFolder dir;
    LobbyServerProcess server;
    std::string Database() const { return dir.File("lobby.db"); }
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        ASSERT_TRUE(server.Start(Database()));
    }
};
} // namespace

TEST_F(LobbyServerProcessTest, PlayersMeetInARoomAndTheirResultsLast) {
    // Held by pointer so that alice can be destroyed before the server stops, while bob stays
    // connected to see it go.
    auto alice = std::make_unique<Player>(server.port);
    Player bob(server.port);
    ASSERT_TRUE(alice->Connect());
    ASSERT_TRUE(bob.Connect());
    // First logins create the accounts.
    ASSERT_TRUE(alice->LogIn("alice", "pw1"));
    ASSERT_TRUE(bob.LogIn("bob", "pw2"));
    const uint32_t aliceId = alice->Id(), bobId = bob.Id();
    EXPECT_NE(aliceId, bobId);
    // Both see both, names as they logged in.
    for (Player* p : {alice.get(), &bob}) {
        EXPECT_TRUE(WaitForLobby(p->client,
                                 [&] { return p->client.FindUser(aliceId) && p->client.FindUser(bobId); }));
        NetLockHeld held(p->client.lock);
        EXPECT_STREQ(p->client.FindUser(aliceId)->detail.summary.name, "alice");
    }

    {
        // Two refusals on each connection (a third would close it); the first connection then
        // logs in.
        struct Row {
            const char* why;
            const char *name, *password;
        } refused[] = {
            {"a wrong password", "alice", "wrong"},
            {"a name that is logged in already", "alice", "pw1"},
            {"an empty password", "carol", ""},
            {"a name too long for the lists", "carolcarolcarolcarolcarol", "pw3"},
        };
        Player carol(server.port), other(server.port);
        ASSERT_TRUE(carol.Connect());
        ASSERT_TRUE(other.Connect());
        // Rows 0 and 1 go to carol, rows 2 and 3 to other, which keeps each connection at two
        // refusals. The last name has 25 letters and would fit the login record's 33 bytes, so it
        // is the lists that rule it out.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_FALSE((i < 2 ? carol : other).LogIn(refused[i].name, refused[i].password))
                << refused[i].why;
        EXPECT_TRUE(carol.LogIn("carol", "pw3"));
    }

    // Alice opens a room for two behind a password; bob sees it, its password never.
    ASSERT_EQ(alice->client.SendFrame(1002, RoomCreation("arena", 2, "sesame").data(), 758), 1);
    uint32_t roomId = 0;
    ASSERT_TRUE(WaitForLobby(alice->client, [&] {
        roomId = alice->client.context.ownRoom->data.id;
        return roomId != 0 && alice->client.FindRoom(roomId) &&
               alice->client.context.ownRoom->data.members.entries[0].id == aliceId;
    }));
    ASSERT_TRUE(WaitForLobby(bob.client, [&] { return bob.client.FindRoom(roomId) != nullptr; }));
    ASSERT_EQ(bob.client.SendFrame(1009, &roomId, 4), 1);
    // The comment comes with the details asked for by kind 1009, so its arrival shows that the
    // reply is in. FindRoom is dereferenced unchecked because the wait before this one found the
    // room.
    ASSERT_TRUE(WaitForLobby(
        bob.client, [&] { return strcmp(bob.client.FindRoom(roomId)->data.comment, "come in") == 0; }));
    {
        NetLockHeld held(bob.client.lock);
        const tag_KLDROOMDATA& d = bob.client.FindRoom(roomId)->data;
        EXPECT_EQ(+d.hasPassword, 1u);
        // Compares the whole array, including bytes after a first zero, which a string comparison
        // would miss.
        EXPECT_EQ(std::string(d.password, sizeof d.password), std::string(sizeof d.password, '\0'));
        EXPECT_STREQ(d.members.entries[0].name, "alice");
    }

    // Without the password, and with a wrong one, bob is refused.
    bob.ClearMessage();
    ASSERT_EQ(bob.client.SendJoinRequest(roomId), 1);
    EXPECT_TRUE(bob.Shows(LOBBY_MSG_DETAILS_ERROR));
    // Both refusals show the same message, so the old one is cleared first; otherwise it would
    // satisfy the next check at once.
    bob.ClearMessage();
    ASSERT_EQ(bob.client.SendFrame(1006, RoomPasswordRecord(roomId, "sesamf").data(), 13), 1);
    EXPECT_TRUE(bob.Shows(LOBBY_MSG_DETAILS_ERROR));

    // Dave gives the password and takes the second place; alice's room lists him.
    BareLobbyClient dave;
    ASSERT_TRUE(dave.Connect(server.port));
    ASSERT_TRUE(dave.LogIn("dave", "pw4", 15001));
    ServerFrame f;
    ASSERT_TRUE(dave.Send(1006, RoomPasswordRecord(roomId, "sesame")));
    ASSERT_TRUE(dave.ReadUntil(1006, &f));
    EXPECT_EQ(f.code, 1);
    std::vector<uint8_t> join = TestU32(roomId);
    join.resize(41, 0);
    ASSERT_TRUE(dave.Send(1005, join));
    ASSERT_TRUE(dave.ReadUntil(1005, &f));
    ASSERT_EQ(f.code, 1);
    // An accepted join is answered with the 770-byte room record, then the host's address in four
    // bytes and its port in two, low byte first.
    ASSERT_EQ(f.payload.size(), 776u);
    EXPECT_EQ(std::vector<uint8_t>(f.payload.begin() + 295, f.payload.begin() + 304),
              std::vector<uint8_t>(9, 0));
    EXPECT_EQ(std::vector<uint8_t>(f.payload.begin() + 770, f.payload.begin() + 774),
              (std::vector<uint8_t>{127, 0, 0, 1}));
    EXPECT_EQ(f.payload[774] | f.payload[775] << 8, alice->gamePort);
    uint32_t daveId = 0;
    ASSERT_TRUE(WaitForLobby(alice->client, [&] {
        const tag_KLDROOMMEMBERS& m = alice->client.context.ownRoom->data.members;
        // The joiner is at entry 2 although the count is also 2: the count tells how many are in
        // the room, not the last index in use. The id is kept for the kick further on.
        daveId = m.entries[2].id;
        return m.count == 2 && strcmp(m.entries[2].name, "dave") == 0;
    }));

    // With the password passed, bob still finds the room full.
    static std::atomic<uint32_t> informationOpened{0};
    // The lambda captures nothing and can reach informationOpened because that is static. Being
    // atomic, it may be set from a thread other than the test's.
    bob.client.context.hooks.openRoomInformation = [](CLobbyClient*, uint32_t id) { informationOpened = id; };
    bob.ClearMessage();
    ASSERT_EQ(bob.client.SendFrame(1006, RoomPasswordRecord(roomId, "sesame").data(), 13), 1);
    ASSERT_TRUE(WaitForLobby(bob.client, [&] { return informationOpened == roomId; }));
    ASSERT_EQ(bob.client.SendJoinRequest(roomId), 1);
    EXPECT_TRUE(bob.Shows(LOBBY_MSG_DETAILS_ERROR));

    // Alice kicks dave, who is told too; then bob gets in and is sent to alice's game port.
    ASSERT_EQ(alice->client.SendFrame(1014, &daveId, 4), 1);
    ASSERT_TRUE(dave.ReadUntil(1014, &f));
    ASSERT_EQ(f.payload.size(), 335u);
    EXPECT_EQ(f.payload[0], 1);
    bob.ClearMessage();
    // The password is not sent again: the one accepted earlier still counts, and what has changed
    // is that a place is free.
    ASSERT_EQ(bob.client.SendJoinRequest(roomId), 1);
    EXPECT_TRUE(WaitForLobby(bob.client, [&] {
        return bob.client.context.peerPort == alice->gamePort && bob.client.context.peerAddress == kLoopback;
    }));

    // Chat goes to everyone under the sender's own name.
    ASSERT_EQ(alice->client.SendFrame(1020, ChatRecord("mallory", "hello all").data(), 281), 1);
    for (Player* p : {alice.get(), &bob}) {
        ASSERT_TRUE(WaitForLobby(p->client, [&] { return p->client.lobbyChat.count == 1; }));
        NetLockHeld held(p->client.lock);
        EXPECT_STREQ(p->client.lobbyChat.lines[0].name, "alice");
        EXPECT_STREQ(p->client.lobbyChat.lines[0].text, "hello all");
    }

    // A result counts only for a battle the room started: the loss reported before it does not.
    uint32_t loss = 1, win = 0, start = 1, over = 0;
    ASSERT_EQ(alice->client.SendFrame(1016, &loss, 4), 1);
    ASSERT_EQ(alice->client.SendFrame(1008, &start, 4), 1);
    // Once bob sees the battle, the server has handled the start, and with it the loss sent
    // earlier on the same connection. The win that follows is therefore the first result inside a
    // battle.
    ASSERT_TRUE(WaitForLobby(bob.client, [&] { return bob.client.FindRoom(roomId)->data.battle == 1; }));
    ASSERT_EQ(alice->client.SendFrame(1016, &win, 4), 1);
    EXPECT_TRUE(
        WaitForLobby(bob.client, [&] { return bob.client.FindUser(aliceId)->detail.summary.rating == 100; }));
    ASSERT_EQ(alice->client.SendFrame(1008, &over, 4), 1);
    ASSERT_EQ(bob.client.SendFrame(1015, &aliceId, 4), 1);
    // Counter 0 at 1 and counter 1 at 0 show that the win was counted and the early loss was
    // dropped. The single win accounts for the rating of 100.
    EXPECT_TRUE(WaitForLobby(bob.client, [&] {
        const tag_KLDUSERDETAIL& d = bob.client.FindUser(aliceId)->detail;
        return d.counters[0] == 1 && d.counters[1] == 0 && d.summary.rating == 100;
    }));

    // A frame that breaks its layout ends dave's connection alone; the others learn he left.
    ASSERT_TRUE(dave.Send(1009, {1, 2, 3}));
    EXPECT_TRUE(dave.Closed());
    EXPECT_TRUE(WaitForLobby(bob.client, [&] { return bob.client.FindUser(daveId) == nullptr; }));

    // The host closes the room.
    ASSERT_EQ(alice->client.SendEmptyFrame(1003), 1);
    EXPECT_TRUE(WaitForLobby(bob.client, [&] { return bob.client.FindRoom(roomId) == nullptr; }));

    // The server stops cleanly; the counts are there when it starts again.
    alice.reset();
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_TRUE(bob.Shows(LOBBY_MSG_SERVER_ERROR));
    ASSERT_TRUE(server.Start(Database()));
    Player again(server.port);
    ASSERT_TRUE(again.Connect());
    // A first login with an unknown name would create the account, so refusing the wrong password
    // proves that the old account was read back from the database.
    EXPECT_FALSE(again.LogIn("alice", "pw2"));
    ASSERT_TRUE(again.LogIn("alice", "pw1"));
    NetLockHeld held(again.client.lock);
    // The unary plus makes a plain value of the field, so the macro does not bind a reference to
    // the member itself.
    EXPECT_EQ(+again.client.context.ownUser->detail.counters[0], 1u);
    EXPECT_EQ(+again.client.context.ownUser->detail.summary.rating, 100);
}

TEST_F(LobbyServerProcessTest, HostileStreamsEndOnlyTheirOwnConnection) {
    Player alice(server.port);
    ASSERT_TRUE(alice.Connect());
    ASSERT_TRUE(alice.LogIn("alice", "pw1"));
    // Starts as a well-formed chat frame in which just the length is rewritten, so the length is
    // the one reason to end the connection.
    std::vector<uint8_t> huge = TestClientFrame(1020, std::vector<uint8_t>(281, 'x'), 0);
    // The length is bytes 4 to 7 of the header, and the start marker comes before the header,
    // hence index 5 + i. Each byte, lowest first, is masked with the table entry for its header
    // position and the header key, so that the server unmasks exactly this number.
    uint32_t claimed = 0x7FFFFFF0u;
    for (int i = 0; i < 4; ++i)
        huge[size_t(5 + i)] = uint8_t(claimed >> (8 * i)) ^ kLobbyPositionTable[4 + i] ^ kLobbyHeaderKey;
    struct Row {
        const char* why;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"bytes without a start marker", {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A}},
        {"a length past the cap", huge},
    };
    for (const Row& r : rows) {
        BareLobbyClient hostile;
        ASSERT_TRUE(hostile.Connect(server.port)) << r.why;
        ASSERT_EQ(SocketSendAll(hostile.socket, r.bytes.data(), r.bytes.size(), 5000), int(r.bytes.size()))
            << r.why;
        EXPECT_TRUE(hostile.Closed()) << r.why;
    }
    // The lobby goes on for the others.
    ASSERT_EQ(alice.client.SendFrame(1020, ChatRecord("", "still here").data(), 281), 1);
    EXPECT_TRUE(WaitForLobby(alice.client, [&] { return alice.client.lobbyChat.count == 1; }));
    EXPECT_EQ(server.Stop(), 0);
}

TEST(LobbyServerProcess, ConnectionsPastTheCapAreRefusedAndClosedAtOnce) {
    TempFolder dir;
    LobbyServerProcess server;
    ASSERT_TRUE(server.Start(dir.File("lobby.db"), {"--max-connections", "2"}));
    BareLobbyClient first, second, third;
    ASSERT_TRUE(first.Connect(server.port));
    ASSERT_TRUE(second.Connect(server.port));
    // The third hears the hello's refusal, which the game shows as the server's refusal.
    third.socket = SocketOpenTcp();
    ASSERT_TRUE(SocketConnect(third.socket, kLoopback, server.port, 5000));
    ServerFrame refusal;
    ASSERT_EQ(third.Next(&refusal), 1);
    EXPECT_EQ(refusal.kind, 100);
    EXPECT_EQ(refusal.code, 2);
    EXPECT_TRUE(refusal.payload.empty());
    // Next gives 1 for a frame and 0 once the connection has ended, so this shows that nothing
    // follows the refusal.
    EXPECT_EQ(third.Next(&refusal), 0);
    // A place that comes free is taken again.
    SocketClose(first.socket);
    first.socket = kNoSocket;
    BareLobbyClient fourth;
    bool connected = false;
    // The server learns of the closed socket in its own time, so a refused try is repeated, up to
    // 50 times with 20 ms after each: about a second of sleeping at most.
    for (int i = 0; i < 50 && !connected; ++i) {
        connected = fourth.Connect(server.port);
        if (!connected) {
            SocketClose(fourth.socket);
            SysSleep(20);
        }
    }
    EXPECT_TRUE(connected);
    EXPECT_EQ(server.Stop(), 0);
}

TEST(LobbyServerProcess, BadOptionsAndDatabasesEndWithAMessage) {
    TempFolder dir;
    FILE* f = fopen(dir.File("broken.db").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("this is not a database, only some text that is long enough to fill a header", f);
    fclose(f);
    // Status 0 is for help, 2 for options that cannot be used and 1 for a database that cannot be
    // opened. The database rows ask for port 0, which lets the system pick a free port, so a port
    // in use cannot be what fails.
    struct Row {
        std::string command;
        int status;
    } rows[] = {
        {"--help", 0},
        {"--port 15100", 2},
        {"--db x --port 70000", 2},
        {"--db x --bind nowhere", 2},
        {"--db x --max-connections 0", 2},
        {"--db x --frobnicate", 2},
        {"--db " + dir.File("broken.db") + " --port 0", 1},
        {"--db " + dir.File("missing/lobby.db") + " --port 0", 1},
    };
    for (const Row& r : rows) {
        std::string line = std::string(QZV_LOBBY_SERVER_PATH) + " " + r.command + " >/dev/null 2>&1";
        // The result is a wait status, not the exit code, so a normal exit has to be confirmed
        // before WEXITSTATUS means anything. A shell that cannot find the program gives 127, which
        // matches no row.
        int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << r.command;
        EXPECT_EQ(WEXITSTATUS(status), r.status) << r.command;
    }
}
