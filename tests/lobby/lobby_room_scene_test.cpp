#include "lobby/lobby_room_scene.h"

#include "lobby/lobby_input.h"
#include "lobby/lobby_net_link.h"
#include "lobby/lobby_room_create.h"
#include "lobby_screen_fixture.h"
#include "lobby_test_frames.h"
#include "lobby_test_socket.h"
#include "net/net_lobby_link.h"
#include "ui/ime_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr uint8_t kReturn = 0x1C, kLeftShift = 0x2A, kF1 = 0x3B;

// What the scene sent to the battle session's peers, and the session's other calls.
struct SentToPeers {
    uint16_t kind;
    std::vector<uint8_t> payload;
};
std::vector<SentToPeers> peerSends;
uint32_t stopHostingCalls = 0;
uint32_t connectedPeers = 0;
const CLobbyRoomPeers kRecordingPeers = {
    [](const void* payload, int32_t size, uint16_t kind) -> int32_t {
        const auto* bytes = static_cast<const uint8_t*>(payload);
        peerSends.push_back({kind, std::vector<uint8_t>(bytes, bytes + size)});
        return 0;
    },
    [] { ++stopHostingCalls; },
    []() -> uint32_t { return connectedPeers; },
};

// Stands for the main lobby while it slides over the room: counts the frames it is given.
class CountingScene : public CLobbySceneBase {
  public:
    uint32_t updates = 0;
    LIBRARY_CLASS_SLOTS(CountingScene, "CountingScene", 92)
    uint32_t Update(uintptr_t) override {
        ++updates;
        return 1;
    }
};

tag_KLDCHATLINE Line(const char* name, const char* text) {
    tag_KLDCHATLINE line{};
    strcpy(line.name, name);
    strcpy(line.text, text);
    return line;
}

class RoomSceneTest : public LobbyScreenFixture {
  protected:
    CLobbyRoomScene* room = nullptr;
    CNetLobbyLink link{};
    CImeInput* field = nullptr;
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        room = static_cast<CLobbyRoomScene*>(client.scenes[LOBBY_SCENE_ROOM]);
        ASSERT_NE(room, nullptr);
        room->peers = kRecordingPeers;
        peerSends.clear();
        stopHostingCalls = 0;
        connectedPeers = 0;
        field = client.context.textField;
        FillLobbyNetLink(&client, &link);
        strcpy(client.context.ownUser->detail.summary.name, "me");
        client.sceneIndex = LOBBY_SCENE_ROOM;
    }
    void Receive(uint32_t kind, const void* payload, int32_t size, bool fromHost) {
        link.roomMessage(link.client, kind, static_cast<const uint8_t*>(payload), size, fromHost);
    }
    // A lobby room of the server with count members, user ids 100 on in entries 1 on.
    void LobbyRoomWith(int16_t count) {
        room->lobbyRoom = 1;
        tag_KLDROOMMEMBERS& members = client.context.ownRoom->data.members;
        members.count = count;
        members.entries[0].id = 100;
        for (int i = 0; i < count; ++i)
            members.entries[1 + i].id = uint32_t(100 + i);
    }
    int far = kNoSocket;
    TestListener server;
    void Connect() {
        int near;
        ASSERT_TRUE(server.ConnectPair(&near, &far));
        client.socket = near;
    }
    void ExpectLobbyFrame(uint16_t kind, const std::vector<uint8_t>& payload) {
        const auto expected = TestClientFrame(kind, payload, kLobbyInitialKey);
        EXPECT_EQ(ReadExactly(far, expected.size()), expected) << "kind " << kind;
    }
};

