// The lobby objects the network scene creates when the player takes the lobby road, their
// release, and the link through which the network battle reads and drives the lobby.
#include "lobby/lobby_game_setup.h"

#include "engine/app_window.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/pack_file.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_net_link.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/net_session.h"
#include "platform/net/net_socket.h"
#include "ui/font_texture.h"
#include "ui/graphics_context.h"
#include "ui/ime_input.h"
#include "ui/lobby_frame_timer.h"
#include "ui/lobby_system.h"
#include "ui/texture.h"

#include <cstdlib>
#include <cstring>

// The one set of lobby objects: CreateNetLobby fills it, ReleaseNetLobby empties it, and the
// battle mode is given a pointer to the link inside it.
CNetLobbyObjects GameNetLobby;

namespace {
const char kLobbyAtlas[] = "Texture\\Battle\\Network_01.dds";
const char kLobbyFontFace[] = "SIMHEI";
const char kDefaultLobbyServer[] = "localhost";
constexpr uint16_t kSsdpPort = 1900;

// Reads the room's first option, giving 3 when the room, its options or its values are missing, or
// when the value would run past the value bytes. An offset of 6 with size 4 needs at least 10
// bytes.
uint32_t ReadOptionValue(const CLobbyRoom* room) {
    if (!room || room->optionCount < 1 || !room->options || !room->values) return 3;
    const tag_KLDROOMOPTION& option = room->options[0];
    if (option.offset + option.valueSize > room->ValuesSize()) return 3;
    uint32_t value = 0;
    // At most 4 bytes are copied into a zeroed value, so a shorter one leaves the upper bytes 0 on
    // a little-endian machine.
    memcpy(&value, room->values + option.offset, option.valueSize <= 4 ? option.valueSize : 4);
    return value;
}

void OnRoomEntered(CLobbyClient*, uint32_t hosting) {
    OnLobbyRoomEntered(0, hosting);
}

// The lobby's picture atlas out of the seventh pack; a pack without it leaves the texture
// without a picture.
void LoadLobbyAtlas(CTexture* texture) {
    const CPackFile& pack = GetPackFiles()[PACK_EXDATA01];
    const tag_KLDPACKENTRY* entry = pack.FindEntry(kLobbyAtlas);
    uint8_t* bytes = entry ? pack.ReadEntry(entry) : nullptr;
    if (bytes) texture->CreateFromFileInMemory(bytes, kLobbyAtlas, entry->size);
    // free accepts null, so a missing entry needs no branch of its own.
    free(bytes);
}
} // namespace

// The setting is a host with an optional port: "myhost:5000" gives both, and "myhost" keeps the
// default port. The port is set even when there is no room for a host.
void GetLobbyServerSetting(char* host, uint32_t size, uint16_t* port) {
    *port = kLobbyServerPort;
    if (!host || size == 0) return;
    const char* setting = getenv("QZV_LOBBY_SERVER");
    if (!setting || !setting[0]) setting = kDefaultLobbyServer;
    const char* colon = strrchr(setting, ':');
    size_t length = colon ? size_t(colon - setting) : strlen(setting);
    if (colon) {
        char* end = nullptr;
        const unsigned long value = strtoul(colon + 1, &end, 10);
        // A port that is not a number from 1 to 65535 keeps the lobby port.
        if (end != colon + 1 && !*end && value >= 1 && value <= 65535) *port = uint16_t(value);
    }
    // A setting such as ":5000" names no host: the default host is used, but the port just read
    // stays.
    if (length == 0) {
        setting = kDefaultLobbyServer;
        length = strlen(setting);
    }
    // A host longer than the buffer is cut to leave space for the end byte.
    if (length >= size) length = size - 1;
    memcpy(host, setting, length);
    host[length] = 0;
}

// Address and port are accepted together or not at all: a bad port also discards a good address,
// leaving 0 and the default port.
void GetUpnpSearchSetting(uint32_t* address, uint16_t* port) {
    *address = 0;
    *port = kSsdpPort;
    const char* setting = getenv("QZV_UPNP_SEARCH");
    if (!setting || !setting[0]) return;
    char text[16] = {};
    const char* colon = strchr(setting, ':');
    const size_t length = colon ? size_t(colon - setting) : strlen(setting);
    unsigned long value = kSsdpPort;
    if (colon) {
        char* end = nullptr;
        value = strtoul(colon + 1, &end, 10);
        if (end == colon + 1 || *end || value < 1 || value > 65535) return;
    }
    // The longest dotted address has 15 characters, so longer text is refused; the zeroed buffer
    // supplies the end byte.
    if (length >= sizeof text) return;
    memcpy(text, setting, length);
    uint32_t parsed = 0;
    if (!NetParseIpv4(text, &parsed) || parsed == 0) return;
    *address = parsed;
    *port = uint16_t(value);
}

