// The lobby client: the one object through which the game talks to the lobby server. It owns
// the connection with its receive thread and queue, the users and rooms the server reports,
// the player's own user and room records and the worker threads that connect, test the line
// and join a room's host. Message handlers run on the receive thread under the client lock;
// the main thread reads the shared state only under the same lock.
#pragma once

#include "lobby/lobby_frame.h"
#include "lobby/lobby_records.h"
#include "ui/list.h"

#include <atomic>
#include <cstdint>

class CScene;
class CLobbySceneBase;
class CTexture;
class CFontTexture;
class CImeInput;
struct CNetClientManager;
struct CUpnpPortMapper;
struct CLineTester;
struct SysCriticalSection;
struct SysThread;
class CLobbyClient;
struct CSpriteState;

// The popups, in the order they take the frame's update (the message box first of all).
enum : uint32_t {
    LOBBY_POPUP_USER_INFORMATION = 0,
    LOBBY_POPUP_ROOM_INFORMATION = 1,
    LOBBY_POPUP_ROOM_CREATE = 2,
    LOBBY_POPUP_MESSAGE = 3,
    LOBBY_POPUP_COUNT = 4,
};

enum : uint32_t {
    LOBBY_SCENE_ENTRANCE = 0,
    LOBBY_SCENE_OPTIONS = 1,
    LOBBY_SCENE_LOGIN = 2,
    LOBBY_SCENE_MAIN = 3,
    LOBBY_SCENE_ROOM = 4,
    LOBBY_SCENE_COUNT = 5,
};

// The message box's numbers the client itself shows; 28 is "none".
enum : uint32_t {
    LOBBY_MSG_SERVER = 0,
    LOBBY_MSG_LOGIN = 1,
    LOBBY_MSG_ROOM_CONNECT = 6,
    LOBBY_MSG_LINE_TEST_WAIT = 7,
    LOBBY_MSG_SERVER_ERROR = 8,
    LOBBY_MSG_NETWORK_ERROR = 9,
    LOBBY_MSG_ROOM_CONNECT_ERROR = 10,
    LOBBY_MSG_VERSION_ERROR = 12,
    LOBBY_MSG_LOGIN_REFUSED = 13,
    LOBBY_MSG_DETAILS_ERROR = 15,
    LOBBY_MSG_LINE_TEST_RESULT = 18,
    LOBBY_MSG_COUNT = 28,
    LOBBY_MSG_NONE = 28,
};

enum : uint32_t {
    LOBBY_MSG_WAIT = 0,
    LOBBY_MSG_ALERT,
    LOBBY_MSG_PASSWORD,
    LOBBY_MSG_YES_NO,
    LOBBY_MSG_CHOICE
};
// Requests more than one screen sends: a room's record (u32 room id) and a user's details
// (u32 user id).
constexpr uint16_t kLobbyKindRoomRecord = 1009;
constexpr uint16_t kLobbyKindUserDetails = 1015;

// The type of each message number.
extern const uint8_t kLobbyMessageTypes[LOBBY_MSG_COUNT];

struct tag_KLDMESSAGERECORD {
    float timer;
    int32_t choice;
    uint32_t done;
};

// What the message box shows and whom it answers.
struct CLobbyMessageBox {
    uint32_t number = LOBBY_MSG_NONE;
    CScene* returnScene = nullptr;
    tag_KLDMESSAGERECORD records[LOBBY_MSG_COUNT] = {};
    uint32_t shownAt = 0; // milliseconds, for the time-out of waiting messages
};

constexpr uint32_t kLobbyChatLines = 60;
struct tag_KLDCHATLOG {
    uint32_t count;
    tag_KLDCHATLINE lines[kLobbyChatLines];
};
// Appends a line; a full log drops its oldest. When view is given and shows the newest eight
// lines it follows the new line.
void AppendChatLine(tag_KLDCHATLOG* log, const tag_KLDCHATLINE& line, int32_t* view);

struct tag_KLDNETWORKIP {
    char groups[4][4];
};

