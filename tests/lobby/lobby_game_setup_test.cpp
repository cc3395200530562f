// Where the game finds its lobby server, and the link through which the network battle reads
// and drives a real lobby client.
#include "lobby/lobby_game_setup.h"

#include "engine/app_window.h"
#include "engine/game_profile.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_net_link.h"
#include "net/net_battle_mode.h"
#include "platform/net/net_socket.h"
#include "ui/graphics_context.h"
#include "ui/lobby_frame_timer.h"
#include "ui/lobby_system.h"
#include "ui/ime_input.h"
#include "ui/scene.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/lobby_content.h"
#include "lobby_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>
#include <string>

namespace {
// Each row puts one value in the environment variable, calls GetLobbyServerSetting and compares
// the host and the port it wrote. The two fall back separately: a missing host becomes localhost
// while its port is kept, and an unusable port becomes 15100 while its host is kept.
TEST(LobbyServerSetting, TakesAHostAndAnOptionalPortAndFallsBackToTheLobbyPort) {
    struct Row {
        const char* setting; // null: not set
        const char* host;
        uint16_t port;
    };
    // A port is unusable when it is empty, zero, followed by other characters or above 65535. The
    // 70000 row also catches a plain cut to 16 bits, which would give 70000 - 65536 = 4464 instead
    // of 15100.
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
    // The text is copied because setenv and unsetenv may invalidate the pointer getenv returned;
    // from here on the pointer serves only to tell whether the variable was set.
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
    // An unset variable is unset again rather than set to an empty string, so later tests in the
    // process see the same environment.
    if (saved)
        setenv("QZV_LOBBY_SERVER", keep.c_str(), 1);
    else
        unsetenv("QZV_LOBBY_SERVER");
}

TEST(UpnpSearchSetting, TakesAnAddressAndAnOptionalPortElseTheMulticastGroup) {
    struct Row {
        const char* setting; // null: not set
        const char* address; // null: the multicast group (0)
        uint16_t port;
    };
    const Row rows[] = {
        {nullptr, nullptr, 1900},         {"", nullptr, 1900},
        {"127.0.0.1", "127.0.0.1", 1900}, {"127.0.0.1:4321", "127.0.0.1", 4321},
        {"192.168.1.1:0", nullptr, 1900}, {"127.0.0.1:70000", nullptr, 1900},
        {"router.home", nullptr, 1900},   {"127.0.0.1:", nullptr, 1900},
        {"0.0.0.0", nullptr, 1900},       {"1.2.3.4.5.6.7.8.9:1", nullptr, 1900},
    };
    const char* saved = getenv("QZV_UPNP_SEARCH");
    const std::string keep = saved ? saved : "";
    for (const Row& r : rows) {
        if (r.setting)
            setenv("QZV_UPNP_SEARCH", r.setting, 1);
        else
            unsetenv("QZV_UPNP_SEARCH");
        // The address starts at 1 and the port at 0, values no row expects, so the call must write
        // both. expected stays 0 for the rows without an address.
        uint32_t address = 1, expected = 0;
        uint16_t port = 0;
        GetUpnpSearchSetting(&address, &port);
        if (r.address) NetParseIpv4(r.address, &expected);
        EXPECT_EQ(address, expected) << (r.setting ? r.setting : "(unset)");
        EXPECT_EQ(port, r.port) << (r.setting ? r.setting : "(unset)");
    }
    if (saved)
        setenv("QZV_UPNP_SEARCH", keep.c_str(), 1);
    else
        unsetenv("QZV_UPNP_SEARCH");
}

class LobbyNetLinkTest : public LobbyScreenFixture {
  protected:
    CNetLobbyLink link{};
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        // Both functions fill the same link, and the tests then call through it with link.client
        // as the first argument.
        FillLobbyNetLink(&client, &link);
        FillLobbyFrameLink(&client, &link);
    }
};