TEST_F(RoomSceneTest, EnteringAsHostOrGuestSetsUpTheRoom) {
    static std::vector<uint32_t> entered;
    entered.clear();
    client.context.onRoomEntered = [](CLobbyClient*, uint32_t hosting) { entered.push_back(hosting); };
    client.roomChat.count = 3;
    room->chatView = room->firstRow = room->selectedRow = 2;
    room->focus = 0;
    room->EnterAsHost("host name", nullptr);
    const tag_KLDPEERMEMBERBLOCK& block = client.context.members;
    EXPECT_EQ(client.context.hosting, 1u);
    EXPECT_EQ(block.count, 1);
    EXPECT_STREQ(block.entries[0].name, "host name");
    EXPECT_EQ(strlen(block.entries[0].id), 44u);
    EXPECT_STREQ(room->ownId, block.entries[0].id);
    EXPECT_STREQ(room->hostId, block.entries[0].id);
    EXPECT_EQ(client.context.ownMemberIndex, 0u);
    EXPECT_EQ(client.roomChat.count, 0u);
    EXPECT_EQ(room->chatView + room->firstRow + room->selectedRow, 0);
    EXPECT_EQ(room->focus, 1);
    room->EnterAsHost("again", "given-id");
    EXPECT_STREQ(room->ownId, "given-id");

    client.context.ownMemberIndex = 5;
    client.roomChat.count = 2;
    room->EnterAsGuest();
    EXPECT_EQ(client.context.hosting, 0u);
    EXPECT_EQ(client.context.members.count, 0);
    EXPECT_STREQ(room->ownId, "");
    EXPECT_STREQ(room->hostId, "");
    EXPECT_EQ(client.roomChat.count, 0u);
    EXPECT_EQ(client.context.ownMemberIndex, 5u) << "a guest's index waits for the host's list";
    EXPECT_EQ(entered, (std::vector<uint32_t>{1, 1, 0}));
    client.context.onRoomEntered = nullptr;
}

TEST_F(RoomSceneTest, TheHostRelaysChatAndAGuestSeesItsLineOnlyFromTheRelay) {
    const struct {
        bool host;
        bool ownLine; // typed here, or received from a peer
        size_t sends;
        uint32_t logged;
    } rows[] = {
        {true, true, 1, 1},   // the host's own line: sent once, shown once
        {false, true, 1, 0},  // a guest's own line waits for the relay
        {true, false, 1, 1},  // the host relays a peer's line, sender included, and shows it
        {false, false, 0, 1}, // a guest shows a relayed line
    };
    for (const auto& row : rows) {
        row.host ? room->EnterAsHost("me", nullptr) : room->EnterAsGuest();
        peerSends.clear();
        const tag_KLDCHATLINE line = Line(row.ownLine ? "me" : "peer", "hello");
        if (row.ownLine)
            room->SendChat(line);
        else
            Receive(kRoomKindChat, &line, sizeof line, true);
        ASSERT_EQ(peerSends.size(), row.sends) << "host " << row.host << " own " << row.ownLine;
        if (row.sends) {
            EXPECT_EQ(peerSends[0].kind, kRoomKindChat);
            EXPECT_EQ(peerSends[0].payload.size(), sizeof line);
        }
        EXPECT_EQ(client.roomChat.count, row.logged) << "host " << row.host << " own " << row.ownLine;
    }
    // A line of the wrong size, or with its texts unterminated, never overruns the log.
    room->EnterAsGuest();
    tag_KLDCHATLINE full;
    memset(&full, 'x', sizeof full);
    Receive(kRoomKindChat, &full, sizeof full - 1, true);
    EXPECT_EQ(client.roomChat.count, 0u);
    Receive(kRoomKindChat, &full, sizeof full, false);
    ASSERT_EQ(client.roomChat.count, 1u);
    EXPECT_EQ(strlen(client.roomChat.lines[0].name), sizeof full.name - 1);
    EXPECT_EQ(strlen(client.roomChat.lines[0].text), sizeof full.text - 1);
}

