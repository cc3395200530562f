#include "lobby/lobby_room_create.h"

#include "lobby/lobby_room_scene.h"
#include "lobby_screen_fixture.h"
#include "lobby_test_frames.h"
#include "lobby_test_socket.h"
#include "net/net_session.h"
#include "ui/ime_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr uint8_t kReturn = 0x1C, kLeftShift = 0x2A;

std::string FieldText(CImeInput* field) {
    char text[300] = {};
    field->GetText(text, sizeof text);
    return text;
}

TEST(LobbyRoomConditions, RatingsPassTheirConditions) {
    const struct {
        uint32_t condition;
        int32_t rating;
        bool passes;
    } rows[] = {
        {0, 0, true},   {0, 19, true},    {0, 20, false},  {0, -1, false},  {1, 20, true},   {1, 40, false},
        {4, 99, true},  {4, 100, false},  {5, 19, true},   {5, 20, false},  {5, -50, true},  {8, 79, true},
        {8, 80, false}, {9, 19, false},   {9, 20, true},   {11, 60, true},  {12, 79, false}, {12, 500, true},
        {13, -9, true}, {13, 1000, true}, {14, 50, false}, {255, 0, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LobbyConditionAllows(row.condition, row.rating), row.passes)
            << "condition " << row.condition << " rating " << row.rating;
}

TEST(LobbyRoomConditions, TheCycleOffersOnlyWhatTheCreatorsRatingPasses) {
    const struct {
        int32_t rating;
        std::vector<uint8_t> right; // from 13 onwards, back to 13
    } rows[] = {
        {45, {2, 7, 8, 9, 10, 13}},
        {100, {9, 10, 11, 13}},
        {-1, {6, 7, 8, 13}},
        {0, {0, 6, 7, 8, 13}},
    };
    for (const auto& row : rows) {
        uint8_t c = 13;
        std::vector<uint8_t> seen;
        do {
            c = StepLobbyCondition(c, row.rating, 1);
            seen.push_back(c);
        } while (c != 13 && seen.size() < 20);
        EXPECT_EQ(seen, row.right) << "rating " << row.rating;
        std::vector<uint8_t> left;
        c = 13;
        do {
            c = StepLobbyCondition(c, row.rating, -1);
            left.insert(left.begin(), c);
        } while (c != 13 && left.size() < 20);
        left.erase(left.begin()); // the 13 the walk ends on
        left.push_back(13);
        EXPECT_EQ(left, row.right) << "left walks the same values backwards, rating " << row.rating;
    }
    EXPECT_EQ(StepLobbyCondition(13, 45, 1), 2);
    EXPECT_EQ(StepLobbyCondition(13, 45, -1), 10);
    EXPECT_EQ(StepLobbyCondition(5, 45, 1), 2) << "a value outside the cycle starts from anyone";
    EXPECT_EQ(StepLobbyCondition(200, 100, -1), 11);
}

class RoomCreateTest : public LobbyScreenFixture {
  protected:
    CLobbyRoomCreate* popup = nullptr;
    CImeInput* field = nullptr;
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        popup = static_cast<CLobbyRoomCreate*>(client.context.popups[LOBBY_POPUP_ROOM_CREATE]);
        ASSERT_NE(popup, nullptr);
        field = client.context.textField;
        ASSERT_NE(field, nullptr);
        tag_KLDUSERSUMMARY& own = client.context.ownUser->detail.summary;
        own.id = 7;
        strcpy(own.name, "creator");
        own.rating = 45;
        client.sceneIndex = LOBBY_SCENE_MAIN;
    }
    void TearDown() override {
        ShutdownNetwork();
        LobbyScreenFixture::TearDown();
    }
    void OpenCreate(int32_t row = CREATE_ROW_NAME) { client.context.hooks.openRoomCreate(&client, 0, row); }
    void OpenChange() { client.context.hooks.openRoomCreate(&client, 1, 1); }
    // A loopback peer for the client's lobby socket; far reads what the client sends.
    int far = kNoSocket;
    TestListener server;
    void Connect() {
        int near;
        ASSERT_TRUE(server.ConnectPair(&near, &far));
        client.socket = near;
    }
    bool NothingSent() { return SocketWaitReadable(far, 50) != 1; }
    // A server message through the client's dispatcher, scrambled as the server sends it.
    int Deliver(uint16_t kind, const void* payload, uint32_t size) {
        std::vector<uint8_t> p(static_cast<const uint8_t*>(payload),
                               static_cast<const uint8_t*>(payload) + size);
        p.push_back(0);
        ScramblePacket(p.data(), size, client.sessionKey);
        client.Lock();
        const int answer = client.DispatchFrame(p.data(), 1, kind, size);
        client.Unlock();
        return answer;
    }
};

