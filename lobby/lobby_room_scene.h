// The screen of a room before its battle: the room chat, the members, the host's room menu
// (start the battle, change the settings, close the room) and a guest's leave question. The
// room's players are peers of one battle session: chat and the member list travel over it,
// and the battle starts when the host sets the room's game flag, which the network scene
// watches. In a room of the lobby server F1 slides the main lobby over the room.
#pragma once

#include "lobby/lobby_records.h"
#include "lobby/lobby_scene_base.h"

#include <cstdint>

constexpr uint16_t kRoomKindGameFlag = 1008;
constexpr uint16_t kRoomKindResult = 1016;
constexpr uint16_t kRoomKindChat = 1021;
constexpr uint16_t kRoomKindMembers = 1027;
constexpr uint16_t kLobbyKindCloseRoom = 1003;
constexpr uint16_t kLobbyKindLeaveRoom = 1007;

enum : uint32_t {
    ROOM_MSG_DETAILS = 3,
    ROOM_MSG_ALONE = 16,
    ROOM_MSG_QUIT = 22,
    ROOM_MSG_CLOSE = 23,
    ROOM_MSG_START = 24,
    ROOM_MSG_HOST_MENU = 26,
    ROOM_MSG_DIRECT_HOST_MENU = 27,
};

constexpr int32_t kRoomChatRows = 24;
constexpr int32_t kRoomMemberRows = 31;

// What the scene does to the battle session; the game's session unless a test puts its own.
struct CLobbyRoomPeers {
    int32_t (*send)(const void* payload, int32_t size, uint16_t kind); // to every peer
    void (*stopHosting)();
    uint32_t (*connectedPeers)(); // peers the session holds besides this process
};
extern const CLobbyRoomPeers kGameRoomPeers;

class CLobbyRoomScene : public CLobbySceneBase {
  public:
    int32_t focus = 0;  // 0 the chat line, 1 the member list
    float slide = 0.0f; // how far the main lobby has slid in, 0 to 0.4
    int32_t chatView = 0;
    int32_t firstRow = 0;
    int32_t selectedRow = 0;
    float helpX = 0.0f;
    uint32_t lobbyRoom = 0; // 1 a room of the lobby server, 0 a room by address
    uint32_t overlayOpen = 0;
    char ownId[45] = {};
    char hostId[45] = {};
    CSceneObject* background = nullptr;
    CSceneObject* base = nullptr;
    CSceneObject* drift = nullptr;
    CSceneObject* band = nullptr;
    CSceneObject* help = nullptr;
    CSceneObject* tabClosed = nullptr;
    CSceneObject* tabOpen = nullptr;
    CSceneObject* chatSelected = nullptr;
    CSceneObject* membersSelected = nullptr;
    CSceneObject* chatBar = nullptr;
    CSceneObject* memberBar = nullptr;
    CLobbyRoomPeers peers = kGameRoomPeers;

    CLobbyRoomScene() = default;
    CLobbyRoomScene(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context) : CLobbySceneBase(client, context) {}
    CLobbyRoomScene(const CLobbyRoomScene& source);

    LIBRARY_CLASS_SLOTS(CLobbyRoomScene, "CLobbyRoomScene", 272)

    uint32_t Init(uintptr_t argument) override;
    uint32_t Update(uintptr_t argument) override;
    uint32_t OnNotify(uint32_t code, void* value) override;
    uint32_t Draw(const CSpriteState* offset) override;
    void BindLayers();

    // Called with the client lock held. The player hosts a new room under the name (the
    // identifier is made when none is given), or enters a host's room as a guest.
    void EnterAsHost(const char* name, const char* id);
    void EnterAsGuest();
    // The member block to every peer (the host, after a battle and on changes).
    void SendMemberList();
    // From the battle session: a chat line, the host's member block, a result to count on the
    // own entry (id null) or the entry of that identifier.
    void OnRoomChat(const tag_KLDCHATLINE& line);
    void OnMemberList(const tag_KLDPEERMEMBERBLOCK& block);
    void CountMemberResult(const char* id, uint32_t result);
    void SendChat(const tag_KLDCHATLINE& line);

    void HandleInput(uint32_t pressed);
    void UpdateChatInput();
    // The members a row may select: the lobby room's record, or the host's member block.
    uint32_t ListedMembers() const;
    // The players the battle would start with.
    uint32_t PlayersInRoom() const;

  private:
    void UpdateMemberView(bool f1Pressed);
    void StartBattle();
    void LeaveRoom();
    void DrawContents();
    void DrawMembers();
    void DrawBar(CSceneObject* bar, float track, int32_t n, int32_t v, bool always);
};