TEST_F(RoomSceneTest, TheLogDropsItsOldestLineAndTheViewFollowsTheEnd) {
    room->EnterAsGuest();
    const struct {
        uint32_t lines;
        int32_t view;
        int32_t after;
    } rows[] = {{10, 2, 3}, {10, 0, 0}, {60, 52, 52}, {0, 0, 0}};
    for (const auto& row : rows) {
        client.roomChat.count = 0;
        for (uint32_t i = 0; i < row.lines; ++i) {
            const std::string text = "line " + std::to_string(i);
            AppendChatLine(&client.roomChat, Line("p", text.c_str()), nullptr);
        }
        room->chatView = row.view;
        room->OnRoomChat(Line("p", "new"));
        EXPECT_EQ(room->chatView, row.after) << row.lines << " lines, view " << row.view;
    }
    client.roomChat.count = 0;
    for (int i = 0; i < 61; ++i) {
        const std::string text = "line " + std::to_string(i);
        room->OnRoomChat(Line("p", text.c_str()));
    }
    EXPECT_EQ(client.roomChat.count, 60u);
    EXPECT_STREQ(client.roomChat.lines[0].text, "line 1");
    EXPECT_STREQ(client.roomChat.lines[59].text, "line 60");
}

TEST_F(RoomSceneTest, TheHostsMemberListGivesEachReceiverItsIndex) {
    auto block = [](int16_t count, const char* id2) {
        tag_KLDPEERMEMBERBLOCK b{};
        b.count = count;
        strcpy(b.entries[0].id, "host");
        strcpy(b.entries[1].id, "other");
        strcpy(b.entries[2].id, id2);
        memset(b.entries[3].name, 'n', sizeof b.entries[3].name); // unterminated
        return b;
    };
    const struct {
        const char* name;
        tag_KLDPEERMEMBERBLOCK sent;
        bool fromHost;
        int32_t size;
        int16_t count;
        uint32_t index;
    } rows[] = {
        {"own entry found", block(4, "mine"), true, 658, 4, 2},
        {"no own entry: index past the members", block(4, "else"), true, 658, 4, 4},
        {"own entry beyond the count", block(2, "mine"), true, 658, 2, 2},
        {"a count past eight", block(300, "mine"), true, 658, 8, 2},
        {"a negative count", block(-5, "mine"), true, 658, 0, 0},
        {"from a guest: dropped", block(4, "mine"), false, 658, 0, 9},
        {"short: dropped", block(4, "mine"), true, 657, 0, 9},
    };
    for (const auto& row : rows) {
        room->EnterAsGuest();
        strcpy(room->ownId, "mine");
        client.context.ownMemberIndex = 9;
        Receive(kRoomKindMembers, &row.sent, row.size, row.fromHost);
        EXPECT_EQ(client.context.members.count, row.count) << row.name;
        EXPECT_EQ(client.context.ownMemberIndex, row.index) << row.name;
        EXPECT_EQ(client.context.members.entries[3].name[24], 0) << row.name;
    }
    // The host keeps its own list; a guest without an identifier matches no empty entry.
    room->EnterAsHost("me", "hostid");
    const tag_KLDPEERMEMBERBLOCK other = block(3, "mine");
    Receive(kRoomKindMembers, &other, sizeof other, true);
    EXPECT_EQ(client.context.members.count, 1);
    room->EnterAsGuest();
    tag_KLDPEERMEMBERBLOCK empty{};
    empty.count = 2;
    Receive(kRoomKindMembers, &empty, sizeof empty, true);
    EXPECT_EQ(client.context.ownMemberIndex, 2u);

    room->EnterAsHost("me", "hostid");
    peerSends.clear();
    link.sendMemberList(link.client);
    ASSERT_EQ(peerSends.size(), 1u);
    EXPECT_EQ(peerSends[0].kind, kRoomKindMembers);
    EXPECT_EQ(peerSends[0].payload.size(), 658u);
}