TEST_F(RoomCreateTest, RowsWrapAndChangeModeSkipsTheName) {
    const struct {
        uint32_t mode;
        int32_t from;
        ButtonMask press;
        int32_t to;
        bool fieldOpen;
    } rows[] = {
        {0, CREATE_ROW_NAME, BUTTON_UP, CREATE_ROW_CONFIRM, false},
        {0, CREATE_ROW_CONFIRM, BUTTON_DOWN, CREATE_ROW_NAME, true},
        {0, CREATE_ROW_RESTRICTION, BUTTON_DOWN, CREATE_ROW_PASSWORD, true},
        {0, CREATE_ROW_COMMENT, BUTTON_DOWN, CREATE_ROW_CONFIRM, false},
        {1, CREATE_ROW_CONDITION, BUTTON_UP, CREATE_ROW_CONFIRM, false},
        {1, CREATE_ROW_CONFIRM, BUTTON_DOWN, CREATE_ROW_CONDITION, false},
        {1, CREATE_ROW_PASSWORD, BUTTON_DOWN, CREATE_ROW_COMMENT, true},
    };
    for (const auto& row : rows) {
        client.context.hooks.openRoomCreate(&client, row.mode, row.from);
        Step(popup, 0);
        Step(popup, row.press);
        EXPECT_EQ(popup->row, row.to) << "mode " << row.mode << " from " << row.from;
        EXPECT_EQ(field->active != 0, row.fieldOpen) << "mode " << row.mode << " from " << row.from;
    }
    client.context.hooks.openRoomCreate(&client, 1, CREATE_ROW_NAME);
    EXPECT_EQ(popup->row, CREATE_ROW_CONDITION) << "the name is never reached in change mode";
}

TEST_F(RoomCreateTest, TypedTextHoldsTheRowUntilReturnCommitsIt) {
    strcpy(popup->name, "old");
    OpenCreate();
    Step(popup, 0);
    EXPECT_EQ(FieldText(field), "old") << "arriving puts the stored name into the field";
    field->InsertText("er");
    Step(popup, BUTTON_DOWN);
    EXPECT_EQ(popup->row, CREATE_ROW_NAME);
    EXPECT_STREQ(popup->name, "old") << "uncommitted text does not reach the room";
    Tap(popup, kReturn);
    EXPECT_STREQ(popup->name, "older");
    Step(popup, BUTTON_DOWN);
    EXPECT_EQ(popup->row, CREATE_ROW_CONDITION);
    EXPECT_EQ(field->active, 0u);

    // The comment takes Shift+Return as a line feed, not as the commit.
    popup->row = CREATE_ROW_COMMENT;
    Step(popup, 0);
    field->InsertText("hi");
    Step(popup, 0, {kReturn, kLeftShift});
    Step(popup, 0);
    EXPECT_STREQ(popup->comment, "");
    Tap(popup, kReturn);
    EXPECT_STREQ(popup->comment, "hi");
}

