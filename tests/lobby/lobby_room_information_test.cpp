#include "lobby/lobby_room_information.h"

#include "lobby/lobby_client.h"
#include "lobby_connected_fixture.h"
#include "net/net_lock.h"

#include <gtest/gtest.h>

namespace {
constexpr uint32_t kOwnId = 7, kRoomId = 30;

class RoomInformationTest : public LobbyConnectedFixture {
  protected:
    CLobbyRoomInformation* popup = nullptr;
    CLobbyRoom* room = nullptr;

    void SetUp() override {
        LobbyConnectedFixture::SetUp();
        popup = static_cast<CLobbyRoomInformation*>(client.context.popups[LOBBY_POPUP_ROOM_INFORMATION]);
        ASSERT_NE(popup, nullptr);
        tag_KLDUSERSUMMARY& own = client.context.ownUser->detail.summary;
        own.id = kOwnId;
        snprintf(own.name, sizeof own.name, "%s", "me");
        own.rating = 45;
        client.sceneIndex = LOBBY_SCENE_MAIN;
        room = AddLobbyRoom(client, kRoomId, "room");
        room->data.members.count = 1;
        room->data.members.entries[0].id = 90;
        room->data.members.entries[1].id = 90;
    }
};

TEST(LobbyRoomConditions, EachConditionTestsTheRatingAtItsBounds) {
    const int32_t ratings[] = {-1, 0, 19, 20, 39, 40, 59, 60, 79, 80, 99, 100};
    // One character per rating above: 'y' admitted.
    const struct {
        int32_t condition;
        const char* admits;
    } rows[] = {
        {0, "nyynnnnnnnnn"},  {1, "nnnyynnnnnnn"},  {2, "nnnnnyynnnnn"},  {3, "nnnnnnnyynnn"},
        {4, "nnnnnnnnnyyn"},  {5, "yyynnnnnnnnn"},  {6, "yyyyynnnnnnn"},  {7, "yyyyyyynnnnn"},
        {8, "yyyyyyyyynnn"},  {9, "nnnyyyyyyyyy"},  {10, "nnnnnyyyyyyy"}, {11, "nnnnnnnyyyyy"},
        {12, "nnnnnnnnnyyy"}, {13, "yyyyyyyyyyyy"}, {14, "nnnnnnnnnnnn"}, {-1, "nnnnnnnnnnnn"},
    };
    for (const auto& row : rows)
        for (size_t i = 0; i < std::size(ratings); i++)
            EXPECT_EQ(LobbyConditionAllows(uint32_t(row.condition), ratings[i]), row.admits[i] == 'y')
                << "condition " << row.condition << ", rating " << ratings[i];
}

TEST(LobbyRoomOptionValue, ReadsSignedValuesOfEachSize) {
    static const tag_KLDROOMOPTION options[3] = {
        {"one", 1, 0, 4, 0xFF, 0, nullptr},
        {"two", 2, 1, 4, 0xFFFE, 0, nullptr},
        {"four", 4, 3, 4, 70000, 0, nullptr},
    };
    CLobbyRoom room(4, 3, options);
    EXPECT_EQ(ReadRoomOption(room, 0), -1);
    EXPECT_EQ(ReadRoomOption(room, 1), -2);
    EXPECT_EQ(ReadRoomOption(room, 2), 70000);
    EXPECT_EQ(ReadRoomOption(room, 3), 0) << "no such option";
    EXPECT_EQ(ReadRoomOption(room, -1), 0) << "no such option";
    CLobbyRoom none(4, 0, nullptr);
    EXPECT_EQ(ReadRoomOption(none, 0), 0);
    CLobbyRoom game(4, kLobbyRoomOptionCount, kLobbyRoomOptions);
    EXPECT_EQ(ReadRoomOption(game, 0), 3) << "the restriction starts at any range";
}

TEST_F(RoomInformationTest, WhoMayJoin) {
    const struct {
        const char* name;
        uint32_t battle;
        int16_t members;
        uint16_t limit;
        uint8_t condition;
        int32_t rating;
        uint32_t sceneIndex;
        bool joinable;
    } rows[] = {
        {"an open room", 0, 1, 4, 13, 45, LOBBY_SCENE_MAIN, true},
        {"anyone, whatever the rating", 0, 1, 4, 13, -500, LOBBY_SCENE_MAIN, true},
        {"below 20 with 19", 0, 1, 4, 5, 19, LOBBY_SCENE_MAIN, true},
        {"below 20 with 20", 0, 1, 4, 5, 20, LOBBY_SCENE_MAIN, false},
        {"40 to 59 with 45", 0, 1, 4, 2, 45, LOBBY_SCENE_MAIN, true},
        {"80 to 99 with 45", 0, 1, 4, 4, 45, LOBBY_SCENE_MAIN, false},
        {"a condition past the table", 0, 1, 4, 14, 45, LOBBY_SCENE_MAIN, false},
        {"its battle runs", 1, 1, 4, 13, 45, LOBBY_SCENE_MAIN, false},
        {"full", 0, 4, 4, 13, 45, LOBBY_SCENE_MAIN, false},
        {"one place left", 0, 3, 4, 13, 45, LOBBY_SCENE_MAIN, true},
        {"a count past the entries", 0, 200, 4, 13, 45, LOBBY_SCENE_MAIN, false},
        {"the player is in a room", 0, 1, 4, 13, 45, LOBBY_SCENE_ROOM, false},
    };
    for (const auto& row : rows) {
        room->data.battle = row.battle;
        room->data.members.count = row.members;
        room->data.memberLimit = row.limit;
        room->data.condition = row.condition;
        client.context.ownUser->detail.summary.rating = row.rating;
        client.sceneIndex = row.sceneIndex;
        EXPECT_EQ(popup->Joinable(*room), row.joinable) << row.name;
        popup->Open(kRoomId);
        Step(popup, kConfirm); // the close row
        EXPECT_EQ(popup->IsOpen(), 0u) << row.name;
        popup->Open(kRoomId);
        popup->Draw(nullptr);
    }
}

TEST_F(RoomInformationTest, RowsWrapAndEachRowDoesItsPart) {
    Connect();
    popup->Open(kRoomId);
    EXPECT_EQ(popup->row, ROOM_INFO_ROW_CLOSE);
    const struct {
        ButtonMask press;
        int32_t row;
    } moves[] = {{BUTTON_DOWN, 0}, {BUTTON_UP, 2}, {BUTTON_UP, 1}, {BUTTON_UP, 0}, {BUTTON_DOWN, 1}};
    for (const auto& move : moves) {
        Step(popup, move.press);
        EXPECT_EQ(popup->row, move.row);
    }
    popup->row = ROOM_INFO_ROW_LINE_TEST;
    for (int i = 0; i < 2; i++) {
        Step(popup, kConfirm);
        EXPECT_EQ(popup->IsOpen(), 1u) << "the line test may be asked again";
        ExpectSent(1023, TestU32(kRoomId), "the line test");
    }
    Step(popup, BUTTON_DOWN);
    Step(popup, kConfirm);
    EXPECT_EQ(popup->IsOpen(), 0u);
    std::vector<uint8_t> join = TestU32(kRoomId);
    const std::vector<uint8_t> own = TestBytes(client.context.ownUser->detail.summary);
    join.insert(join.end(), own.begin(), own.end());
    ExpectSent(1005, join, "the join request");
    EXPECT_EQ(client.pendingJoinRoom, kRoomId + 1);

    popup->Open(kRoomId);
    Step(popup, kConfirm);
    EXPECT_EQ(popup->IsOpen(), 0u);
    popup->Open(kRoomId);
    Step(popup, kCancel);
    EXPECT_EQ(popup->IsOpen(), 0u);
    // A room the player may not join: every row only closes.
    room->data.battle = 1;
    for (int32_t r = 0; r < ROOM_INFO_ROW_COUNT; r++) {
        popup->Open(kRoomId);
        popup->row = r;
        Step(popup, kConfirm);
        EXPECT_EQ(popup->IsOpen(), 0u) << "row " << r;
    }
    EXPECT_TRUE(NothingSent());
}

TEST_F(RoomInformationTest, ARoomRecordOpensItAndTheRoomLeavingClosesIt) {
    client.ShowMessage(4);
    tag_KLDROOMDATA record = room->data;
    record.condition = 2;
    std::vector<uint8_t> payload = TestBytes(record);
    ScramblePacket(payload.data(), uint32_t(payload.size()), client.sessionKey);
    {
        NetLockHeld held(client.lock);
        ASSERT_EQ(client.DispatchFrame(payload.data(), 1, 1009, uint32_t(payload.size())), 1);
    }
    EXPECT_EQ(popup->IsOpen(), 1u);
    EXPECT_EQ(popup->roomId, kRoomId);
    EXPECT_EQ(popup->row, ROOM_INFO_ROW_CLOSE);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_NONE));
    EXPECT_EQ(room->data.condition, 2) << "the popup shows the list's record";
    // The client runs the open popup instead of the scene.
    Input(0);
    client.Update();
    EXPECT_EQ(popup->IsOpen(), 1u);

    const uint8_t removed[4] = {uint8_t(kRoomId), 0, 0, 0};
    std::vector<uint8_t> gone(removed, removed + 4);
    ScramblePacket(gone.data(), 4, client.sessionKey);
    {
        NetLockHeld held(client.lock);
        client.DispatchFrame(gone.data(), 0, 1003, 4);
    }
    Step(popup, kConfirm);
    EXPECT_EQ(popup->IsOpen(), 0u);
    popup->Draw(nullptr); // a room no longer listed draws nothing
    popup->Open(12345);
    Step(popup, 0);
    EXPECT_EQ(popup->IsOpen(), 0u) << "a room never listed";
}
} // namespace
