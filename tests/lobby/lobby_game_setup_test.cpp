// Where the game finds its lobby server, and the link through which the network battle reads
// and drives a real lobby client.
#include "lobby/lobby_game_setup.h"

#include "lobby/lobby_client.h"
#include "ui/ime_input.h"
#include "ui/scene.h"
#include "lobby_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
TEST(LobbyServerSetting, TakesAHostAndAnOptionalPortAndFallsBackToTheLobbyPort) {
    struct Row {
        const char* setting; // null: not set
        const char* host;
        uint16_t port;
    };
    const Row rows[] = {
        {nullptr, "localhost", 15100},
        {"", "localhost", 15100},
        {"lobby.example", "lobby.example", 15100},
        {"127.0.0.1:16000", "127.0.0.1", 16000},
        {":17000", "localhost", 17000},
        {"host:0", "host", 15100},
        {"host:70000", "host", 15100},
        {"host:12ab", "host", 15100},
        {"host:", "host", 15100},
    };
    const char* saved = getenv("QZV_LOBBY_SERVER");
    const std::string keep = saved ? saved : "";
    for (const Row& r : rows) {
        if (r.setting)
            setenv("QZV_LOBBY_SERVER", r.setting, 1);
        else
            unsetenv("QZV_LOBBY_SERVER");
        char host[64];
        uint16_t port = 0;
        GetLobbyServerSetting(host, sizeof host, &port);
        EXPECT_STREQ(host, r.host) << (r.setting ? r.setting : "(unset)");
        EXPECT_EQ(port, r.port) << (r.setting ? r.setting : "(unset)");
    }
    // A host longer than the buffer is cut, never overrun.
    setenv("QZV_LOBBY_SERVER", std::string(100, 'h').c_str(), 1);
    char small[8];
    uint16_t port = 0;
    GetLobbyServerSetting(small, sizeof small, &port);
    EXPECT_EQ(std::string(small), std::string(7, 'h'));
    if (saved)
        setenv("QZV_LOBBY_SERVER", keep.c_str(), 1);
    else
        unsetenv("QZV_LOBBY_SERVER");
}

class LobbyNetLinkTest : public LobbyScreenFixture {
  protected:
    CNetLobbyLink link{};
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        FillLobbyNetLink(&link, &client);
    }
};

TEST_F(LobbyNetLinkTest, ReadsTheClientsFlagsAndItsRoomsCharacterRestriction) {
    EXPECT_EQ(link.characterRestriction(link.client), 3u); // the room option's default
    client.context.ownRoom->values[0] = 1;
    EXPECT_EQ(link.characterRestriction(link.client), 1u);
    client.leave = 1;
    client.roomGameFlag = 0;
    EXPECT_EQ(link.leaveFlag(link.client), 1u);
    EXPECT_EQ(link.roomGameFlag(link.client), 0u);
    link.setRoomGameFlag(link.client, 1);
    EXPECT_EQ(client.roomGameFlag, 1u);
    client.context.hosting = 1;
    EXPECT_EQ(link.isRoomHost(link.client), 1u);
    snprintf(client.context.ownUser->detail.summary.name, sizeof client.context.ownUser->detail.summary.name,
             "carol");
    EXPECT_STREQ(link.ownUserName(link.client), "carol");
}

TEST_F(LobbyNetLinkTest, TheHostsRoomFlagMessageSetsTheGameFlagAndEveryRoomMessageReachesTheRoom) {
    static uint32_t seenKind;
    seenKind = 0;
    client.context.hooks.roomMessage = [](CLobbyClient*, uint32_t kind, const uint8_t*, int32_t, bool) {
        seenKind = kind;
    };
    const uint32_t playing = 1;
    link.roomMessage(link.client, 1008, reinterpret_cast<const uint8_t*>(&playing), 4, true);
    EXPECT_EQ(client.roomGameFlag, 1u);
    EXPECT_EQ(seenKind, 1008u);
    const uint8_t line[281] = {};
    link.roomMessage(link.client, 1021, line, sizeof line, true);
    EXPECT_EQ(client.roomGameFlag, 1u);
    EXPECT_EQ(seenKind, 1021u);
    // Without a room screen the member list goes nowhere and nothing breaks.
    client.context.hooks.sendMemberList = nullptr;
    link.sendMemberList(link.client);
}

TEST_F(LobbyNetLinkTest, ClosingTheTextFieldEmptiesItAndTakesItsFocus) {
    CImeInput* field = client.context.textField;
    ASSERT_NE(field, nullptr);
    field->SetActive(1);
    field->SetText("typed");
    link.closeTextField(link.client);
    EXPECT_EQ(field->active, 0u);
    char text[16] = "x";
    field->GetText(text, sizeof text);
    EXPECT_STREQ(text, "");
}
} // namespace
