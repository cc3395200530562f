// The popup that shows one room of the lobby server's list before the player joins it: its
// name, comment, entry condition, character restriction and members. From it the player tests
// the line to the room's host, joins the room or closes it. It shows whatever record the room
// list holds for its room, so a later record of the same room updates it.
#pragma once

#include "lobby/lobby_room_rules.h"
#include "lobby/lobby_scene_base.h"

struct CLobbyRoom;

enum : int32_t { ROOM_INFO_ROW_LINE_TEST = 0, ROOM_INFO_ROW_JOIN, ROOM_INFO_ROW_CLOSE, ROOM_INFO_ROW_COUNT };

class CLobbyRoomInformation : public CLobbySceneBase {
  public:
    int32_t row = ROOM_INFO_ROW_CLOSE;
    uint32_t open = 0;
    uint32_t roomId = 0;
    CSceneObject* base = nullptr;
    CSceneObject* lineTest = nullptr; // the buttons, plain and selected
    CSceneObject* join = nullptr;
    CSceneObject* lineTestSelected = nullptr;
    CSceneObject* joinSelected = nullptr;
    CSceneObject* conditions[kLobbyConditionCount] = {};
    CSceneObject* restrictions[kLobbyRestrictionCount] = {};

    CLobbyRoomInformation() = default;
    CLobbyRoomInformation(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context)
        : CLobbySceneBase(client, context) {}
    // The copy binds its own objects' layers.
    CLobbyRoomInformation(const CLobbyRoomInformation& source);

    LIBRARY_CLASS_SLOTS(CLobbyRoomInformation, "CLobbyRoomInformation", 196)

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    uint32_t Draw(const CSpriteState* offset) override;
    uint32_t IsOpen() const override { return open; }
    void BindLayers();

    // Shows the room with the cursor on the close row.
    void Open(uint32_t room);
    // Whether this player may join the room now: logged in, the room not playing and not
    // full, the player's rating admitted, and the player in no room.
    bool Joinable(const CLobbyRoom& room) const;

  private:
    void DrawRoom(const CLobbyRoom* room);
};
