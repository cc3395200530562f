// The server's rules for rooms, driven frame by frame on its in-memory state: who may change,
// kick, close or start a room; what a join is checked against; what the others learn when a
// player leaves or goes.
#include "server_state.h"

#include "lobby_test_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace lobbysrv;

namespace {
// Drives the server's frame handler directly, with no socket or process: the fixture opens a store
// in memory, adds three logged-in sessions and hands over frames in their name. Replies gather in
// each session's out buffer, which Taken decodes into Sent values and empties. A test sends a
// frame, takes what the players were told and looks at the rooms in the server's state. Buffers
// are cleared between steps, because a leftover frame would be counted with the next reply. The
// last test checks the entry conditions with no server at all.
struct Sent {
    uint16_t kind, code;
    std::vector<uint8_t> payload;
};

// Alice is the host in the helpers, and bob and carol are the others. The three are plain pointers
// to sessions that server.sessions owns.
class LobbyServerRooms : public ::testing::Test {
  protected:
    Server server;
    Session *alice = nullptr, *bob = nullptr, *carol = nullptr;

    void SetUp() override {
        std::string error;
        ASSERT_EQ(StoreOpen(&server.store, ":memory:", &error), 1) << error;
        alice = Add("alice", 0x0A00000A, 15001);
        bob = Add("bob", 0x0B00000A, 15002);
        carol = Add("carol", 0x0C00000A, 15003);
    }
    void TearDown() override { ServerClose(&server); }

    // Logs in straight through the store and fills in by hand what the tests need of a session.
    // Keys are 0x30, 0x31 and 0x32 in the order of adding, so a payload masked for the wrong
    // session would decode to other bytes. The returned pointer stays good when the vector grows,
    // since the vector holds unique_ptrs and the sessions themselves do not move.
    Session* Add(const char* name, uint32_t address, uint16_t port) {
        auto s = std::make_unique<Session>();
        EXPECT_EQ(StoreLogin(&server.store, name, "pw", &s->account), LOGIN_CREATED);
        s->loggedIn = true;
        s->key = uint8_t(0x30 + server.sessions.size());
        s->address = address;
        s->gamePort = port;
        strcpy(s->wireName, name);
        strcpy(s->ansiName, name);
        server.sessions.push_back(std::move(s));
        return server.sessions.back().get();
    }
    void Send(Session* s, uint16_t kind, std::vector<uint8_t> payload = {}) {
        ClientFrame f;
        f.kind = kind;
        f.payload = std::move(payload);
        HandleFrame(&server, s, f);
    }
    // The frames queued to the session since the last call, read with the tests' own codec.
    std::vector<Sent> Taken(Session* s) {
        std::vector<Sent> out;
        std::vector<uint8_t>& b = s->out;
        // A frame is eight header bytes, holding kind, code and length, each low byte first, and
        // then the payload. Both parts are unmasked with the position table, whose index starts
        // again for each part and wraps after 256; the header adds the shared key, the payload the
        // session's own. A payload of 37 bytes moves at on by 45.
        for (size_t at = 0; at + 8 <= b.size();) {
            uint8_t h[8];
            for (int i = 0; i < 8; ++i)
                h[i] = b[at + size_t(i)] ^ kLobbyPositionTable[i] ^ kLobbyHeaderKey;
            uint32_t n = uint32_t(h[4] | h[5] << 8 | h[6] << 16 | uint32_t(h[7]) << 24);
            Sent f{uint16_t(h[0] | h[1] << 8), uint16_t(h[2] | h[3] << 8), {}};
            for (uint32_t i = 0; i < n && at + 8 + i < b.size(); ++i)
                f.payload.push_back(b[at + 8 + i] ^ kLobbyPositionTable[i % 256] ^ s->key);
            out.push_back(f);
            at += 8 + n;
        }
        b.clear();
        return out;
    }
    void ClearAll() {
        for (auto& s : server.sessions)
            s->out.clear();
    }
    static std::vector<uint8_t> Creation(uint16_t limit, const char* password, uint8_t condition) {
        std::vector<uint8_t> p(758, 0);
        memcpy(p.data(), "arena", 5);
        p[25] = uint8_t(limit);
        memcpy(p.data() + 283, password, strlen(password));
        p[293] = condition;
        return p;
    }
    static std::vector<uint8_t> Join(uint32_t room) {
        std::vector<uint8_t> p = TestU32(room);
        p.resize(41, 0);
        // The joiner's own summary claims another name and a high rating: never read.
        memcpy(p.data() + 8, "mallory", 7);
        p[33] = 99;
        return p;
    }
    // Call it with no room open, as the id is read from rooms[0]. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value; if no room was made, the id is 0.
    // The announcements are cleared, so the caller starts with empty buffers.
    uint32_t OpenRoom(uint16_t limit = 4, const char* password = "", uint8_t condition = 13) {
        Send(alice, KIND_ROOM_CREATE, Creation(limit, password, condition));
        EXPECT_EQ(server.rooms.size(), 1u);
        uint32_t id = server.rooms.empty() ? 0 : server.rooms[0].data.id;
        ClearAll();
        return id;
    }
};
} // namespace