TEST_F(RoomSceneTest, ResultsCountOnTheirEntryOnly) {
    const struct {
        const char* id; // null: the own entry
        uint32_t result;
        uint32_t ownIndex;
        int entry; // the counted entry, -1 none
    } rows[] = {
        {nullptr, 0, 1, 1}, {nullptr, 2, 0, 0},  {"b", 1, 0, 1},
        {"zz", 1, 0, -1},   {nullptr, 3, 0, -1}, {nullptr, 0, 2, -1}, // past the member count
        {"", 0, 0, -1},                                               // an empty identifier matches no member
    };
    for (const auto& row : rows) {
        tag_KLDPEERMEMBERBLOCK& block = client.context.members;
        block = {};
        block.count = 2;
        strcpy(block.entries[0].id, "a");
        strcpy(block.entries[1].id, "b");
        client.context.ownMemberIndex = row.ownIndex;
        room->CountMemberResult(row.id, row.result);
        for (int e = 0; e < 3; ++e)
            for (uint32_t r = 0; r < 3; ++r)
                EXPECT_EQ(uint32_t(block.entries[e].counters[r]), e == row.entry && r == row.result ? 1u : 0u)
                    << (row.id ? row.id : "own") << " result " << row.result << " entry " << e;
    }
    // The battle counts the own result through the link; a peer's reported result is dropped.
    client.context.members = {};
    client.context.members.count = 1;
    client.context.ownMemberIndex = 0;
    link.countOwnResult(link.client, 1);
    const uint32_t result = 0;
    Receive(kRoomKindResult, &result, 4, false);
    EXPECT_EQ(uint32_t(client.context.members.entries[0].counters[0]), 0u);
    EXPECT_EQ(uint32_t(client.context.members.entries[0].counters[1]), 1u);
}

TEST_F(RoomSceneTest, TheBattlesResultGoesToTheLobbyServerWhileConnected) {
    ASSERT_NE(link.reportResult, nullptr);
    // No connection: nothing to send to, and nothing breaks.
    link.reportResult(link.client, 1);
    Connect();
    for (uint32_t result : {0u, 1u, 2u}) {
        link.reportResult(link.client, result);
        ExpectLobbyFrame(1016, TestU32(result));
    }
    SocketClose(far);
}

TEST_F(RoomSceneTest, OnlyTheHostSetsTheRoomGameFlag) {
    const uint32_t one = 1;
    Receive(kRoomKindGameFlag, &one, 4, false);
    EXPECT_EQ(client.roomGameFlag, 0u);
    Receive(kRoomKindGameFlag, &one, 3, true);
    EXPECT_EQ(client.roomGameFlag, 0u);
    Receive(kRoomKindGameFlag, &one, 4, true);
    EXPECT_EQ(client.roomGameFlag, 1u);
    link.setRoomGameFlag(link.client, 0);
    EXPECT_EQ(client.roomGameFlag, 0u);
    room->EnterAsHost("me", nullptr);
    EXPECT_EQ(link.isRoomHost(link.client), 1u);
    EXPECT_STREQ(link.ownUserName(link.client), "me");
}

TEST_F(RoomSceneTest, FocusSelectionAndChatViewKeepToTheirBounds) {
    room->EnterAsHost("me", nullptr);
    LobbyRoomWith(3);
    for (int i = 0; i < 5; ++i)
        AppendChatLine(&client.roomChat, Line("p", "t"), nullptr);
    const struct {
        int32_t focus;
        int32_t selected;
        int32_t view;
        ButtonMask press;
        int32_t focusAfter;
        int32_t selectedAfter;
        int32_t viewAfter;
    } rows[] = {
        {1, 0, 0, BUTTON_UP, 1, 0, 0},    {1, 0, 0, BUTTON_DOWN, 1, 1, 0}, {1, 2, 0, BUTTON_DOWN, 1, 2, 0},
        {1, 0, 0, BUTTON_RIGHT, 0, 0, 0}, {1, 0, 0, BUTTON_LEFT, 0, 0, 0}, {0, 0, 0, BUTTON_LEFT, 1, 0, 0},
        {0, 0, 0, BUTTON_DOWN, 0, 0, 1},  {0, 0, 4, BUTTON_DOWN, 0, 0, 4}, {0, 0, 0, BUTTON_UP, 0, 0, 0},
        {0, 0, 3, BUTTON_UP, 0, 0, 2},
    };
    for (const auto& row : rows) {
        room->focus = row.focus;
        room->selectedRow = row.selected;
        room->chatView = row.view;
        field->SetText(nullptr);
        Step(room, row.press);
        EXPECT_EQ(room->focus, row.focusAfter) << row.focus << "/" << row.selected << "/" << row.view;
        EXPECT_EQ(room->selectedRow, row.selectedAfter)
            << row.focus << "/" << row.selected << "/" << row.view;
        EXPECT_EQ(room->chatView, row.viewAfter) << row.focus << "/" << row.selected << "/" << row.view;
        EXPECT_EQ(field->active != 0, row.focusAfter == 0) << "the chat line is open while it has the focus";
    }
    // Text in the chat line holds every other input.
    room->focus = 0;
    Step(room, 0);
    field->InsertText("typing");
    Step(room, BUTTON_RIGHT);
    EXPECT_EQ(room->focus, 0);
}

