/*
 * Runs the lobby's main scene, whose three tabs for users, rooms and chat share one set of
 * buttons. A step feeds buttons or key codes to the scene, and the tests then check cursors, the
 * message box, the text field and the frames the server side received. Answers to a message box
 * come back through OnNotify, and room creation is reported through a hook. Chat goes round by the
 * server: a typed line is sent, and the log grows when a chat frame passes the client's
 * dispatcher. Tests that expect sent frames call Connect first.
 */
#include "lobby/lobby_main_scene.h"

#include "lobby/lobby_input.h"

#include "lobby_connected_fixture.h"
#include "net/net_lock.h"
#include "ui/ime_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {
constexpr uint8_t kReturn = 0x1C, kLeftShift = 0x2A;

// The hook below is a lambda that captures nothing, so it records its calls here; SetUp empties
// the text for each test.
std::string openedCreate;

class MainSceneTest : public LobbyConnectedFixture {
  protected:
    CLobbyMainScene* scene = nullptr;

    void SetUp() override {
        LobbyConnectedFixture::SetUp();
        scene = static_cast<CLobbyMainScene*>(client.scenes[LOBBY_SCENE_MAIN]);
        ASSERT_NE(scene, nullptr);
        client.sceneIndex = LOBBY_SCENE_MAIN;
        snprintf(client.context.ownUser->detail.summary.name, 25, "%s", "me");
        openedCreate.clear();
        client.context.hooks.openRoomCreate = [](CLobbyClient*, uint32_t mode, int32_t row) {
            openedCreate += "create(" + std::to_string(mode) + "," + std::to_string(row) + ")";
        };
    }
    void ClearLists() {
        // The lists hold pointers, and Resize(0) loses the count, so the entries are deleted
        // before the lists are cut.
        for (uint32_t i = 0; i < client.context.users->count; i++)
            delete client.context.users->items[i];
        for (uint32_t i = 0; i < client.context.rooms->count; i++)
            delete client.context.rooms->items[i];
        client.context.users->Resize(0);
        client.context.rooms->Resize(0);
    }
    // A chat line from the server, through the client's dispatcher.
    void DeliverChat(char mark) {
        // A zeroed record keeps both strings terminated: the name starts at byte 0 and the text at
        // byte 25. The line is scrambled with the session key because the dispatcher undoes that,
        // and the dispatcher is called with the client's lock held.
        std::vector<uint8_t> line(sizeof(tag_KLDCHATLINE), 0);
        line[0] = 'n';
        line[25] = uint8_t(mark);
        ScramblePacket(line.data(), uint32_t(line.size()), client.sessionKey);
        NetLockHeld held(client.lock);
        ASSERT_EQ(client.DispatchFrame(line.data(), 0, 1020, uint32_t(line.size())), 1);
    }
};