TEST_F(RoomCreateTest, TheFieldsKeepTheirByteLimits) {
    const struct {
        int32_t row;
        const char* typed;
        const char* kept;
    } rows[] = {
        {CREATE_ROW_NAME, "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"},
        {CREATE_ROW_PASSWORD, "0123456789", "01234567"},
    };
    for (const auto& row : rows) {
        OpenCreate(row.row);
        Step(popup, 0);
        field->SetText(nullptr);
        for (const char* c = row.typed; *c; ++c) { // typed a key at a time; what does not fit is dropped
            const char key[2] = {*c, 0};
            field->InsertText(key);
        }
        Tap(popup, kReturn);
        const char* stored = row.row == CREATE_ROW_NAME ? popup->name : popup->password;
        EXPECT_STREQ(stored, row.kept) << "row " << row.row;
    }
}

TEST_F(RoomCreateTest, CancelClosesOnlyFromTheChoiceRows) {
    for (int32_t row = 0; row < CREATE_ROW_COUNT; ++row) {
        OpenCreate(row);
        Step(popup, 0);
        Step(popup, kCancel);
        const bool textRow =
            row == CREATE_ROW_NAME || row == CREATE_ROW_PASSWORD || row == CREATE_ROW_COMMENT;
        EXPECT_EQ(popup->IsOpen(), textRow ? 1u : 0u) << "row " << row;
        if (!textRow) {
            EXPECT_EQ(field->active, 0u);
            EXPECT_EQ(field->GetTotalLength(), 0u);
        }
    }
}

TEST_F(RoomCreateTest, ConditionAndRestrictionCycleWithTheirWraps) {
    OpenCreate(CREATE_ROW_CONDITION);
    Step(popup, BUTTON_RIGHT);
    EXPECT_EQ(popup->condition, 2);
    Step(popup, BUTTON_LEFT);
    Step(popup, BUTTON_LEFT);
    EXPECT_EQ(popup->condition, 10);
    popup->row = CREATE_ROW_RESTRICTION;
    const struct {
        ButtonMask press;
        int8_t to;
    } steps[] = {{BUTTON_RIGHT, 0}, {BUTTON_LEFT, 3}, {BUTTON_LEFT, 2}, {BUTTON_RIGHT, 3}};
    for (const auto& step : steps) {
        Step(popup, step.press);
        EXPECT_EQ(popup->restriction, step.to);
        EXPECT_EQ(ReadRoomOption(*client.context.roomTemplate, 0), step.to)
            << "the template's option follows";
    }
}

TEST_F(RoomCreateTest, CreateAndChangeSendTheirExactBytes) {
    Connect();
    strcpy(popup->name, "room");
    strcpy(popup->comment, "come in");
    strcpy(popup->password, "pw");
    popup->condition = 9;
    popup->restriction = 1;
    WriteRoomOption(client.context.roomTemplate, 0, 1);
    OpenCreate(CREATE_ROW_CONFIRM);
    Step(popup, kConfirm);
    std::vector<uint8_t> create(kLobbyRoomCreateSize, 0);
    memcpy(&create[0], "room", 4);
    create[25] = 4; // the template's member limit
    memcpy(&create[27], "come in", 7);
    memcpy(&create[283], "pw", 2);
    create[293] = 9;
    create[294] = 1;
    create[295] = 1; // the restriction's value size, then its value
    create[296] = 1;
    create[423] = 1; // one member, although entries 0 and 1 both hold the creator
    for (size_t at : {size_t(425), size_t(462)})
        memcpy(&create[at], &client.context.ownUser->detail.summary, 37);
    auto expected = TestClientFrame(kLobbyKindCreateRoom, create, kLobbyInitialKey);
    EXPECT_EQ(ReadExactly(far, expected.size()), expected);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(CREATE_MSG_WAIT));
    EXPECT_EQ(popup->IsOpen(), 1u) << "the popup waits for the server's record";

    OpenChange();
    popup->row = CREATE_ROW_CONFIRM;
    client.context.messageBox.number = LOBBY_MSG_NONE;
    Step(popup, kConfirm);
    const std::vector<uint8_t> change(create.begin() + 25, create.begin() + 423);
    expected = TestClientFrame(kLobbyKindChangeRoom, change, kLobbyInitialKey);
    EXPECT_EQ(ReadExactly(far, expected.size()), expected);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_NONE));
    SocketClose(far);
}