// The lambdas capture nothing and work on the client passed to them, so a caller must hand in
// link->client.
void FillLobbyFrameLink(CLobbyClient* client, CNetLobbyLink* link) {
    if (!link) return;
    link->client = client;
    link->update = [](CLobbyClient* c) { return c->Update(); };
    link->draw = [](CLobbyClient* c) { return c->Draw(); };
    link->leaveFlag = [](CLobbyClient* c) { return c->leave; };
    link->roomGameFlag = [](CLobbyClient* c) { return c->roomGameFlag; };
    link->characterRestriction = [](CLobbyClient* c) { return ReadOptionValue(c->context.ownRoom); };
    link->closeTextField = [](CLobbyClient* c) {
        if (CImeInput* field = c->context.textField) field->SetActive(0);
    };
}

int CreateNetLobby(CNetBattleMode* m) {
    CNetLobbyObjects& o = GameNetLobby;
    o.system = new CSystem(AppWindow.GetInstance(), AppWindow.GetWindowHandle(), AppWindow.GetClientWidth(),
                           AppWindow.GetClientHeight(), kLobbyWindowStyle, AppWindow.GetTitle());
    o.context = new CGraphicsContext();
    o.context->system = o.system;
    // The graphics context is made current before the texture and font are created.
    SetGraphicsContext(o.context);
    o.texture = new CTexture();
    if (o.texture) LoadLobbyAtlas(o.texture);
    o.font = new CFontTexture();
    if (o.font) o.font->Create(1024, 1024, 21, kLobbyFontFace, 24);
    o.client = new CLobbyClient();
    // ReleaseNetLobby copes with a partly built set, so one call undoes whatever was made.
    if (!o.texture || !o.font || !o.client) {
        ReleaseNetLobby(m);
        return 0;
    }
    char host[256];
    uint16_t lobbyPort = kLobbyServerPort;
    GetLobbyServerSetting(host, sizeof host, &lobbyPort);
    // The screens made by the set-up take their scale from the window's height in the record.
    LobbyFrameTimer.context = o.system;
    o.client->Setup("QZV", "QZV", o.texture, o.font, host, lobbyPort, GetGameProfile()->NetworkPort);
    // The player's UPnP setting: the connection maps the game's and the lobby's ports first.
    o.client->context.upnp = GetGameProfile()->UseUpnp ? 1 : 0;
    GetUpnpSearchSetting(&o.client->upnpSearchAddress, &o.client->upnpSearchPort);
    o.client->context.onRoomEntered = OnRoomEntered;
    StartFrameTimer(o.system, 60);
    // Emptied first, because each of the two fillers sets only its own part of the link.
    o.link = CNetLobbyLink{};
    FillLobbyNetLink(o.client, &o.link);
    FillLobbyFrameLink(o.client, &o.link);
    // Published last: lobbyClient is atomic, and whoever reads the pointer must find a filled link
    // and a client already set up.
    m->lobbyClient = &o.link;
    return 1;
}

// Takes things down from the user to the used: the link is withdrawn, then the client goes, then
// the font and texture it was given, and last the system and graphics context. Pointers are
// nulled, so a second call finds nothing to delete.
void ReleaseNetLobby(CNetBattleMode* m) {
    CNetLobbyObjects& o = GameNetLobby;
    // Cleared only if it still points to this link; m may be null.
    if (m && m->lobbyClient.load() == &o.link) m->lobbyClient = nullptr;
    if (o.client) {
        o.client->Shutdown();
        delete o.client;
        o.client = nullptr;
    }
    delete o.font;
    o.font = nullptr;
    delete o.texture;
    o.texture = nullptr;
    // The timer must let go of the system before it is deleted, but a context set by someone else
    // is left alone.
    if (LobbyFrameTimer.context == o.system) LobbyFrameTimer.context = nullptr;
    delete o.system;
    o.system = nullptr;
    if (GetGraphicsContext() == o.context) SetGraphicsContext(nullptr);
    delete o.context;
    o.context = nullptr;
    o.link = CNetLobbyLink{};
}
