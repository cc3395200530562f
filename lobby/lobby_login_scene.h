// The login screen: the player types a login name and a password and logs in to the lobby
// server; cancel closes the connection and leaves the lobby.
#pragma once

#include "lobby/lobby_scene_base.h"

enum : int32_t { LOGIN_ROW_NAME = 0, LOGIN_ROW_PASSWORD, LOGIN_ROW_BUTTON, LOGIN_ROW_COUNT };
constexpr uint16_t kLobbyKindLogin = 1001;

class CLobbyLoginScene : public CLobbySceneBase {
  public:
    int32_t row = LOGIN_ROW_NAME;
    CSceneObject* background = nullptr;
    CSceneObject* base = nullptr;
    CSceneObject* band = nullptr;   // the scrolling band
    CSceneObject* button = nullptr; // the highlighted login button

    CLobbyLoginScene() = default;
    CLobbyLoginScene(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context) : CLobbySceneBase(client, context) {}
    CLobbyLoginScene(const CLobbyLoginScene& source) : CLobbySceneBase(source), row(source.row) {
        BindLayers();
    }

    LIBRARY_CLASS_SLOTS(CLobbyLoginScene, "CLobbyLoginScene", 128)

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    uint32_t Draw(const CSpriteState* offset) override;
    void BindLayers();

  private:
    void HandleInput(uint32_t pressed);
    // The field edits the row's text: Return loads the stored text into an empty field, or
    // takes the typed text into it.
    void EditRowText(int32_t forRow);
    // The field set for the row: its text's settings on the text rows, closed on the button.
    void SetFieldForRow();
    char* RowText(int32_t forRow, uint32_t* size);
};