TEST_F(MainSceneTest, UpAndDownMoveTheCursorAndScrollEachPanel) {
    // The rows follow from a page of 31 entries: with the first row at 0 the view ends at index
    // 30, so a press down from there gives cursor 31 and first row 1. Of 40 users the last is 39,
    // reached with first row 9. Cursors are not pulled back when a list shrinks: with 3 users
    // left, 10 moves up to 9 and refuses to move down.
    const struct {
        const char* name;
        int32_t tab;
        uint32_t count; // entries of the panel's list, or lines of the chat log
        int32_t cursor, first;
        ButtonMask press;
        int32_t cursorAfter, firstAfter;
    } rows[] = {
        {"users: down off the last shown row scrolls", LOBBY_TAB_USERS, 40, 30, 0, BUTTON_DOWN, 31, 1},
        {"users: down inside the view", LOBBY_TAB_USERS, 40, 5, 0, BUTTON_DOWN, 6, 0},
        {"users: down on the last user stays", LOBBY_TAB_USERS, 40, 39, 9, BUTTON_DOWN, 39, 9},
        {"users: up above the view scrolls back", LOBBY_TAB_USERS, 40, 9, 9, BUTTON_UP, 8, 8},
        {"users: up on the first user stays", LOBBY_TAB_USERS, 40, 0, 0, BUTTON_UP, 0, 0},
        {"users: an empty list", LOBBY_TAB_USERS, 0, 0, 0, BUTTON_DOWN, 0, 0},
        {"users: a cursor past a shrunken list only moves up", LOBBY_TAB_USERS, 3, 10, 0, BUTTON_UP, 9, 0},
        {"users: down past a shrunken list stays", LOBBY_TAB_USERS, 3, 10, 0, BUTTON_DOWN, 10, 0},
        {"rooms: down off the last shown row scrolls", LOBBY_TAB_ROOMS, 32, 30, 0, BUTTON_DOWN, 31, 1},
        {"rooms: a single room", LOBBY_TAB_ROOMS, 1, 0, 0, BUTTON_DOWN, 0, 0},
        {"rooms: up", LOBBY_TAB_ROOMS, 5, 3, 0, BUTTON_UP, 2, 0},
        {"chat: down", LOBBY_TAB_CHAT, 10, 3, 0, BUTTON_DOWN, 4, 0},
        {"chat: down at the last line stays", LOBBY_TAB_CHAT, 10, 9, 0, BUTTON_DOWN, 9, 0},
        {"chat: down in an empty log stays", LOBBY_TAB_CHAT, 0, 0, 0, BUTTON_DOWN, 0, 0},
        {"chat: up at the first line stays", LOBBY_TAB_CHAT, 10, 0, 0, BUTTON_UP, 0, 0},
        {"chat: up", LOBBY_TAB_CHAT, 10, 4, 0, BUTTON_UP, 3, 0},
    };
    for (const auto& row : rows) {
        ClearLists();
        client.lobbyChat.count = 0;
        for (uint32_t i = 0; i < row.count; i++) {
            if (row.tab == LOBBY_TAB_USERS) AddLobbyUser(client, i + 1, "user");
            if (row.tab == LOBBY_TAB_ROOMS) AddLobbyRoom(client, i + 1, "room");
        }
        if (row.tab == LOBBY_TAB_CHAT) client.lobbyChat.count = row.count;
        scene->tab = row.tab;
        int32_t& cursor = row.tab == LOBBY_TAB_USERS   ? scene->userCursor
                          : row.tab == LOBBY_TAB_ROOMS ? scene->roomCursor
                                                       : scene->chatView;
        // Chat has no first row of its own; for it this is the rooms' one, which must stay at 0.
        int32_t& first = row.tab == LOBBY_TAB_USERS ? scene->firstUserRow : scene->firstRoomRow;
        cursor = row.cursor;
        first = row.first;
        Step(scene, row.press);
        EXPECT_EQ(cursor, row.cursorAfter) << row.name;
        EXPECT_EQ(first, row.firstAfter) << row.name;
        EXPECT_EQ(scene->tab, row.tab) << row.name;
        scene->Draw(nullptr); // every shown index is tested against the list
    }
}

TEST_F(MainSceneTest, LeftAndRightWrapTheTabsAndTheChatTabOwnsTheField) {
    CImeInput* field = client.context.textField;
    ASSERT_NE(field, nullptr);
    // Right goes from rooms to chat to users and round again, and left goes the other way.
    const struct {
        int32_t from;
        ButtonMask press;
        int32_t to;
    } rows[] = {
        {LOBBY_TAB_ROOMS, BUTTON_LEFT, LOBBY_TAB_USERS}, {LOBBY_TAB_USERS, BUTTON_RIGHT, LOBBY_TAB_ROOMS},
        {LOBBY_TAB_ROOMS, BUTTON_RIGHT, LOBBY_TAB_CHAT}, {LOBBY_TAB_CHAT, BUTTON_RIGHT, LOBBY_TAB_USERS},
        {LOBBY_TAB_USERS, BUTTON_LEFT, LOBBY_TAB_CHAT},  {LOBBY_TAB_CHAT, BUTTON_LEFT, LOBBY_TAB_ROOMS},
    };
    for (const auto& row : rows) {
        scene->tab = row.from;
        Step(scene, row.press);
        EXPECT_EQ(scene->tab, row.to) << row.from << " -> " << row.to;
        // The field follows the tab in the same step, opened for two lines of 40 bytes on chat and
        // closed elsewhere.
        EXPECT_EQ(field->active != 0, row.to == LOBBY_TAB_CHAT) << row.from << " -> " << row.to;
        if (row.to == LOBBY_TAB_CHAT) {
            EXPECT_EQ(field->maxLines, 2);
            EXPECT_EQ(field->multiLine, 1u);
            EXPECT_EQ(field->bytesPerLine, 40);
            EXPECT_FLOAT_EQ(field->lineHeight, 20.0f);
        }
    }
    // A tab change ends the frame: the confirm pressed with it selects nothing.
    Connect();
    // With a user listed, a confirm acted on after the tab change would ask for that user's
    // details, so the unchanged message box shows that it was not.
    AddLobbyUser(client, 5, "user");
    scene->tab = LOBBY_TAB_CHAT;
    Step(scene, BUTTON_RIGHT | kConfirm);
    EXPECT_EQ(scene->tab, LOBBY_TAB_USERS);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_NONE));
    // While the chat field holds text the panel keeps the focus.
    scene->tab = LOBBY_TAB_CHAT;
    // An idle step opens the field before text is put in it.
    Step(scene, 0);
    field->SetText("typing");
    Step(scene, BUTTON_RIGHT);
    EXPECT_EQ(scene->tab, LOBBY_TAB_CHAT);
    EXPECT_TRUE(NothingSent());
}

