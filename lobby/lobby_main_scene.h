// The main lobby: the room list, the lobby chat and the user list side by side. The player
// moves between the three panels with left and right and within one with up and down; from
// here a user's details and a room's record are asked for, chat lines are sent, and the lobby
// menu leads to creating a room or leaving the network. The room scene runs this scene's
// input and draws its panels while its lobby overlay is open.
#pragma once

#include "lobby/lobby_records.h"
#include "lobby/lobby_scene_base.h"

struct CLobbyInput;

enum : int32_t { LOBBY_TAB_ROOMS = 0, LOBBY_TAB_CHAT, LOBBY_TAB_USERS, LOBBY_TAB_COUNT };

constexpr uint16_t kLobbyKindLobbyChat = 1020;
constexpr uint32_t kLobbyMsgUserDetailsWait = 3;
constexpr uint32_t kLobbyMsgRoomDetailsWait = 4;
constexpr uint32_t kLobbyMsgRoomPassword = 19;
constexpr uint32_t kLobbyMsgNetworkEnd = 21;
constexpr uint32_t kLobbyMsgLobbyMenu = 25;
// Rows a list panel shows at once.
constexpr int32_t kLobbyListRows = 31;

// Where a panel's scroll bar sits down its track: track / max(n, 1) * min(n, v), kept on the
// track; n is how far the panel can scroll and v how far it has.
float LobbyScrollBarOffset(int32_t n, int32_t v, float track);

class CLobbyMainScene : public CLobbySceneBase {
  public:
    int32_t tab = LOBBY_TAB_ROOMS;
    int32_t firstRoomRow = 0;
    int32_t chatView = 0; // the first chat line shown
    int32_t firstUserRow = 0;
    int32_t roomCursor = 0;
    int32_t userCursor = 0;
    float helpX = 0.0f; // the help strip's drift
    CSceneObject* background = nullptr;
    CSceneObject* base = nullptr;
    CSceneObject* chatFrame = nullptr;
    CSceneObject* mowa = nullptr; // bound, not drawn
    CSceneObject* band = nullptr;
    CSceneObject* lockMark = nullptr;   // beside a room with a password
    CSceneObject* statusMark = nullptr; // beside a user whose status is set
    CSceneObject* help = nullptr;
    CSceneObject* tabMarks[LOBBY_TAB_COUNT] = {};
    CSceneObject* bars[LOBBY_TAB_COUNT] = {}; // rooms, chat, users

    CLobbyMainScene() = default;
    CLobbyMainScene(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context) : CLobbySceneBase(client, context) {}
    // The copy keeps the view and binds its own objects' layers.
    CLobbyMainScene(const CLobbyMainScene& source);

    LIBRARY_CLASS_SLOTS(CLobbyMainScene, "CLobbyMainScene", 188)

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    uint32_t OnNotify(uint32_t code, void* value) override;
    uint32_t Draw(const CSpriteState* offset) override;
    void BindLayers();

    // A lobby chat line from the server: the log keeps the newest sixty, and the view follows
    // a new line while it shows the end.
    uint32_t AppendChatLine(const tag_KLDCHATLINE* line);
    // The room list, the chat and the user list, moved by the offset's position (or none).
    uint32_t DrawLists(const CSpriteState* offset);

    void HandleInput(const CLobbyInput& in);
    void UpdateChatInput(const CLobbyInput& in);

  private:
    void MoveInPanel(int32_t step);
    void Confirm();
    void DrawMark(CSceneObject* layer, float x, float y) const;
    void DrawText14(float x, float y, uint32_t colour, const char* text) const;
};
