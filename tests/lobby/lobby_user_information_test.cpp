/*
 * Drives the user information popup through injected input, with no server, and checks the win
 * rate arithmetic. The fixture makes the player the host of a room holding one other user, with a
 * third user outside it. Tests open the popup through the client's hooks, advance it a frame at a
 * time, and read its state and the shared message box. The removal test adds a loopback socket
 * pair to see what the client sends.
 */
#include "lobby/lobby_user_information.h"

#include "lobby_screen_fixture.h"
#include "lobby_test_frames.h"
#include "lobby_test_socket.h"

#include <gtest/gtest.h>

namespace {
constexpr uint32_t kOwnId = 1, kMemberId = 2, kStrangerId = 3;

class UserInformationTest : public LobbyScreenFixture {
  protected:
    CLobbyUserInformation* popup = nullptr;
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        popup = static_cast<CLobbyUserInformation*>(client.context.popups[LOBBY_POPUP_USER_INFORMATION]);
        ASSERT_NE(popup, nullptr);
        client.context.ownUser->detail.summary.id = kOwnId;
        for (uint32_t id : {kOwnId, kMemberId, kStrangerId})
            AddLobbyUser(client, id, "user");
        // Entry 1 is expected to pass as a member although count is 1 with two entries filled.
        tag_KLDROOMMEMBERS& members = client.context.ownRoom->data.members;
        members.entries[0].id = kOwnId;
        members.entries[1].id = kMemberId;
        members.count = 1;
        client.context.hosting = 1;
        client.sceneIndex = LOBBY_SCENE_ROOM;
    }
    void Open(uint32_t id) { client.context.hooks.openUserInformation(&client, id, 1); }
};

TEST_F(UserInformationTest, RemovalIsOfferedOnlyForOthersInTheOwnRoom) {
    const struct {
        const char* name;
        uint32_t id;
        bool toggles;
        bool asks; // confirm on the selected removal asks message 20
    } rows[] = {
        {"the player's own record", kOwnId, false, false},
        {"a member of the own room", kMemberId, true, true},
        {"a user outside the room", kStrangerId, true, false},
    };
    for (const auto& row : rows) {
        // The popup and message box carry over between rows: the member's row leaves its question
        // set, which would fail the stranger's row.
        client.context.messageBox.number = LOBBY_MSG_NONE;
        Open(row.id);
        EXPECT_EQ(popup->IsOpen(), 1u) << row.name;
        Step(popup, BUTTON_DOWN);
        EXPECT_EQ(popup->kickSelected, row.toggles ? 1u : 0u) << row.name;
        Step(popup, kConfirm);
        EXPECT_EQ(client.context.messageBox.number, row.asks ? kLobbyMsgUserKick : uint32_t(LOBBY_MSG_NONE))
            << row.name;
        EXPECT_EQ(popup->IsOpen(), row.asks ? 1u : 0u) << row.name;
        if (row.asks) {
            EXPECT_EQ(client.context.messageBox.returnScene, popup);
        }
    }
    Open(kMemberId);
    Step(popup, kCancel);
    EXPECT_EQ(popup->IsOpen(), 0u);
}

TEST_F(UserInformationTest, AConfirmedRemovalSendsTheUserAndCloses) {
    TestListener server;
    int near, far;
    ASSERT_TRUE(server.ConnectPair(&near, &far));
    client.socket = near;
    Open(kMemberId);
    int32_t no = 0, yes = 1;
    // The answer is handed straight to OnNotify, 0 for no and 1 for yes, so no message box has to
    // run.
    popup->OnNotify(kLobbyMsgUserKick, &no);
    EXPECT_EQ(popup->IsOpen(), 1u) << "answering no keeps the popup";
    EXPECT_NE(SocketWaitReadable(far, 50), 1);
    popup->OnNotify(kLobbyMsgUserKick, &yes);
    EXPECT_EQ(popup->IsOpen(), 0u);
    // 14 bytes: start marker, 8 header bytes, the id as 02 00 00 00, end marker.
    const auto expected = TestClientFrame(kLobbyKindKickUser, TestU32(kMemberId), kLobbyInitialKey);
    EXPECT_EQ(ReadExactly(far, expected.size()), expected);
    SocketClose(far);
}

TEST_F(UserInformationTest, TheLobbyFormClosesWhenTheUserLeavesTheMemberFormStays) {
    Open(kStrangerId);
    // Index 2 is the stranger, added third in SetUp. The list holds pointers, so the user is
    // deleted while its entry can still be reached.
    delete *client.context.users->GetAt(2); // the user leaves, as the server's message does it
    client.context.users->RemoveAt(2);
    EXPECT_EQ(Step(popup, 0), 1u);
    EXPECT_EQ(popup->IsOpen(), 0u);
    tag_KLDPEERMEMBER member{};
    memset(member.name, 'x', sizeof member.name); // not terminated: the popup ends it
    client.context.hooks.openMemberInformation(&client, member);
    Step(popup, 0);
    EXPECT_EQ(popup->IsOpen(), 1u);
    EXPECT_EQ(popup->form, 0u);
    EXPECT_EQ(popup->member.name[sizeof member.name - 1], 0);
    Step(popup, kConfirm);
    EXPECT_EQ(popup->IsOpen(), 0u);
}

// The total takes in all three counters: 3 of 3+0+1 gives 75, and 2 of 3 gives 66, not 67. No
// games gives 0 rather than a division by zero, and the last row's sum of 8000000000 does not fit
// 32 bits.
TEST(LobbyWinRate, TruncatedPercentOfTheFirstCounter) {
    const struct {
        uint32_t counters[3];
        int32_t rate;
    } rows[] = {
        {{0, 0, 0}, 0},
        {{1, 2, 0}, 33},
        {{3, 0, 1}, 75},
        {{2, 1, 0}, 66},
        {{4000000000u, 4000000000u, 0}, 50},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LobbyWinRate(row.counters), row.rate)
            << row.counters[0] << "/" << row.counters[1] << "/" << row.counters[2];
}
} // namespace