TEST_F(MainSceneTest, ConfirmAsksForTheSelectedUserOrRoom) {
    Connect();
    AddLobbyUser(client, 41, "user");
    CLobbyRoom* open = AddLobbyRoom(client, 51, "open");
    CLobbyRoom* locked = AddLobbyRoom(client, 52, "locked");
    locked->data.hasPassword = 1;
    // A list entry the client could not fill.
    client.context.rooms->Resize(3);
    client.context.rooms->SetAt(nullptr, 2);
    (void)open;
    // A password room asks for its password first and sends nothing. The exception is the player's
    // own room seen from inside: id 52 equals ownRoomId and the room scene is current, so the
    // details are requested straight away. From the lobby the same id still brings the password
    // box.
    const struct {
        const char* name;
        int32_t tab, cursor;
        uint32_t sceneIndex, ownRoomId;
        uint32_t message;
        uint16_t kind; // 0: nothing sent
        uint32_t id;
    } rows[] = {
        {"a user", LOBBY_TAB_USERS, 0, LOBBY_SCENE_MAIN, 0, kLobbyMsgUserDetailsWait, kLobbyKindUserDetails,
         41},
        {"past the user list", LOBBY_TAB_USERS, 1, LOBBY_SCENE_MAIN, 0, LOBBY_MSG_NONE, 0, 0},
        {"a negative user cursor", LOBBY_TAB_USERS, -1, LOBBY_SCENE_MAIN, 0, LOBBY_MSG_NONE, 0, 0},
        {"a room without a password", LOBBY_TAB_ROOMS, 0, LOBBY_SCENE_MAIN, 0, kLobbyMsgRoomDetailsWait,
         kLobbyKindRoomRecord, 51},
        {"a room with a password", LOBBY_TAB_ROOMS, 1, LOBBY_SCENE_MAIN, 0, kLobbyMsgRoomPassword, 0, 52},
        {"the own password room from inside it", LOBBY_TAB_ROOMS, 1, LOBBY_SCENE_ROOM, 52,
         kLobbyMsgRoomDetailsWait, kLobbyKindRoomRecord, 52},
        {"the own password room from the lobby", LOBBY_TAB_ROOMS, 1, LOBBY_SCENE_MAIN, 52,
         kLobbyMsgRoomPassword, 0, 52},
        {"an empty entry", LOBBY_TAB_ROOMS, 2, LOBBY_SCENE_MAIN, 0, LOBBY_MSG_NONE, 0, 0},
        {"past the room list", LOBBY_TAB_ROOMS, 7, LOBBY_SCENE_MAIN, 0, LOBBY_MSG_NONE, 0, 0},
        {"the chat panel", LOBBY_TAB_CHAT, 0, LOBBY_SCENE_MAIN, 0, LOBBY_MSG_NONE, 0, 0},
    };
    for (const auto& row : rows) {
        // The rows share one scene and client, so the box of the previous row is taken down first.
        client.context.messageBox.number = LOBBY_MSG_NONE;
        client.sceneIndex = row.sceneIndex;
        client.context.ownRoom->data.id = row.ownRoomId;
        scene->tab = row.tab;
        (row.tab == LOBBY_TAB_USERS ? scene->userCursor : scene->roomCursor) = row.cursor;
        Step(scene, kConfirm);
        EXPECT_EQ(client.context.messageBox.number, row.message) << row.name;
        if (row.message != LOBBY_MSG_NONE) {
            EXPECT_EQ(client.context.messageBox.returnScene, scene) << row.name;
        }
        // The password box remembers the room by id and not by list index, so it still means the
        // same room if the list changes meanwhile.
        if (row.message == kLobbyMsgRoomPassword) {
            EXPECT_EQ(client.context.messageBox.records[kLobbyMsgRoomPassword].choice, int32_t(row.id))
                << row.name;
        }
        if (row.kind)
            ExpectSent(row.kind, TestU32(row.id), row.name);
        else
            EXPECT_TRUE(NothingSent()) << row.name;
    }
    client.context.rooms->Resize(2);
}

