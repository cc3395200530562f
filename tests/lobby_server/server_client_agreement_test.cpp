// The lobby server keeps its own copies of what it shares with the game's lobby client (it
// links none of the client's code): the room entry rule, the records both sides pack, the
// message kinds and sizes. Here the two copies are held against each other: the rule over every
// condition and rating, each record's size and every field's offset and width, and the client's
// messages as the server's decoders read them.
#include "lobby/lobby_client.h"
#include "lobby/lobby_login_scene.h"
#include "lobby/lobby_main_scene.h"
#include "lobby/lobby_records.h"
#include "lobby/lobby_room_create.h"
#include "lobby/lobby_room_rules.h"
#include "lobby/lobby_room_scene.h"
#include "lobby/lobby_scene_message.h"
#include "lobby/lobby_user_information.h"
#include "server_messages.h"
#include "server_records.h"
#include "server_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {
// The same field of the client's record C and the server's record S: its offset and its width.
#define EXPECT_SAME_FIELD(C, cf, S, sf)                                                                      \
    do {                                                                                                     \
        EXPECT_EQ(offsetof(C, cf), offsetof(S, sf)) << #C "::" #cf;                                          \
        EXPECT_EQ(sizeof(C::cf), sizeof(S::sf)) << #C "::" #cf;                                              \
    } while (0)

// Both copies of the rule are asked the same question and only their answers are compared, so a
// change made alike on both sides still passes.
TEST(LobbyClientAndServer, AdmitTheSameRatingsToEveryCondition) {
    EXPECT_EQ(kLobbyConditionCount, uint32_t(lobbysrv::kConditionCount));
    // The extremes catch a sum or a comparison that overflows near the ends of int32_t. With the
    // 601 ratings from -300 to 300 added below, each condition is tried with 607 ratings.
    std::vector<int32_t> ratings = {INT32_MIN, INT32_MIN + 1, -100000, 100000, INT32_MAX - 1, INT32_MAX};
    for (int32_t r = -300; r <= 300; ++r)
        ratings.push_back(r);
    // The counter is wider than the condition's byte: a uint8_t would wrap from 255 to 0 and the
    // loop would never end. Values that name no condition are tried as well, so both sides must
    // also agree on those.
    for (uint32_t condition = 0; condition <= UINT8_MAX; ++condition)
        for (int32_t r : ratings)
            ASSERT_EQ(LobbyConditionAllows(condition, r), lobbysrv::ConditionAdmits(uint8_t(condition), r))
                << "condition " << condition << " rating " << r;
}

// The records travel as raw bytes, so a field that moves or changes width on one side would be
// misread on the other. The checks do not stop at the first difference, so one run names every
// field that differs. They do not compare signedness or meaning. A new field needs its own line
// here; the size checks notice it only if the record grows.
TEST(LobbyClientAndServer, PackEveryRecordWithTheSameSizeAndFields) {
    using namespace lobbysrv;
    EXPECT_EQ(sizeof(tag_KLDUSERSUMMARY), sizeof(UserSummary));
    EXPECT_SAME_FIELD(tag_KLDUSERSUMMARY, id, UserSummary, id);
    EXPECT_SAME_FIELD(tag_KLDUSERSUMMARY, name, UserSummary, name);
    EXPECT_SAME_FIELD(tag_KLDUSERSUMMARY, rating, UserSummary, rating);
    EXPECT_SAME_FIELD(tag_KLDUSERSUMMARY, status, UserSummary, status);

    // The summary is nested in this record, so only its place and total width are checked here;
    // its inner fields are covered by the checks above.
    EXPECT_EQ(sizeof(tag_KLDUSERDETAIL), sizeof(UserDetail));
    EXPECT_SAME_FIELD(tag_KLDUSERDETAIL, summary, UserDetail, summary);
    EXPECT_SAME_FIELD(tag_KLDUSERDETAIL, comment, UserDetail, comment);
    EXPECT_SAME_FIELD(tag_KLDUSERDETAIL, counters, UserDetail, counters);
    EXPECT_SAME_FIELD(tag_KLDUSERDETAIL, figure, UserDetail, figure);
    EXPECT_SAME_FIELD(tag_KLDUSERDETAIL, pictureSize, UserDetail, pictureSize);

    EXPECT_EQ(sizeof(tag_KLDCHATLINE), sizeof(ChatLine));
    EXPECT_SAME_FIELD(tag_KLDCHATLINE, name, ChatLine, name);
    EXPECT_SAME_FIELD(tag_KLDCHATLINE, text, ChatLine, text);

    EXPECT_EQ(sizeof(tag_KLDROOMMEMBERS), sizeof(MemberBlock));
    EXPECT_SAME_FIELD(tag_KLDROOMMEMBERS, count, MemberBlock, count);
    // The width is that of the whole array, so a different number of entries on one side fails
    // here too.
    EXPECT_SAME_FIELD(tag_KLDROOMMEMBERS, entries, MemberBlock, entries);

    EXPECT_EQ(sizeof(tag_KLDROOMDATA), sizeof(RoomData));
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, id, RoomData, id);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, name, RoomData, name);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, battle, RoomData, battle);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, hasPassword, RoomData, hasPassword);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, memberLimit, RoomData, memberLimit);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, comment, RoomData, comment);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, password, RoomData, password);
    // The two sides name this field differently; only its offset and width have to match.
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, templateMark, RoomData, mark);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, condition, RoomData, condition);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, optionCount, RoomData, optionCount);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, options, RoomData, options);
    EXPECT_SAME_FIELD(tag_KLDROOMDATA, members, RoomData, members);

    // The answers the server builds from them.
    EXPECT_EQ(kLobbyRoomSummarySize, kRoomSummarySize);
    EXPECT_EQ(kLobbyJoinAnswerSize, sizeof(RoomData) + 6); // the host's u32 address and u16 port
    EXPECT_EQ(kLobbyMaxMembers, kMaxMembers);
}