// What the screens take from the message handlers; they install it when they are created.
// Without it the handlers change only the client's own records (the lobby chat goes straight
// into the log).
struct CLobbyScreenHooks {
    void (*appendLobbyChat)(CLobbyClient* client, const tag_KLDCHATLINE& line);
    void (*openUserInformation)(CLobbyClient* client, uint32_t userId, uint32_t kickAllowed);
    void (*openRoomInformation)(CLobbyClient* client, uint32_t roomId);
    void (*roomCreateNotify)(CLobbyClient* client, uint32_t kind, const uint8_t* payload);
    // The player joins a lobby room's host: the room scene belongs to a lobby room, then (once
    // connected) the player enters it as a guest.
    void (*markLobbyRoom)(CLobbyClient* client);
    void (*enterRoomAsGuest)(CLobbyClient* client);
    // A direct-address room's member, shown from the battle session's member block.
    void (*openMemberInformation)(CLobbyClient* client, const tag_KLDPEERMEMBER& member);
    // A direct-address room: the player hosts it under the name, or joins it (before the
    // peer thread connects).
    void (*enterDirectRoomAsHost)(CLobbyClient* client, const char* name);
    void (*markDirectRoom)(CLobbyClient* client);
    // The room-creation popup: mode 0 creates a room (from the main lobby), 1 changes the
    // hosted room's settings (from the room's host menu); row is where its cursor starts.
    void (*openRoomCreate)(CLobbyClient* client, uint32_t mode, int32_t row);
    // The main lobby's room list, chat and user list, drawn moved by offset over the room.
    void (*drawLobbyLists)(CLobbyClient* client, const CSpriteState* offset);
};

struct tag_KLDLOBBYCONTEXT {
    CNetClientManager* clientManager = nullptr;
    CUpnpPortMapper* portMapper = nullptr;
    CLineTester* lineTester = nullptr;
    CTexture* texture = nullptr;  // not owned
    CFontTexture* font = nullptr; // not owned
    CImeInput* textField = nullptr;
    CList<CLobbyUser*>* users = nullptr;
    CList<CLobbyRoom*>* rooms = nullptr;
    CLobbyUser* ownUser = nullptr;
    CLobbyRoom* ownRoom = nullptr;
    CLobbyRoom* roomTemplate = nullptr;
    CLobbyClient* client = nullptr;
    CLobbyMessageBox messageBox;
    CLobbySceneBase* popups[LOBBY_POPUP_COUNT] = {};
    char recentAddresses[24][16] = {};
    CList<tag_KLDNETWORKIP>* addressLists[2] = {};
    char* serverHost = nullptr;
    uint16_t lobbyPort = 0;
    uint16_t gamePort = 0;
    uint32_t peerAddress = 0; // network order
    uint16_t peerPort = 0;
    char userName[33] = {};
    char displayName[33] = {};
    uint32_t hosting = 0;
    uint32_t ownMemberIndex = 0;
    tag_KLDPEERMEMBERBLOCK members{}; // the room's battle-session members, as the host sends them
    int32_t ownRating = 0;
    uint32_t upnp = 0;
    // The player entered a room (hosting 1 as its host, 0 as a guest): the network battle's
    // lobby road takes it up; null when the lobby runs without it.
    void (*onRoomEntered)(CLobbyClient* client, uint32_t hosting) = nullptr;
    CLobbyScreenHooks hooks{};
};

// The background's drift and scroll, moved once a frame.
struct CLobbyDrift {
    float x = 0, y = 0, speedX = 0, speedY = 0, timer = 0, scroll = 0;
};
// Moves the drift by one frame of the given seconds with the numbers r0, r1, r2 of the
// global generator (drawn only when the timer runs out).
void StepLobbyDrift(CLobbyDrift* drift, float seconds, uint32_t (*random)());

// A worker thread and whether its routine has returned.
struct CLobbyWorker {
    SysThread* thread = nullptr;
    std::atomic<bool> done{false};
};
constexpr int kLobbyWorkerSlots = 4;

class CLobbyClient {
  public:
    uint32_t sceneIndex = LOBBY_SCENE_ENTRANCE;
    uint32_t leave = 0;
    uint32_t roomGameFlag = 0;
    CLobbyDrift drift;
    tag_KLDCHATLOG lobbyChat{};
    tag_KLDCHATLOG roomChat{};
    std::atomic<uint8_t> sessionKey{kLobbyInitialKey};
    std::atomic<int> socket{-1};
    SysCriticalSection* lock = nullptr;
    SysCriticalSection* sendLock = nullptr; // frames reach the socket whole, one after another
    CLobbyWorker workers[kLobbyWorkerSlots];
    SysThread* receiveThread = nullptr;
    CFrameQueue* receiveQueue = nullptr;
    uint32_t lineTestResults[5] = {};
    tag_KLDLOBBYCONTEXT context;
    CScene* scenes[LOBBY_SCENE_COUNT] = {};