TEST_F(RoomSceneTest, ReturnSendsTheChatLineAndShiftReturnDoesNot) {
    room->EnterAsHost("me", nullptr);
    room->focus = 0;
    Step(room, 0);
    field->InsertText("hi all");
    Step(room, 0, {kReturn, kLeftShift});
    Step(room, 0);
    EXPECT_TRUE(peerSends.empty());
    Tap(room, kReturn);
    ASSERT_EQ(peerSends.size(), 1u);
    tag_KLDCHATLINE sent;
    memcpy(&sent, peerSends[0].payload.data(), sizeof sent);
    EXPECT_STREQ(sent.name, "me");
    EXPECT_STREQ(sent.text, "hi all");
    EXPECT_EQ(field->GetTotalLength(), 0u);
    Tap(room, kReturn);
    EXPECT_EQ(peerSends.size(), 1u) << "an empty line is not sent";
}

TEST_F(RoomSceneTest, AMembersDetailsComeFromTheServerOrTheMemberBlock) {
    Connect();
    room->EnterAsHost("me", nullptr);
    LobbyRoomWith(2);
    room->focus = 1;
    room->selectedRow = 1;
    Step(room, kConfirm);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(ROOM_MSG_DETAILS));
    ExpectLobbyFrame(kLobbyKindUserDetails, TestU32(101));
    client.context.messageBox.number = LOBBY_MSG_NONE;
    room->selectedRow = 2; // beyond the members
    Step(room, kConfirm);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_NONE));
    EXPECT_NE(SocketWaitReadable(far, 50), 1);

    room->lobbyRoom = 0;
    room->selectedRow = 0;
    strcpy(client.context.members.entries[0].name, "direct host");
    auto* info = client.context.popups[LOBBY_POPUP_USER_INFORMATION];
    Step(room, kConfirm);
    EXPECT_EQ(info->IsOpen(), 1u);
    SocketClose(far);
}

TEST_F(RoomSceneTest, TheMenuButtonOpensTheMenuOfTheRoomKind) {
    const struct {
        bool host;
        uint32_t lobbyRoom;
        uint32_t message;
    } rows[] = {{true, 1, ROOM_MSG_HOST_MENU},
                {true, 0, ROOM_MSG_DIRECT_HOST_MENU},
                {false, 1, ROOM_MSG_QUIT},
                {false, 0, ROOM_MSG_QUIT}};
    for (const auto& row : rows) {
        row.host ? room->EnterAsHost("me", nullptr) : room->EnterAsGuest();
        room->lobbyRoom = row.lobbyRoom;
        Step(room, LOBBY_MENU);
        EXPECT_EQ(client.context.messageBox.number, row.message)
            << "host " << row.host << " lobby " << row.lobbyRoom;
        EXPECT_EQ(client.context.messageBox.returnScene, room);
    }
}