TEST_F(LobbyNetLinkTest, ReadsTheClientsFlagsAndItsRoomsCharacterRestriction) {
    EXPECT_EQ(link.characterRestriction(link.client), 3u); // the room option's default
    // The client is changed after the link was filled, and the next call must see it: the link
    // reads the client's state when called and keeps no copy.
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

TEST_F(LobbyNetLinkTest, OnlyTheRoomHostsWholeFlagMessageStartsOrEndsTheRoomsBattle) {
    struct Row {
        const char* name;
        uint32_t kind;
        int32_t size;
        bool fromHost;
        uint32_t flag;
    };
    // The first row is the message that counts; each of the others changes one property of it
    // (sender, size or kind) and must leave the flag at 0.
    const Row rows[] = {
        {"the host's start", 1008, 4, true, 1},
        {"a guest's start", 1008, 4, false, 0},
        {"a short start", 1008, 3, true, 0},
        {"another kind", 1016, 4, true, 0},
    };
    // The buffer is longer than any size passed, so the 3-byte row is turned down by its stated
    // size and not by what the bytes hold.
    const uint8_t playing[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    for (const Row& r : rows) {
        // Cleared for each row, or the 1 set by the first would carry over into the rows that
        // expect 0.
        client.roomGameFlag = 0;
        link.roomMessage(link.client, r.kind, playing, r.size, r.fromHost);
        EXPECT_EQ(client.roomGameFlag, r.flag) << r.name;
    }
    // A null payload with a full size from the host must be ignored rather than read.
    link.roomMessage(link.client, 1008, nullptr, 4, true);
    EXPECT_EQ(client.roomGameFlag, 0u);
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

namespace {
TEST(NetLobbyObjects, AreMadeWithTheServerAndUpnpSettingsAndTheRoomCallbackAndAllFreedAgain) {
    // CreateNetLobby takes these settings while it runs. They are put back before the checks, so
    // the values found in the client afterwards are its own copies.
    setenv("QZV_LOBBY_SERVER", "127.0.0.1:1", 1);
    const char* savedSearch = getenv("QZV_UPNP_SEARCH");
    const std::string keepSearch = savedSearch ? savedSearch : "";
    setenv("QZV_UPNP_SEARCH", "127.0.0.1:4321", 1);
    const uint32_t savedUpnp = GetGameProfile()->UseUpnp;
    GetGameProfile()->UseUpnp = 1;
    // The lobby's sample screens in a folder of their own, the current one while they load.
    TempFolder folder;
    std::filesystem::create_directories(folder.File("Data"));
    std::vector<uint8_t> atlas;
    std::string reason;
    ASSERT_EQ(BuildLobbyContent(folder.Path(), &atlas, &reason), 1) << reason;
    const std::filesystem::path savedFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    CNetBattleMode mode;
    const uint32_t savedHeight = AppWindow.clientHeight;
    // This height decides the scale checked below: 480 / 768 = 0.625.
    AppWindow.clientHeight = 480;
    ASSERT_EQ(CreateNetLobby(&mode), 1);
    AppWindow.clientHeight = savedHeight;
    std::filesystem::current_path(savedFolder);
    unsetenv("QZV_LOBBY_SERVER");
    GetGameProfile()->UseUpnp = savedUpnp;
    if (savedSearch)
        setenv("QZV_UPNP_SEARCH", keepSearch.c_str(), 1);
    else
        unsetenv("QZV_UPNP_SEARCH");
    CLobbyClient* client = GameNetLobby.client;
    ASSERT_NE(client, nullptr);
    // The mode is handed the link and not the client; the client hangs off the link.
    EXPECT_EQ(mode.lobbyClient.load(), &GameNetLobby.link);
    EXPECT_EQ(GameNetLobby.link.client, client);
    EXPECT_EQ(CurrentLobbyClient(), client);
    EXPECT_EQ(GetGraphicsContext(), GameNetLobby.context);
    EXPECT_EQ(GameNetLobby.context->system, GameNetLobby.system);
    EXPECT_EQ(GameNetLobby.system->windowStyle, kLobbyWindowStyle);
    EXPECT_STREQ(client->context.serverHost, "127.0.0.1");
    EXPECT_EQ(client->context.lobbyPort, 1);
    // The player's UPnP setting, and where its search goes.
    EXPECT_EQ(client->context.upnp, 1u);
    uint32_t loopback = 0;
    NetParseIpv4("127.0.0.1", &loopback);
    EXPECT_EQ(client->upnpSearchAddress, loopback);
    EXPECT_EQ(client->upnpSearchPort, 4321);
    EXPECT_EQ(client->context.texture, GameNetLobby.texture);
    EXPECT_EQ(client->context.font, GameNetLobby.font);
    EXPECT_NE(client->context.onRoomEntered, nullptr);
    EXPECT_EQ(client->sceneIndex, uint32_t(LOBBY_SCENE_ENTRANCE));
    EXPECT_EQ(LobbyFrameTimer.context, GameNetLobby.system);
    // The screens made with the client are laid out for the window's height.
    for (uint32_t n : {LOBBY_SCENE_ENTRANCE, LOBBY_SCENE_LOGIN}) {
        auto* screen = static_cast<CSceneResource*>(client->scenes[n]);
        ASSERT_NE(screen, nullptr) << n;
        EXPECT_FLOAT_EQ(screen->state.scale.x, 0.625f) << n;
    }
    // The release clears the mode's pointer and the shared ones as well as freeing the objects, so
    // the checks after it read those and no longer use the local client.
    ReleaseNetLobby(&mode);
    EXPECT_EQ(mode.lobbyClient.load(), nullptr);
    EXPECT_EQ(CurrentLobbyClient(), nullptr);
    EXPECT_EQ(GetGraphicsContext(), nullptr);
    EXPECT_EQ(GameNetLobby.client, nullptr);
    EXPECT_EQ(GameNetLobby.system, nullptr);
    EXPECT_EQ(LobbyFrameTimer.context, nullptr);
    // A second release finds nothing to free.
    ReleaseNetLobby(&mode);
}
} // namespace