TEST_F(LobbyServerRooms, CreationTellsEveryoneBeforeTheCreatorGetsItsRecord) {
    Send(alice, KIND_ROOM_CREATE, Creation(4, "pw", 13));
    std::vector<Sent> a = Taken(alice);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].kind, KIND_ROOM_CREATE);
    // The 37 bytes are the short entry that announces the room; the full record of 770 bytes
    // follows for the creator, while bob gets no second frame.
    EXPECT_EQ(a[0].payload.size(), 37u);
    EXPECT_EQ(a[1].kind, KIND_ROOM_CHANGE);
    EXPECT_EQ(a[1].code, CODE_ACCEPTED);
    ASSERT_EQ(a[1].payload.size(), 770u);
    EXPECT_EQ(std::vector<uint8_t>(a[1].payload.begin() + 295, a[1].payload.begin() + 304),
              std::vector<uint8_t>(9, 0));
    EXPECT_EQ(a[1].payload[33], 1); // the password flag
    std::vector<Sent> b = Taken(bob);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].kind, KIND_ROOM_CREATE);
    // A second room from the same host is refused.
    Send(alice, KIND_ROOM_CREATE, Creation(4, "", 13));
    a = Taken(alice);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].code, CODE_REFUSED);
    EXPECT_EQ(server.rooms.size(), 1u);
}

TEST_F(LobbyServerRooms, OnlyTheHostChangesKicksClosesOrStartsItsRoom) {
    uint32_t room = OpenRoom();
    Send(bob, KIND_ROOM_JOIN, Join(room));
    ASSERT_EQ(bob->roomId, room);
    ClearAll();
    std::vector<uint8_t> change = Creation(8, "new", 0);
    // Drops the 25 bytes of the name and then the tail, which leaves the 398 bytes of a change
    // record. Its limit of 8 differs from the room's 4, so a change that got through would show.
    change.erase(change.begin(), change.begin() + 25);
    change.resize(398);
    struct Row {
        const char* why;
        Session* sender;
        uint16_t kind;
        std::vector<uint8_t> payload;
    } rows[] = {
        {"a member changes it", bob, KIND_ROOM_CHANGE, change},
        {"an outsider changes it", carol, KIND_ROOM_CHANGE, change},
        {"a member kicks the host", bob, KIND_KICK, TestU32(alice->account.id)},
        {"an outsider kicks a member", carol, KIND_KICK, TestU32(bob->account.id)},
        {"a member closes it", bob, KIND_ROOM_CLOSE, {}},
        {"a member starts the battle", bob, KIND_BATTLE_FLAG, TestU32(1)},
        {"the host kicks itself", alice, KIND_KICK, TestU32(alice->account.id)},
        {"the host leaves as a guest would", alice, KIND_ROOM_LEAVE, {}},
    };
    // The rows share one room and none may alter it, so the same values are expected after each:
    // limit 4, no battle, two members, bob still inside. A row that did get through would upset
    // the rows after it as well.
    for (const Row& r : rows) {
        Send(r.sender, r.kind, r.payload);
        ASSERT_EQ(server.rooms.size(), 1u) << r.why;
        const RoomData& d = server.rooms[0].data;
        EXPECT_EQ(+d.memberLimit, 4) << r.why;
        EXPECT_EQ(+d.battle, 0u) << r.why;
        EXPECT_EQ(+d.members.count, 2) << r.why;
        EXPECT_EQ(bob->roomId, room) << r.why;
        for (const Sent& f : Taken(alice))
            EXPECT_NE(f.code, CODE_ACCEPTED) << r.why;
        ClearAll();
    }
    // The host's own change goes through to the members.
    Send(alice, KIND_ROOM_CHANGE, change);
    EXPECT_EQ(+server.rooms[0].data.memberLimit, 8);
    EXPECT_EQ(+server.rooms[0].data.hasPassword, 1u);
    std::vector<Sent> b = Taken(bob);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].kind, KIND_ROOM_CHANGE);
    EXPECT_EQ(std::vector<uint8_t>(b[1].payload.begin() + 295, b[1].payload.begin() + 304),
              std::vector<uint8_t>(9, 0));
}

