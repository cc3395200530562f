// The lobby as the network scene opens it: the window record, the drawing context, the
// lobby's picture atlas and font, and the lobby client with its link to the network battle;
// and where the lobby server is found.
#pragma once

#include "net/net_lobby_link.h"

#include <cstdint>

class CSystem;
class CTexture;
class CFontTexture;
class CLobbyClient;
struct CGraphicsContext;
struct CNetBattleMode;

struct CNetLobbyObjects {
    CSystem* system = nullptr;
    CGraphicsContext* context = nullptr;
    CTexture* texture = nullptr;
    CFontTexture* font = nullptr;
    CLobbyClient* client = nullptr;
    CNetLobbyLink link{};
};
extern CNetLobbyObjects GameNetLobby;

constexpr uint16_t kLobbyServerPort = 15100;
// The lobby server the game connects to: the QZV_LOBBY_SERVER environment setting, "host" or
// "host:port", else localhost on the lobby port. The host is copied into host (NUL-ended).
void GetLobbyServerSetting(char* host, uint32_t size, uint16_t* port);
// Where the UPnP search goes: the QZV_UPNP_SEARCH environment setting, "address" or
// "address:port" (port 1900 when left out), else 0 for the SSDP multicast group on every
// interface. The address is in network order.
void GetUpnpSearchSetting(uint32_t* address, uint16_t* port);

// Adds to the link what the lobby road of the network scene drives: the lobby's frame and
// drawing, its leave and battle flags, the room's character restriction and the text field.
void FillLobbyFrameLink(CLobbyClient* client, CNetLobbyLink* link);
// Creates the lobby objects into GameNetLobby and puts its link into the mode; 1, or 0 with
// nothing left behind when a part cannot be had.
int CreateNetLobby(CNetBattleMode* m);
// Shuts the lobby client down and frees the lobby objects (the mode's link cleared first).
void ReleaseNetLobby(CNetBattleMode* m);
