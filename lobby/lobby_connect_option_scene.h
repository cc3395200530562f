// The screen for a room by address instead of through the lobby server: host or join, the
// host's address typed digit by digit (or picked from the recent addresses), the name the
// room's members see, and confirm. Cancel goes back to the entrance, which connects to the
// lobby server again.
#pragma once

#include "lobby/lobby_ip_list_scene.h"

enum : int32_t {
    OPTION_ROW_HOST = 0,
    OPTION_ROW_ADDRESS,
    OPTION_ROW_LIST,
    OPTION_ROW_NAME,
    OPTION_ROW_CONFIRM,
    OPTION_ROW_COUNT
};

// An address as typed is 16 bytes: four groups of three digit characters and an end byte.
// The "%d.%d.%d.%d" text of the address's four group values.
void FormatLobbyAddress(const char* address, char out[16]);
// The address (network order) of the four group values.
uint32_t LobbyAddressValue(const char* address);
// The entry of the recent addresses that names the same address, or -1.
int32_t FindRecentAddress(const char recent[24][16], const char* address);
// Moves the address to the front of the recent addresses (the others keep their order; a new
// address drops the oldest).
void RememberAddress(char recent[24][16], const char* address);
// Types digit v at position p (group p / 3, character p % 3); a group above 255 keeps its old
// character. 1 when the digit was kept.
int TypeAddressDigit(char* address, int32_t p, int v);

class CLobbyConnectOptionScene : public CLobbySceneBase {
  public:
    int32_t row = OPTION_ROW_HOST;
    uint32_t host = 0; // 1 host a room, 0 join one by address
    int32_t digitPosition = 0;
    char address[16] = {};
    float blink = 0.0f;
    uint32_t listOpen = 0;
    CSceneObject* background = nullptr;
    CSceneObject* base = nullptr;
    CSceneObject* addressGroup = nullptr;
    CSceneObject* band = nullptr;
    CSceneObject* rowMarks[OPTION_ROW_COUNT] = {};
    CSceneObject* hostMark = nullptr;
    CSceneObject* joinMark = nullptr;
    CSceneObject* glyphs[10] = {};
    CSceneObject* digits[kLobbyAddressDigits] = {};
    CLobbyIpListScene* list = nullptr; // owned

    CLobbyConnectOptionScene() = default;
    CLobbyConnectOptionScene(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context)
        : CLobbySceneBase(client, context) {}
    // A copy has no picker of its own: only the scene that made it owns one.
    CLobbyConnectOptionScene(const CLobbyConnectOptionScene& source);
    ~CLobbyConnectOptionScene() override { ReleaseList(); }

    LIBRARY_CLASS_SLOTS(CLobbyConnectOptionScene, "CLobbyConnectOptionScene", 280)
    uint32_t Release() override;

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    uint32_t Draw(const CSpriteState* offset) override;
    void BindLayers();

    void HandleInput(uint32_t pressed);
    void EditAddressDigits();
    void EditPlayerName();
    void UpdateDigitLayers();

  private:
    void ReleaseList();
    void Confirm();
};