TEST_F(LobbyServerRooms, JoinsAreCheckedAgainstTheServersOwnRecords) {
    // Carol has a rating of 100: one win.
    ASSERT_EQ(StoreAddResult(&server.store, carol->account.id, 0, &carol->account), 1);
    struct Row {
        const char* why;
        uint16_t limit;
        const char* password;
        uint8_t condition;
        Session* joiner;
        bool admitted;
    } rows[] = {
        {"anyone", 4, "", 13, bob, true},
        {"a rating of 0 in a room for 80-99", 4, "", 4, bob, false},
        {"a rating of 100 in a room for 80 and over", 4, "", 12, carol, true},
        {"a rating of 100 in a room for 80-99", 4, "", 4, carol, false},
        {"a rating of 0 in a room below 20", 4, "", 5, bob, true},
        {"a password not given", 4, "pw", 13, bob, false},
        {"a room of two with its host and one more", 2, "", 13, bob, true},
    };
    for (const Row& r : rows) {
        uint32_t room = OpenRoom(r.limit, r.password, r.condition);
        Send(r.joiner, KIND_ROOM_JOIN, Join(room));
        std::vector<Sent> j = Taken(r.joiner);
        ASSERT_EQ(j.size(), 1u) << r.why;
        EXPECT_EQ(j[0].code, r.admitted ? CODE_ACCEPTED : CODE_REFUSED) << r.why;
        if (r.admitted) {
            ASSERT_EQ(j[0].payload.size(), 776u) << r.why;
            // The host's own address and port, and the joiner under its account name.
            EXPECT_EQ(j[0].payload[770], 0x0A) << r.why;
            EXPECT_EQ(j[0].payload[774] | j[0].payload[775] << 8, 15001) << r.why;
            EXPECT_STREQ(server.rooms[0].data.members.entries[2].name, r.joiner->ansiName) << r.why;
            std::vector<Sent> a = Taken(alice);
            ASSERT_EQ(a.size(), 1u) << r.why;
            // A join reaches the host under the same kind as a leave, since both bring a new
            // member block. Its first byte is the count, here the host and one guest.
            EXPECT_EQ(a[0].kind, KIND_ROOM_LEAVE) << r.why; // the new member block
            EXPECT_EQ(a[0].payload[0], 2) << r.why;
        }
        Send(alice, KIND_ROOM_CLOSE);
        EXPECT_TRUE(server.rooms.empty()) << r.why;
        EXPECT_EQ(r.joiner->roomId, 0u) << r.why;
        ClearAll();
    }
    // A full room, a room at battle, a second room and a room that is not there.
    uint32_t room = OpenRoom(2, "", 13);
    Send(bob, KIND_ROOM_JOIN, Join(room));
    Send(carol, KIND_ROOM_JOIN, Join(room));
    EXPECT_EQ(Taken(carol).back().code, CODE_REFUSED);
    // With bob gone a place is free again, so carol's next refusal is down to the battle and not
    // to a full room.
    Send(bob, KIND_ROOM_LEAVE);
    Send(alice, KIND_BATTLE_FLAG, TestU32(1));
    Send(carol, KIND_ROOM_JOIN, Join(room));
    EXPECT_EQ(Taken(carol).back().code, CODE_REFUSED);
    Send(carol, KIND_ROOM_JOIN, Join(room + 1));
    EXPECT_EQ(Taken(carol).back().code, CODE_REFUSED);
    EXPECT_EQ(+server.rooms[0].data.members.count, 1);
}