TEST_F(RoomSceneTest, TheHostMenusAnswers) {
    room->EnterAsHost("me", nullptr);
    const struct {
        uint32_t lobbyRoom;
        int16_t members;
        uint32_t peers;
        uint32_t menu;
        int32_t choice;
        uint32_t shown;
    } rows[] = {
        {1, 1, 0, ROOM_MSG_HOST_MENU, 0, ROOM_MSG_ALONE},
        {1, 2, 0, ROOM_MSG_HOST_MENU, 0, ROOM_MSG_START},
        {1, 2, 0, ROOM_MSG_HOST_MENU, 2, ROOM_MSG_CLOSE},
        {0, 0, 0, ROOM_MSG_DIRECT_HOST_MENU, 0, ROOM_MSG_ALONE},
        {0, 0, 1, ROOM_MSG_DIRECT_HOST_MENU, 0, ROOM_MSG_START}, // a connected guest
        {0, 0, 0, ROOM_MSG_DIRECT_HOST_MENU, 1, ROOM_MSG_CLOSE},
    };
    for (const auto& row : rows) {
        LobbyRoomWith(row.members);
        room->lobbyRoom = row.lobbyRoom;
        connectedPeers = row.peers;
        client.context.messageBox.number = LOBBY_MSG_NONE;
        int32_t choice = row.choice;
        room->OnNotify(row.menu, &choice);
        EXPECT_EQ(client.context.messageBox.number, row.shown)
            << "menu " << row.menu << " choice " << row.choice;
    }
    LobbyRoomWith(2);
    int32_t change = 1;
    room->OnNotify(ROOM_MSG_HOST_MENU, &change);
    auto* create = static_cast<CLobbyRoomCreate*>(client.context.popups[LOBBY_POPUP_ROOM_CREATE]);
    EXPECT_EQ(create->IsOpen(), 1u);
    EXPECT_EQ(create->mode, uint32_t(ROOM_CREATE_CHANGE));
    EXPECT_EQ(create->row, CREATE_ROW_CONDITION);
}

TEST_F(RoomSceneTest, ConfirmedStartHandsTheRoomToTheBattle) {
    Connect();
    int32_t yes = 1, no = 0;
    room->EnterAsHost("me", nullptr);
    LobbyRoomWith(1);
    room->OnNotify(ROOM_MSG_START, &yes);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(ROOM_MSG_ALONE)) << "a member left meanwhile";
    EXPECT_EQ(client.roomGameFlag, 0u);
    LobbyRoomWith(2);
    room->OnNotify(ROOM_MSG_START, &no);
    EXPECT_EQ(client.roomGameFlag, 0u);
    room->OnNotify(ROOM_MSG_START, &yes);
    EXPECT_EQ(client.roomGameFlag, 1u);
    EXPECT_EQ(stopHostingCalls, 1u);
    ExpectLobbyFrame(kRoomKindGameFlag, TestU32(1));
    ASSERT_EQ(peerSends.size(), 1u);
    EXPECT_EQ(peerSends[0].kind, kRoomKindGameFlag);
    EXPECT_EQ(peerSends[0].payload, TestU32(1));

    // After the battle the host tells the server the room waits again.
    link.sendRoomWaiting(link.client);
    ExpectLobbyFrame(kRoomKindGameFlag, TestU32(0));

    // A room by address tells no server.
    client.roomGameFlag = 0;
    peerSends.clear();
    room->lobbyRoom = 0;
    connectedPeers = 1;
    room->OnNotify(ROOM_MSG_START, &yes);
    EXPECT_EQ(client.roomGameFlag, 1u);
    EXPECT_EQ(peerSends.size(), 1u);
    EXPECT_EQ(field->active, 0u);
    link.sendRoomWaiting(link.client);
    EXPECT_NE(SocketWaitReadable(far, 50), 1);
    SocketClose(far);
}