TEST_F(MainSceneTest, TheLobbyMenuLeadsToRoomCreationOrLeaving) {
    client.sceneIndex = LOBBY_SCENE_ROOM; // the room scene runs this input under its overlay
    Step(scene, LOBBY_MENU);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_NONE));
    client.sceneIndex = LOBBY_SCENE_MAIN;
    Step(scene, LOBBY_MENU);
    EXPECT_EQ(client.context.messageBox.number, kLobbyMsgLobbyMenu);
    EXPECT_EQ(client.context.messageBox.returnScene, scene);

    // OnNotify receives a pointer to the choice: 0 and 1 are create and leave in the menu, and no
    // and yes in the question that leave brings up.
    int32_t create = 0, leave = 1, no = 0, yes = 1;
    scene->OnNotify(kLobbyMsgLobbyMenu, &create);
    EXPECT_EQ(openedCreate, "create(0,0)");
    scene->OnNotify(kLobbyMsgLobbyMenu, &leave);
    EXPECT_EQ(client.context.messageBox.number, kLobbyMsgNetworkEnd);
    scene->OnNotify(kLobbyMsgNetworkEnd, &no);
    EXPECT_EQ(client.leave, 0u);
    // A null choice counts as no.
    scene->OnNotify(kLobbyMsgNetworkEnd, nullptr);
    EXPECT_EQ(client.leave, 0u);
    scene->OnNotify(kLobbyMsgNetworkEnd, &yes);
    EXPECT_EQ(client.leave, 1u);
    client.context.hooks.openRoomCreate = nullptr; // room creation not made: the menu does nothing
    scene->OnNotify(kLobbyMsgLobbyMenu, &create);
    EXPECT_EQ(openedCreate, "create(0,0)");
}

TEST_F(MainSceneTest, ReturnSendsTheTypedLineWhichReachesTheLogOnlyFromTheServer) {
    Connect();
    CImeInput* field = client.context.textField;
    scene->tab = LOBBY_TAB_CHAT;
    Step(scene, 0);
    ASSERT_TRUE(field->active);
    Step(scene, 0, {kReturn});
    EXPECT_TRUE(NothingSent()) << "an empty field sends nothing";
    field->SetText("hello");
    // An idle step between two presses lets Return go, so that the next one is a new press.
    Step(scene, 0);
    Step(scene, 0, {kReturn, kLeftShift});
    EXPECT_TRUE(NothingSent()) << "Shift and Return types a line feed instead";
    Step(scene, 0);
    Step(scene, 0, {kReturn});
    tag_KLDCHATLINE line{};
    strcpy(line.name, "me");
    strcpy(line.text, "hello");
    ExpectSent(kLobbyKindLobbyChat, TestBytes(line), "the typed line");
    EXPECT_EQ(field->GetTotalLength(), 0u);
    // Nothing is logged on sending; the line would appear when the server's chat frame arrives.
    EXPECT_EQ(client.lobbyChat.count, 0u);
    // Leaving the panel closes the field.
    Step(scene, BUTTON_RIGHT);
    EXPECT_FALSE(field->active);
}

TEST_F(MainSceneTest, TheChatViewFollowsNewLinesOnlyAtTheEnd) {
    // Eight lines are shown, so the end is at count - 8. With 20 lines a view of 12 is there and
    // moves to 21 - 8 = 13, while 5 is further up and stays. A full log of 60 drops its oldest
    // line, the count does not grow, and the view stays at 52.
    const struct {
        const char* name;
        uint32_t lines; // already in the log
        int32_t view;
        int32_t viewAfter;
    } rows[] = {
        {"the view shows the end", 8, 0, 1},
        {"the view shows the end of a longer log", 20, 12, 13},
        {"the view further up", 20, 5, 5},
        {"a short log", 3, 0, 0},
        {"a full log rolls under the view", 60, 52, 52},
    };
    for (const auto& row : rows) {
        client.lobbyChat.count = 0;
        for (uint32_t i = 0; i < row.lines; i++)
            DeliverChat(char('a' + i % 26));
        // Set after filling, since the deliveries above may have moved the view.
        scene->chatView = row.view;
        DeliverChat('Z');
        EXPECT_EQ(scene->chatView, row.viewAfter) << row.name;
        EXPECT_EQ(client.lobbyChat.count, std::min(row.lines + 1, kLobbyChatLines)) << row.name;
        EXPECT_EQ(client.lobbyChat.lines[client.lobbyChat.count - 1].text[0], 'Z') << row.name;
        scene->Draw(nullptr);
    }
    // The last row filled the log from 'a' on, so one more line leaves 'b' first.
    EXPECT_EQ(client.lobbyChat.lines[0].text[0], 'b') << "the oldest line dropped";
}

TEST(LobbyScrollBarOffset, StaysOnItsTrack) {
    // The offset is v / n of the track, so 1 of 2 gives 271 of 542. An n of zero or less gives 0,
    // and a v above n stops at 542.
    const struct {
        int32_t n, v;
        float offset;
    } rows[] = {
        {9, 0, 0.0f},   {9, 9, 542.0f}, {2, 1, 271.0f},
        {1, 1, 542.0f}, {-20, 5, 0.0f}, // a list that shrank below one page with its first row still down
        {0, 3, 0.0f},   {4, 9, 542.0f}, // a view past the end
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(LobbyScrollBarOffset(row.n, row.v, 542.0f), row.offset) << row.n << "," << row.v;
}
} // namespace
