// The picker of recent addresses: the lobby's 24 last joined addresses in two columns of
// twelve, numbered 01 to 24. Its owner runs it in place of itself while it is open and reads
// the outcome from the closed and chosen flags.
#pragma once

#include "lobby/lobby_scene_base.h"

constexpr int32_t kLobbyRecentAddresses = 24;
constexpr int32_t kLobbyAddressDigits = 12;

class CLobbyIpListScene : public CLobbySceneBase {
  public:
    int32_t cursor = 0; // 0-11 the left column, 12-23 the right one
    uint32_t chosen = 0;
    uint32_t closed = 0;
    CSceneObject* background = nullptr;
    CSceneObject* top = nullptr;
    CSceneObject* band = nullptr;
    CSceneObject* glyphs[10] = {};                  // the pictures of the digits 0-9
    CSceneObject* digits[kLobbyAddressDigits] = {}; // an address's twelve digits
    CSceneObject* tens = nullptr;                   // an entry's number
    CSceneObject* ones = nullptr;

    CLobbyIpListScene() = default;
    CLobbyIpListScene(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context)
        : CLobbySceneBase(client, context) {}
    CLobbyIpListScene(const CLobbyIpListScene& source)
        : CLobbySceneBase(source), cursor(source.cursor), chosen(source.chosen), closed(source.closed) {
        BindLayers();
    }

    LIBRARY_CLASS_SLOTS(CLobbyIpListScene, "CLobbyIpListScene", 224)

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    uint32_t Draw(const CSpriteState* offset) override;
    void BindLayers();
    void HandleInput(uint32_t pressed);
    // Shows the address (four groups of three digit characters and an end byte) through the
    // digit layers.
    void SetDigitLayers(const char* address);
};

// Binds the glyph layers "n0".."n9" and the address digit layers "n1".."n12".
void BindAddressDigitLayers(CLobbySceneBase* scene, CSceneObject* glyphs[10], CSceneObject* digits[12]);