// Each row first compares the two numbers for a kind, then asks the server which payload size it
// takes for it. Most sizes come from the client's constants and records, so a change to one of
// those alone shows up here.
TEST(LobbyClientAndServer, NameEachMessageKindAlikeAndSendTheSizesTheServerTakes) {
    using namespace lobbysrv;
    struct Row {
        uint16_t client;
        uint16_t server;
        int32_t clientSize; // -1: the server's check is not by a fixed size
    };
    // A size of 0 marks a request that is its kind alone, with no payload, such as closing or
    // leaving a room.
    const Row rows[] = {
        {kLobbyKindLogin, KIND_LOGIN, int32_t(sizeof(tag_KLDLOGINRECORD))},
        {kLobbyKindCreateRoom, KIND_ROOM_CREATE, int32_t(kLobbyRoomCreateSize)},
        {kLobbyKindCloseRoom, KIND_ROOM_CLOSE, 0},
        {kLobbyKindChangeRoom, KIND_ROOM_CHANGE, int32_t(kLobbyRoomChangeSize)},
        {kLobbyKindRoomPassword, KIND_ROOM_PASSWORD, int32_t(4 + kLobbyRoomPasswordBytes + 1)},
        {kLobbyKindLeaveRoom, KIND_ROOM_LEAVE, 0},
        {kRoomKindGameFlag, KIND_BATTLE_FLAG, 4},
        {kLobbyKindRoomRecord, KIND_ROOM_DETAILS, 4},
        {kLobbyKindKickUser, KIND_KICK, 4},
        {kLobbyKindUserDetails, KIND_USER_DETAILS, 4},
        {kRoomKindResult, KIND_RESULT, 4},
        {kLobbyKindLobbyChat, KIND_CHAT, int32_t(sizeof(tag_KLDCHATLINE))},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.client, r.server);
        // The kind is printed on failure, because the values alone would not tell which row
        // failed.
        EXPECT_EQ(ClientPayloadSize(r.server), r.clientSize) << r.server;
    }
    // The join request (room id and the joiner's summary) and the line test, sent by number.
    EXPECT_EQ(ClientPayloadSize(1005), int32_t(4 + sizeof(tag_KLDUSERSUMMARY)));
    EXPECT_EQ(ClientPayloadSize(1023), 4);
}

// Messages are made with the client's own records and builders and read with the server's
// decoders, which return 1 on success. This covers what equal offsets cannot show: byte order,
// text and how the options are packed.
TEST(LobbyClientAndServer, TheServerReadsTheClientsLoginCreateAndChangeAsTheClientMeantThem) {
    using namespace lobbysrv;
    tag_KLDLOGINRECORD login{};
    strcpy(login.name, "alice");
    strcpy(login.password, "secret");
    // The two bytes differ, so a swapped read would give 0x3412 and fail.
    login.port = 0x1234;
    // This value is not the same in both byte orders either: reversed it would be 0x7F000001.
    login.address = 0x0100007F;
    LoginRequest l;
    ASSERT_EQ(DecodeLogin(reinterpret_cast<const uint8_t*>(&login), sizeof login, &l), 1);
    EXPECT_STREQ(l.name, "alice");
    EXPECT_STREQ(l.password, "secret");
    EXPECT_EQ(l.gamePort, 0x1234);
    EXPECT_EQ(l.address, 0x0100007Fu);

    CLobbyRoom room(kLobbyDefaultMemberLimit, kLobbyRoomOptionCount, kLobbyRoomOptions);
    // Option 0 is set to 2 so that the last check of the loop has a known value to find.
    WriteRoomOption(&room, 0, 2);
    // The three texts differ from one another, so a decoder that mixed up two fields would be
    // caught.
    const tag_KLDROOMSETTINGS settings{"the room", "come in", "pass", 9};
    tag_KLDUSERSUMMARY creator{};
    creator.id = 7;
    // Create and change have separate builders and decoders, so the same settings go through both
    // and must come out alike.
    for (bool change : {false, true}) {
        SCOPED_TRACE(change ? "change" : "create");
        // A new record for each pass keeps the create's results from standing in for fields the
        // change failed to fill.
        RoomSettings s;
        if (change) {
            uint8_t message[kLobbyRoomChangeSize];
            BuildRoomChange(settings, room, message);
            ASSERT_EQ(DecodeRoomChange(message, sizeof message, &s), 1);
        } else {
            uint8_t message[kLobbyRoomCreateSize];
            BuildRoomCreate(settings, room, creator, message);
            ASSERT_EQ(DecodeRoomCreate(message, sizeof message, &s), 1);
            // The name is compared for a create only; the checks after the branches hold for both
            // messages.
            EXPECT_STREQ(s.name, "the room");
        }
        EXPECT_EQ(s.memberLimit, kLobbyDefaultMemberLimit);
        EXPECT_STREQ(s.comment, "come in");
        EXPECT_STREQ(s.password, "pass");
        EXPECT_EQ(s.condition, 9);
        // This one stops the test on failure, since the two entries read next mean something only
        // if an option was decoded.
        ASSERT_EQ(s.optionCount, 1);
        // The options are packed as the size of a value followed by the value, so entry 0 holds
        // the size and entry 1 the 2 written above.
        EXPECT_EQ(s.options[0], kLobbyRoomOptions[0].valueSize);
        EXPECT_EQ(s.options[1], 2);
    }
}
} // namespace