    // Requests the server answers; an answer nobody asked for is dropped, so that a server
    // cannot point the client at another address.
    uint32_t pendingJoinRoom = 0;      // room id + 1 of the join awaiting its answer
    uint32_t pendingLineTest = 0;      // a line test awaits its address
    uint32_t disconnectPeers = 0;      // the battle session is to end (done outside the lock)
    uint32_t disconnectRequested = 0;  // a screen closes the connection (done outside the lock)
    std::atomic<bool> stopping{false}; // Disconnect or Shutdown runs
    std::atomic<bool> shuttingDown{false};
    uint32_t waitTimeoutMs = 30000; // how long a waiting message may stay before it fails
    uint32_t connectTimeoutMs = 8000;
    // Where the port mapper's search goes (network order; 0: the SSDP multicast group on
    // every interface), and whether a search found no gateway: the lobby searches once.
    uint32_t upnpSearchAddress = 0;
    uint16_t upnpSearchPort = 0;
    bool upnpUnavailable = false;

    CLobbyClient() = default;
    CLobbyClient(const CLobbyClient&) = delete;
    CLobbyClient& operator=(const CLobbyClient&) = delete;
    ~CLobbyClient() { Shutdown(); }

    int Setup(const char* applicationName, const char* secondName, CTexture* texture, CFontTexture* font,
              const char* serverHost, uint16_t lobbyPort, uint16_t gamePort);
    uint32_t Update();
    uint32_t Draw();
    int SendFrame(uint16_t kind, const void* payload, uint32_t length);
    int SendEmptyFrame(uint16_t kind) { return SendFrame(kind, nullptr, 0); }
    // Requests a room join (kind 1005) and a line test to a room's host (kind 1023); only the
    // answers to these are followed.
    int SendJoinRequest(uint32_t roomId);
    int SendLineTestRequest(uint32_t roomId);
    int StartRoomHosting();
    // Closes the connection and waits for the receive thread, which ends within a second.
    // Never call it with the client lock held.
    int Disconnect();
    int Shutdown();

    void Lock();
    void Unlock();
    // Shows message n answering the current scene, or the given one (lock taken inside).
    void ShowMessage(uint32_t n);
    void ShowMessage(uint32_t n, CScene* returnScene);
    void CloseMessageBox(CScene* returnScene);

    // Thread routines.
    int Connect(const char* host, uint16_t port);
    int MapPort(uint16_t port);
    int ReceiveLoop();
    int JoinRoomHost();
    int RunLineTest();
    int StartConnect();
    // Starts a worker thread running routine; 0 when none can be had.
    int StartWorker(int (*routine)(CLobbyClient*));

    // Frames: gathering and dispatch run on the receive thread with the lock held.
    int DispatchQueuedFrames(CFrameQueue* queue);
    int DispatchFrame(uint8_t* payload, int32_t code, int32_t kind, uint32_t length);

    // The handlers of the server's kinds.
    int OnHello(const uint8_t* payload, int32_t code, uint32_t length);
    int OnLoginAnswer(const uint8_t* payload, int32_t code, uint32_t length);
    int OnUserEntries(const uint8_t* payload, uint32_t length);
    int OnUserRemoved(const uint8_t* payload, uint32_t length);
    int OnUserDetails(const uint8_t* payload, int32_t code, uint32_t length);
    int OnRoomEntries(const uint8_t* payload, uint32_t length);
    int OnRoomRemoved(const uint8_t* payload, uint32_t length);
    int OnRoomRecord(const uint8_t* payload, int32_t code, int32_t kind, uint32_t length);
    int OnJoinRoom(const uint8_t* payload, int32_t code, uint32_t length);
    int OnRoomMembers(const uint8_t* payload, uint32_t length);
    int OnLineTestRequest(const uint8_t* payload, uint32_t length);
    int OnChatLine(const uint8_t* payload, uint32_t length);

    CLobbyUser* FindUser(uint32_t id, uint32_t* index = nullptr) const;
    CLobbyRoom* FindRoom(uint32_t id, uint32_t* index = nullptr) const;
    bool OwnRoomHas(const tag_KLDROOMMEMBERS& members) const;

    // Protocol faults seen (short payloads, unsolicited answers): counted, the frame dropped.
    uint32_t protocolErrors = 0;

  private:
    void EndSessionIfLeft();
    uint32_t UpdateLocked();
    int ReadAndDispatch(uint8_t* buffer, int32_t n);
};

// The lobby client that is set up and not yet shut down, or null; and its shared text field,
// to which the window procedure offers every message first.
CLobbyClient* CurrentLobbyClient();
CImeInput* LobbyTextField();

// Limits on what the server may make the client keep.
constexpr uint32_t kLobbyMaxUsers = 4096;
constexpr uint32_t kLobbyMaxRooms = 1024;