TEST_F(RoomCreateTest, AnEmptyNameSendsNothing) {
    Connect();
    OpenCreate(CREATE_ROW_CONFIRM);
    Step(popup, kConfirm);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(CREATE_MSG_NO_NAME));
    EXPECT_EQ(client.context.messageBox.returnScene, popup);
    EXPECT_TRUE(NothingSent());
    SocketClose(far);
}

TEST_F(RoomCreateTest, TheServersRecordOpensTheRoomOrClosesItAgain) {
    Connect();
    // The server lists the room, then answers the creation with its record: the player hosts it.
    tag_KLDROOMDATA record{};
    record.id = 3;
    record.members.count = 1;
    record.members.entries[0].id = record.members.entries[1].id = 7;
    ASSERT_EQ(Deliver(1011, &record, 37), 1);
    // Hosting cannot start while the battle session is not running: the room is closed again.
    OpenCreate();
    Deliver(kLobbyKindChangeRoom, &record, sizeof record);
    auto expected = TestClientFrame(kLobbyKindCloseRoom, {}, kLobbyInitialKey);
    EXPECT_EQ(ReadExactly(far, expected.size()), expected);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(CREATE_MSG_FAILED));
    EXPECT_EQ(popup->IsOpen(), 0u);
    EXPECT_EQ(client.sceneIndex, uint32_t(LOBBY_SCENE_MAIN));

    // A record while the popup is closed changes nothing.
    Deliver(kLobbyKindChangeRoom, &record, sizeof record);
    EXPECT_TRUE(NothingSent());

    ASSERT_TRUE(NetStartup("QZV"));
    TestListener freePort; // a port nobody else holds; closed before hosting takes it
    client.context.gamePort = freePort.port;
    SocketClose(freePort.socket);
    freePort.socket = kNoSocket;
    static uint32_t entered;
    entered = 2;
    client.context.onRoomEntered = [](CLobbyClient*, uint32_t hosting) { entered = hosting; };
    OpenCreate();
    Deliver(kLobbyKindChangeRoom, &record, sizeof record);
    auto* room = static_cast<CLobbyRoomScene*>(client.scenes[LOBBY_SCENE_ROOM]);
    EXPECT_EQ(client.sceneIndex, uint32_t(LOBBY_SCENE_ROOM));
    EXPECT_EQ(room->lobbyRoom, 1u);
    EXPECT_EQ(client.context.hosting, 1u);
    EXPECT_EQ(entered, 1u);
    EXPECT_STREQ(client.context.members.entries[0].name, "creator");
    EXPECT_EQ(strlen(room->ownId), 44u);
    EXPECT_EQ(popup->IsOpen(), 0u);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_NONE));

    // The host asking for its own room's record opens the change form; a guest sees the room.
    Deliver(kLobbyKindRoomRecord, &record, sizeof record);
    EXPECT_EQ(popup->IsOpen(), 1u);
    EXPECT_EQ(popup->mode, uint32_t(ROOM_CREATE_CHANGE));
    EXPECT_EQ(popup->row, CREATE_ROW_CONDITION);
    Deliver(kLobbyKindChangeRoom, &record, sizeof record);
    EXPECT_EQ(popup->IsOpen(), 0u) << "the changed record closes the host's popup";
    client.context.hosting = 0;
    static uint32_t shown;
    shown = 0;
    client.context.hooks.openRoomInformation = [](CLobbyClient*, uint32_t roomId) { shown = roomId; };
    Deliver(kLobbyKindRoomRecord, &record, sizeof record);
    EXPECT_EQ(shown, 3u) << "a member who does not host sees the room's information";
    EXPECT_EQ(popup->IsOpen(), 0u);
    client.context.onRoomEntered = nullptr;
    SocketClose(far);
}
} // namespace