TEST_F(RoomSceneTest, LeavingTellsTheServerAndGoesBackByTheRoomKind) {
    Connect();
    const struct {
        bool host;
        uint32_t lobbyRoom;
        uint32_t message;
        int32_t told; // the lobby kind sent, 0 none
        uint32_t scene;
    } rows[] = {
        {true, 1, ROOM_MSG_CLOSE, kLobbyKindCloseRoom, LOBBY_SCENE_MAIN},
        {false, 1, ROOM_MSG_QUIT, kLobbyKindLeaveRoom, LOBBY_SCENE_MAIN},
        {true, 0, ROOM_MSG_CLOSE, 0, LOBBY_SCENE_OPTIONS},
        {false, 0, ROOM_MSG_QUIT, 0, LOBBY_SCENE_OPTIONS},
    };
    for (const auto& row : rows) {
        row.host ? room->EnterAsHost("me", nullptr) : room->EnterAsGuest();
        room->lobbyRoom = row.lobbyRoom;
        client.sceneIndex = LOBBY_SCENE_ROOM;
        client.disconnectPeers = 0;
        int32_t no = 0, yes = 1;
        room->OnNotify(row.message, &no);
        EXPECT_EQ(client.sceneIndex, uint32_t(LOBBY_SCENE_ROOM));
        room->OnNotify(row.message, &yes);
        EXPECT_EQ(client.sceneIndex, row.scene);
        EXPECT_EQ(client.disconnectPeers, 1u) << "the session ends outside the lock";
        if (row.told)
            ExpectLobbyFrame(uint16_t(row.told), {});
        else
            EXPECT_NE(SocketWaitReadable(far, 50), 1);
    }
    client.disconnectPeers = 0;
    SocketClose(far);
}

TEST_F(RoomSceneTest, F1SlidesTheLobbyOverALobbyRoomOnly) {
    auto* lobby = new CountingScene();
    delete client.scenes[LOBBY_SCENE_MAIN];
    client.scenes[LOBBY_SCENE_MAIN] = lobby; // the client owns it
    room->EnterAsHost("me", nullptr);
    room->lobbyRoom = 0;
    Tap(room, kF1);
    EXPECT_EQ(room->overlayOpen, 0u);
    EXPECT_EQ(room->slide, 0.0f);
    room->lobbyRoom = 1;
    Tap(room, kF1);
    EXPECT_EQ(room->overlayOpen, 1u);
    for (int i = 0; i < 6; ++i)
        Step(room, 0);
    EXPECT_FLOAT_EQ(room->slide, 0.4f);
    Step(room, LOBBY_MENU);
    EXPECT_EQ(client.context.messageBox.number, uint32_t(LOBBY_MSG_NONE)) << "the lobby has the input";
    EXPECT_EQ(lobby->updates, 9u) << "from the frame F1 opens it";
    Tap(room, kF1);
    EXPECT_EQ(room->overlayOpen, 0u);
    EXPECT_NEAR(room->slide, 0.2f, 1e-5);
}

TEST_F(RoomSceneTest, DrawingWithoutFontOrLayersSkipsWhatIsMissing) {
    room->EnterAsHost("me", nullptr);
    LobbyRoomWith(8);
    client.context.members.count = 300; // drawn clamped
    for (uint32_t lobbyRoom : {0u, 1u})
        for (float slide : {0.0f, 0.2f}) {
            room->lobbyRoom = lobbyRoom;
            room->slide = slide;
            room->firstRow = 40; // past the members: nothing to draw
            EXPECT_EQ(room->Draw(nullptr), 1u);
        }
    auto* create = client.context.popups[LOBBY_POPUP_ROOM_CREATE];
    static_cast<CLobbyRoomCreate*>(create)->condition = 100; // outside the table: no layer
    EXPECT_EQ(create->Draw(nullptr), 1u);
}

TEST(LobbyDim, HalvesEachChannelAndKeepsTheAlpha) {
    const struct {
        uint32_t in, out;
    } rows[] = {{0xFFFFFFFF, 0xFF7F7F7F}, {0x80FFFFFF, 0x807F7F7F}, {0xFF204060, 0xFF102030}, {0, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(DimLobbyColour(row.in), row.out) << std::hex << row.in;
}
} // namespace