TEST_F(LobbyServerRooms, ThePasswordLetsInUntilItChanges) {
    uint32_t room = OpenRoom(4, "sesame", 13);
    std::vector<uint8_t> wrong = TestU32(room), right = TestU32(room);
    wrong.resize(13, 0);
    right.resize(13, 0);
    // The wrong password is the right one without its last letter, which would pass if just the
    // given letters were compared.
    memcpy(wrong.data() + 4, "sesam", 5);
    memcpy(right.data() + 4, "sesame", 6);
    Send(bob, KIND_ROOM_PASSWORD, wrong);
    EXPECT_EQ(Taken(bob).back().code, CODE_REFUSED);
    Send(bob, KIND_ROOM_PASSWORD, right);
    std::vector<Sent> b = Taken(bob);
    ASSERT_EQ(b.back().code, CODE_ACCEPTED);
    EXPECT_EQ(std::vector<uint8_t>(b.back().payload.begin() + 295, b.back().payload.begin() + 304),
              std::vector<uint8_t>(9, 0));
    // The host sets another password: what bob gave no longer lets him in.
    std::vector<uint8_t> change = Creation(4, "other", 13);
    change.erase(change.begin(), change.begin() + 25);
    change.resize(398);
    Send(alice, KIND_ROOM_CHANGE, change);
    // Bob sends no password here. The limit and the condition would still admit him, so the
    // refusal shows that the change ended his earlier pass.
    Send(bob, KIND_ROOM_JOIN, Join(room));
    EXPECT_EQ(Taken(bob).back().code, CODE_REFUSED);
}

TEST_F(LobbyServerRooms, LeavingKickingAndGoingAreTold) {
    uint32_t room = OpenRoom();
    Send(bob, KIND_ROOM_JOIN, Join(room));
    Send(carol, KIND_ROOM_JOIN, Join(room));
    ClearAll();
    // The kicked member is told with the others.
    Send(alice, KIND_KICK, TestU32(carol->account.id));
    for (Session* s : {alice, bob, carol}) {
        std::vector<Sent> f = Taken(s);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].kind, KIND_KICK);
        EXPECT_EQ(f[0].payload[0], 2);
    }
    EXPECT_EQ(carol->roomId, 0u);
    // A member that goes leaves the room; a host that goes closes it.
    EndSession(&server, bob);
    // The room's news comes first and the player's second: the member block with one left, then
    // the notice that bob is gone. The host's going keeps the same order.
    std::vector<Sent> a = Taken(alice);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].kind, KIND_ROOM_LEAVE);
    EXPECT_EQ(a[0].payload[0], 1);
    EXPECT_EQ(a[1].kind, KIND_USER_GONE);
    ClearAll();
    EndSession(&server, alice);
    EXPECT_TRUE(server.rooms.empty());
    // Carol was kicked before, so she hears of the closing as a player outside the room.
    std::vector<Sent> c = Taken(carol);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].kind, KIND_ROOM_CLOSE);
    EXPECT_EQ(c[1].kind, KIND_USER_GONE);
}

// Ratings are tried at the edges of the ranges. Condition 4 stands for 80 to 99, so 99 passes and
// 100 fails. Conditions 0 and 5 both refuse 20, yet -1 fails the first while -5 passes the second,
// which has no lower end. Condition 13 takes even -100, and the numbers 14 and 255 admit nobody.
TEST(LobbyServerConditions, EntryConditionsTestTheRating) {
    struct Row {
        uint8_t condition;
        int32_t rating;
        bool admits;
    } rows[] = {{0, 0, true},     {0, 20, false},  {0, -1, false}, {1, 20, true},   {1, 40, false},
                {4, 99, true},    {4, 100, false}, {5, -5, true},  {5, 20, false},  {8, 79, true},
                {8, 80, false},   {9, 19, false},  {9, 20, true},  {12, 100, true}, {12, 79, false},
                {13, -100, true}, {14, 50, false}, {255, 0, false}};
    for (const Row& r : rows)
        EXPECT_EQ(ConditionAdmits(r.condition, r.rating), r.admits) << int(r.condition) << " " << r.rating;
}
