// The popup in which a player logged in to the lobby server creates a room, and in which a
// room's host changes its settings: name, entry condition, character restriction, password and
// comment. Confirming sends the create or change message; the server's record of the created
// room makes the player the host of a battle session and opens the room.
#pragma once

#include "lobby/lobby_room_rules.h"
#include "lobby/lobby_scene_base.h"

constexpr uint16_t kLobbyKindCreateRoom = 1002;
constexpr uint16_t kLobbyKindChangeRoom = 1004;

enum : int32_t {
    CREATE_ROW_NAME = 0,
    CREATE_ROW_CONDITION,
    CREATE_ROW_RESTRICTION,
    CREATE_ROW_PASSWORD,
    CREATE_ROW_COMMENT,
    CREATE_ROW_CONFIRM,
    CREATE_ROW_COUNT
};

enum : uint32_t { ROOM_CREATE_NEW = 0, ROOM_CREATE_CHANGE = 1 };

enum : uint32_t {
    CREATE_MSG_WAIT = 2,
    CREATE_MSG_NO_NAME = 14,
    CREATE_MSG_FAILED = 15,
};

class CLobbyRoomCreate : public CLobbySceneBase {
  public:
    int32_t row = CREATE_ROW_NAME;
    uint32_t mode = ROOM_CREATE_NEW;
    uint32_t open = 0;
    char name[25] = {};
    char comment[256] = {};
    char password[9] = {};
    int8_t condition = int8_t(kLobbyConditionAnyone);
    int8_t restriction = 3;
    CSceneObject* base = nullptr;
    CSceneObject* marks[4] = {};   // condition row's two, restriction row's two
    CSceneObject* buttons[4] = {}; // create and change, plain; create and change, selected
    CSceneObject* conditions[kLobbyConditionCount] = {};
    CSceneObject* restrictions[kLobbyRestrictionCount] = {};

    CLobbyRoomCreate() = default;
    CLobbyRoomCreate(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context) : CLobbySceneBase(client, context) {}
    CLobbyRoomCreate(const CLobbyRoomCreate& source);

    LIBRARY_CLASS_SLOTS(CLobbyRoomCreate, "CLobbyRoomCreate", 504)

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    // The server's room record (kinds 1004 and 1009) of a room this player hosts or is in.
    uint32_t OnNotify(uint32_t code, void* value) override;
    uint32_t Draw(const CSpriteState* offset) override;
    uint32_t IsOpen() const override { return open; }
    void BindLayers();

    // Opens the popup in a mode with the cursor on row; the texts and choices of the last use
    // stay.
    void Open(uint32_t newMode, int32_t startRow);
    void HandleInput(uint32_t pressed);
    void EditName();
    void EditPassword();
    void EditComment();
    // 0 when the name is empty (nothing is sent).
    uint32_t SendCreate();
    uint32_t SendChange();

  private:
    void Close();
    void EditRow(int32_t editedRow, char* text, size_t size);
    // The field holds text the row's string has not taken yet.
    bool Uncommitted() const;
    char* RowText(int32_t r, size_t* size);
    void EnterRow();
    int32_t OwnRating() const;
    tag_KLDROOMSETTINGS Settings() const;
    void DrawTextRow(int32_t textRow, float x, float y, const char* stored, bool masked);
};
