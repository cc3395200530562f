/*
 * Feeds server frames to a lobby client without a connection and checks what they leave behind.
 * The helpers build raw payloads, Deliver scrambles them with the client's current key and passes
 * them to DispatchFrame under the lock, and the tests read the lists, scene, message box, flags
 * and error count. A hello answer comes before a login answer, as in LogIn, because it sets the
 * key and opens the login scene. Hooks that would open other screens write to a shared log
 * instead.
 */
#include "lobby/lobby_client.h"

#include "lobby_test_frames.h"
#include "net/net_lock.h"
#include "platform/sys/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
constexpr uint32_t kOwnId = 7;
constexpr uint8_t kKey = 0x44;

std::string hookLog;

// kind selects the handling, and code is the result in frames that answer a request, where 1 means
// accepted.
struct Frame {
    uint16_t kind;
    int16_t code;
    std::vector<uint8_t> payload;
};

tag_KLDUSERSUMMARY Summary(uint32_t id, const char* name, int32_t rating = 0) {
    tag_KLDUSERSUMMARY s{};
    s.id = id;
    strncpy(s.name, name, sizeof s.name - 1);
    s.rating = rating;
    return s;
}

std::vector<uint8_t> Entries(std::initializer_list<tag_KLDUSERSUMMARY> list) {
    std::vector<uint8_t> out;
    for (const auto& s : list) {
        auto b = TestBytes(s);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// The host fills entry 0 and the listed members follow from entry 1, yet count holds the listed
// members alone. Room(3, 20, {20, 7}) gives entries 20, 20 and 7 with a count of 2, so the host
// has to be named again to count as a member.
tag_KLDROOMDATA Room(uint32_t id, uint32_t host, std::initializer_list<uint32_t> members,
                     uint32_t battle = 0) {
    tag_KLDROOMDATA r{};
    r.id = id;
    snprintf(r.name, sizeof r.name, "room%u", unsigned(id));
    r.battle = battle;
    r.memberLimit = 4;
    r.condition = 13;
    r.optionCount = 1;
    r.options[0] = 1;
    // This second number is the option's value, which ends up in values[0] of the own room.
    r.options[1] = 2;
    r.members.entries[0] = Summary(host, "host");
    int i = 1;
    for (uint32_t m : members)
        r.members.entries[i++] = Summary(m, "member");
    r.members.count = int16_t(members.size());
    return r;
}

// A summary is the front part of the full room record, so cutting the record at that size is
// enough.
std::vector<uint8_t> RoomSummary(const tag_KLDROOMDATA& r) {
    auto b = TestBytes(r);
    b.resize(kLobbyRoomSummarySize);
    return b;
}

std::vector<uint8_t> Members(const tag_KLDROOMDATA& r) {
    return TestBytes(r.members);
}

// The picture size written in the record and the bytes appended after it are set apart, so that a
// test can announce 100 bytes and carry 99.
std::vector<uint8_t> Detail(uint32_t id, const char* name, int32_t pictureSize, size_t pictureBytes = 0) {
    tag_KLDUSERDETAIL d{};
    d.summary = Summary(id, name);
    strcpy(d.comment, "hello");
    d.pictureSize = pictureSize;
    auto b = TestBytes(d);
    b.resize(b.size() + pictureBytes, 0xAB);
    return b;
}

class LobbyMessages : public ::testing::Test {
  protected:
    std::unique_ptr<CLobbyClient> c;

    void SetUp() override { Fresh(); }

    // Starts over with a new client and an empty log, so that no list, flag or error count carries
    // over from one table row to the next.
    void Fresh() {
        c = std::make_unique<CLobbyClient>();
        hookLog.clear();
        c->Setup("QZV", "QZV", nullptr, nullptr, "127.0.0.1", 0, 0);
        c->context.hooks.openUserInformation = [](CLobbyClient*, uint32_t id, uint32_t kick) {
            hookLog += "user(" + std::to_string(id) + "," + std::to_string(kick) + ")";
        };
        c->context.hooks.openRoomInformation = [](CLobbyClient*, uint32_t id) {
            hookLog += "roominfo(" + std::to_string(id) + ")";
        };
        c->context.hooks.roomCreateNotify = [](CLobbyClient*, uint32_t kind, const uint8_t*) {
            hookLog += "create(" + std::to_string(kind) + ")";
        };
    }

    // Works on a copy because scrambling happens in place. The key is read at each call, so frames
    // after an accepted hello are scrambled with the new key, as the client then expects. The
    // added byte is neither scrambled nor counted in the size.
    int Deliver(const Frame& f) {
        std::vector<uint8_t> p = f.payload;
        p.push_back(0); // room for a zero-length payload's pointer
        ScramblePacket(p.data(), uint32_t(f.payload.size()), c->sessionKey);
        NetLockHeld held(c->lock);
        return c->DispatchFrame(p.data(), f.code, f.kind, uint32_t(f.payload.size()));
    }

    void LogIn() {
        ASSERT_EQ(Deliver({100, 1, {kLobbyHandshakeMarker, kKey}}), 1);
        ASSERT_EQ(Deliver({1001, 1, Detail(kOwnId, "me", 0)}), 1);
    }

    std::string UserIds() {
        std::string s;
        for (uint32_t i = 0; i < c->context.users->count; ++i)
            s += (i ? "," : "") + std::to_string(c->context.users->items[i]->detail.summary.id);
        return s;
    }
    std::string RoomIds() {
        std::string s;
        for (uint32_t i = 0; i < c->context.rooms->count; ++i)
            s += (i ? "," : "") + std::to_string(c->context.rooms->items[i]->data.id);
        return s;
    }
};
} // namespace

TEST_F(LobbyMessages, HelloAnswers) {
    struct Row {
        const char* name;
        int16_t code;
        std::vector<uint8_t> payload;
        int answer;
        uint32_t scene, message;
        // A refusal or a wrong marker returns 0 and puts up an error. A marker without a key, or
        // an unknown code, is passed over: it returns 1 and leaves the scene, the waiting message
        // and the key as they were.
        uint8_t key;
    } rows[] = {
        {"accepted", 1, {kLobbyHandshakeMarker, kKey}, 1, LOBBY_SCENE_LOGIN, LOBBY_MSG_NONE, kKey},
        {"refused", 2, {}, 0, LOBBY_SCENE_ENTRANCE, LOBBY_MSG_SERVER_ERROR, kLobbyInitialKey},
        {"wrong marker", 1, {'x', kKey}, 0, LOBBY_SCENE_ENTRANCE, LOBBY_MSG_VERSION_ERROR, kLobbyInitialKey},
        {"too short",
         1,
         {kLobbyHandshakeMarker},
         1,
         LOBBY_SCENE_ENTRANCE,
         LOBBY_MSG_SERVER,
         kLobbyInitialKey},
        {"other code",
         5,
         {kLobbyHandshakeMarker, kKey},
         1,
         LOBBY_SCENE_ENTRANCE,
         LOBBY_MSG_SERVER,
         kLobbyInitialKey},
    };
    for (const Row& row : rows) {
        // The rows share one client, so scene, key and message are set back each time. The waiting
        // message is put up so that a frame that closes it differs from one that does nothing.
        c->sceneIndex = LOBBY_SCENE_ENTRANCE;
        c->sessionKey = kLobbyInitialKey;
        c->ShowMessage(LOBBY_MSG_SERVER);
        EXPECT_EQ(Deliver({100, row.code, row.payload}), row.answer) << row.name;
        EXPECT_EQ(c->sceneIndex, row.scene) << row.name;
        EXPECT_EQ(c->context.messageBox.number, row.message) << row.name;
        EXPECT_EQ(c->sessionKey, row.key) << row.name;
    }
}

TEST_F(LobbyMessages, LoginAnswerFillsTheOwnRecordInTheGameCodePage) {
    strcpy(c->context.ownUser->login.name, "player1");
    ASSERT_EQ(Deliver({100, 1, {kLobbyHandshakeMarker, kKey}}), 1);
    EXPECT_EQ(Deliver({1001, 2, {}}), 1);
    EXPECT_EQ(c->context.messageBox.number, LOBBY_MSG_LOGIN_REFUSED);
    EXPECT_EQ(c->sceneIndex, LOBBY_SCENE_LOGIN);

    // The server's name is UTF-8 and longer than the field once converted would allow whole.
    std::string utf8 = "\xE5\x8B\x87\xE8\x80\x85"; // two CJK characters
    EXPECT_EQ(Deliver({1001, 1, Detail(kOwnId, utf8.c_str(), 0)}), 1);
    std::string expected;
    TextUtf8ToCp936(utf8, expected);
    EXPECT_EQ(std::string(c->context.ownUser->detail.summary.name), expected);
    EXPECT_EQ(c->sceneIndex, LOBBY_SCENE_MAIN);
    EXPECT_EQ(std::string(c->context.userName), "player1");
    EXPECT_EQ(c->context.messageBox.number, LOBBY_MSG_NONE);
}

TEST_F(LobbyMessages, ServerMessagesTable) {
    // own and left are the same room 3, with and without the player among its members; other is a
    // room the player is not in. started differs from own by its battle flag alone.
    const tag_KLDROOMDATA own = Room(3, 20, {20, kOwnId});
    const tag_KLDROOMDATA other = Room(4, 30, {30});
    const tag_KLDROOMDATA left = Room(3, 20, {20});
    tag_KLDROOMDATA started = own;
    started.battle = 1;
    tag_KLDUSERSUMMARY noName = Summary(9, "");
    // Frames are delivered in the order given, after a login, and the remaining columns are the
    // state at the end. Two failures are kept apart: a malformed or unrequested frame adds one to
    // errors, while a well-formed answer that refuses or names something unlisted brings up
    // LOBBY_MSG_DETAILS_ERROR. In the picture row, 99 of 100 bytes and a size of -1 make two
    // errors, and the unknown user 55 makes the message.
    struct Row {
        const char* name;
        std::vector<Frame> frames;
        // Users and rooms hold the expected ids joined by commas, in list order. Removing the own
        // room takes it off the list, but a member block without the player keeps room 3 listed;
        // both raise disconnect.
        std::string users, rooms, hooks;
        uint32_t scene, message, gameFlag, disconnect, errors;
        // Taken from the player's own user entry: id 7 with 55 in the first row sets it, and user
        // 8's rating of 3 leaves it alone.
        int32_t rating;
    } rows[] = {
        {"user entries: add, update the own record, skip empty names",
         {{1010, 0, Entries({Summary(kOwnId, "me", 55), Summary(8, "b"), noName})},
          {1016, 0, Entries({Summary(8, "b2", 3)})}},
         "7,8",
         "",
         "",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         0,
         0,
         55},
        {"user removed, unknown id ignored",
         {{1012, 0, Entries({Summary(8, "b"), Summary(10, "c")})},
          {1013, 0, TestU32(8)},
          {1013, 0, TestU32(99)}},
         "10",
         "",
         "",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         0,
         0,
         0},
        {"entries not a whole number of records are dropped",
         {{1010, 0, std::vector<uint8_t>(40, 1)}, {1011, 0, std::vector<uint8_t>(36, 1)}},
         "",
         "",
         "",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         0,
         2,
         0},
        {"room entries add rooms; the own room's battle flag starts the battle",
         {{1011, 0, RoomSummary(own)},
          {1002, 0, RoomSummary(other)},
          {1004, 1, TestBytes(own)},
          {1008, 0, RoomSummary(started)}},
         "",
         "3,4",
         "create(1004)",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         1,
         0,
         0,
         0},
        {"details of another room open its information",
         {{1011, 0, RoomSummary(other)}, {1009, 1, TestBytes(other)}},
         "",
         "4",
         "roominfo(4)",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         0,
         0,
         0},
        {"details refused or of an unknown room",
         {{1011, 0, RoomSummary(other)}, {1006, 2, {}}},
         "",
         "4",
         "",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_DETAILS_ERROR,
         0,
         0,
         0,
         0},
        {"details of a room not listed",
         {{1009, 1, TestBytes(other)}},
         "",
         "",
         "",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_DETAILS_ERROR,
         0,
         0,
         0,
         0},
        {"the own room removed sends the player back",
         {{1011, 0, RoomSummary(own)}, {1004, 1, TestBytes(own)}, {1003, 0, TestU32(3)}},
         "",
         "",
         "create(1004)",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         1,
         0,
         0},
        {"a member block without the player ends the session",
         {{1011, 0, RoomSummary(own)}, {1004, 1, TestBytes(own)}, {1014, 0, Members(left)}},
         "",
         "3",
         "create(1004)",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         1,
         0,
         0},
        {"user details open the user information",
         {{1010, 0, Entries({Summary(8, "b")})}, {1015, 1, Detail(8, "b", 0)}},
         "8",
         "",
         "user(8,0)",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         0,
         0,
         0},
        {"user details: picture past the payload, negative picture, unknown user",
         {{1010, 0, Entries({Summary(8, "b")})},
          {1015, 1, Detail(8, "b", 100, 99)},
          {1015, 1, Detail(8, "b", -1)},
          {1015, 1, Detail(55, "x", 0)}},
         "8",
         "",
         "",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_DETAILS_ERROR,
         0,
         0,
         2,
         0},
        {"unsolicited join and line test are refused",
         {{1011, 0, RoomSummary(other)},
          {1005, 1,
           [&] {
               // A join answer is the full room record followed by six more bytes. No join was
               // asked for here, so the frame is refused although its payload is complete.
               auto b = TestBytes(other);
               b.insert(b.end(), {127, 0, 0, 1, 0x3B, 0x3B});
               return b;
           }()},
          {1023, 0, {127, 0, 0, 1, 0x3B, 0x3B}}},
         "",
         "4",
         "",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         0,
         2,
         0},
        {"short payloads are dropped",
         {{1003, 0, {1, 2}},
          {1004, 1, std::vector<uint8_t>(769)},
          {1007, 0, std::vector<uint8_t>(334)},
          {1020, 0, std::vector<uint8_t>(280)},
          {1001, 1, std::vector<uint8_t>(313)}},
         "",
         "",
         "",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         0,
         5,
         0},
        {"kinds the client does not use change nothing",
         {{1017, 1, TestU32(1)},
          {1018, 0, {}},
          {1019, 0, TestU32(3)},
          {1021, 0, {9}},
          {1022, 2, {}},
          {4000, 1, {}}},
         "",
         "",
         "",
         LOBBY_SCENE_MAIN,
         LOBBY_MSG_NONE,
         0,
         0,
         0,
         0},
    };
    for (const Row& row : rows) {
        Fresh();
        LogIn();
        for (const Frame& f : row.frames)
            Deliver(f);
        EXPECT_EQ(UserIds(), row.users) << row.name;
        EXPECT_EQ(RoomIds(), row.rooms) << row.name;
        EXPECT_EQ(hookLog, row.hooks) << row.name;
        EXPECT_EQ(c->sceneIndex, row.scene) << row.name;
        EXPECT_EQ(c->context.messageBox.number, row.message) << row.name;
        EXPECT_EQ(c->roomGameFlag, row.gameFlag) << row.name;
        EXPECT_EQ(c->disconnectPeers, row.disconnect) << row.name;
        EXPECT_EQ(c->protocolErrors, row.errors) << row.name;
        EXPECT_EQ(c->context.ownRating, row.rating) << row.name;
    }
}

TEST_F(LobbyMessages, ChatLinesAreKeptTerminatedAndTheLogRolls) {
    LogIn();
    // 281 bytes are 25 for the name and 256 for the text; the client must cut them to 24 and 255
    // characters to fit a terminator in each.
    std::vector<uint8_t> line(281, 'z'); // no terminator anywhere
    for (int i = 0; i < 61; ++i) {
        line[25] = uint8_t('A' + i % 26);
        Deliver({1020, 0, line});
    }
    ASSERT_EQ(c->lobbyChat.count, kLobbyChatLines);
    EXPECT_EQ(strlen(c->lobbyChat.lines[59].name), 24u);
    EXPECT_EQ(strlen(c->lobbyChat.lines[59].text), 255u);
    EXPECT_EQ(c->lobbyChat.lines[59].text[0], 'A' + 60 % 26);
    EXPECT_EQ(c->lobbyChat.lines[0].text[0], 'A' + 1); // the first line dropped

    tag_KLDCHATLOG log{};
    int32_t view = 0;
    tag_KLDCHATLINE l{};
    // Eight lines fit the view, so it stays at 0 up to the eighth and ends at 12 - 8 = 4.
    for (int i = 0; i < 12; ++i)
        AppendChatLine(&log, l, &view);
    EXPECT_EQ(view, 4); // follows from the ninth line on
}

TEST_F(LobbyMessages, OptionValuesAreUnpackedFromTheRoomRecord) {
    LogIn();
    tag_KLDROOMDATA own = Room(3, kOwnId, {kOwnId});
    own.options[1] = 1; // the restriction
    // The first frame lists the room and the second makes it the player's own, with the option
    // value unpacked into it.
    Deliver({1011, 0, RoomSummary(own)});
    Deliver({1004, 1, TestBytes(own)});
    EXPECT_EQ(c->context.ownRoom->values[0], 1);
    EXPECT_EQ(c->context.roomTemplate->values[0], 3); // the template keeps the default
    EXPECT_EQ(c->context.ownRoom->data.id, 3u);
}
