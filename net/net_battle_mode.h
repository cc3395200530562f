// The network battle's shared records: the scene state the host drives, the player table, the
// chat history, the last snapshot and the fighters' records it carries, the pad input rows the
// clients send, and the three locks that guard them against the session's receive threads.
// The game has one instance (GameNetMode, attached to GameNetSession); tests run one per peer.
#pragma once

#include "engine/input/input.h"
#include "fighter/chara_net_record.h"
#include "net/net_messages.h"

#include <atomic>
#include <cstdint>

struct CChara;
struct CNetPeer;
struct CNetSession;
struct CNetEventWorld;
struct CNetLobbyLink;
struct SysCriticalSection;

// A slot's pad as it last came (kind 11 on the host, the own pad on drawn passes), which the
// next frame's step takes into the slot's input row.
struct NetPadWord {
    ButtonMask held = 0;
    ButtonMask stepped = 0; // the word the row's last step took
    float direction = INPUT_NO_DIRECTION;
    uint8_t arrived = 0; // came since the last step
};

// The scene's states (the host drives the clients' states with kind 6).
enum NetBattleSceneState : uint8_t {
    NET_STATE_ROAD_MENU = 0,
    NET_STATE_LOBBY = 1,
    NET_STATE_BACK_TO_LOBBY = 2,
    NET_STATE_CONNECT = 3,
    NET_STATE_WAITING_ROOM = 4,
    NET_STATE_SELECT = 5,
    NET_STATE_LOADING = 6,
    NET_STATE_INTRO = 7, // from here on: the battle states
    NET_STATE_BATTLE = 8,
    NET_STATE_AFTER_BATTLE = 9,
    NET_STATE_FAILURE = 10,
};

// Failure sub-states and what the failure screen says for them; 0 leaves without a text.
enum : uint8_t {
    NET_FAILURE_LEFT = 0,
    NET_FAILURE_VERSION = 253,
    NET_FAILURE_FULL = 254,
    NET_FAILURE_NOT_WAITING = 255,
};

// Row states of the player table.
enum : uint8_t { NET_ROW_EMPTY = 0, NET_ROW_OWN = 1, NET_ROW_REMOTE = 2, NET_ROW_COMPUTER = 3 };

enum : uint32_t { NET_CHAT_LINES = 16 };

// The yes/no question box of the network screens.
struct NetQuestionBox {
    uint32_t timer; // ms: opens until 450, takes input, closes from 450 to 600
    uint32_t answered;
    uint32_t choice; // 1 yes, 2 no
    uint32_t open;
};

struct CNetBattleMode {
    // Set before a session exists; read by the handlers.
    std::atomic<uint8_t> isHost{0};
    // The lobby's side of a room session, null in a direct session.
    std::atomic<CNetLobbyLink*> lobbyClient{nullptr};

    // Under modeLock.
    uint8_t state = NET_STATE_ROAD_MENU;
    uint8_t subState = 0;
    uint8_t hostBattleEnded = 0; // a client's battle: the host told of its end, not yet taken
    // The host's end read from a batch still being handed over: what follows it in the same
    // send (its pause question's decision) is applied before the battle's pass takes the end.
    uint8_t hostEndArriving = 0;

    // Under tableLock.
    uint8_t ownSlot = 0; // 0 on the host, 1-3 on a client, 4 or more after a refusal
    NetPlayerTable table{};
    CChara* fighters[NET_SLOTS] = {};
    uint32_t slotPeerIndex[NET_SLOTS] = {};
    uint8_t winCounts[NET_SLOTS] = {};
    NetChatLine chatHistory[NET_CHAT_LINES] = {}; // newest first
    uint8_t chatCount = 0;
    NetSnapshot snapshot{};
    NetSlotRecord viewRecords[NET_SLOTS] = {};
    tag_KLDCHARANETDELTA deltaRecords[NET_SLOTS] = {};
    uint32_t snapshotArrived = 0;
    uint8_t teamLives[4] = {};
    float battleTime = 0;
    uint32_t screenTimer = 0;
    int16_t sentTime = 0;
    uint8_t backdropAlpha = 0;
    uint8_t screenAlpha = 0;
    // The slot whose view each player sees while its own fighter is out (its own by default).
    uint8_t watchSlots[NET_SLOTS] = {0, 1, 2, 3};
    // A client's frame gate: a draw came due since the last drawn frame.
    uint32_t drawPending = 0;
    float chatMacroCooldown = 0;

    // Under inputLock.
    CPlayerInput inputRows[NET_SLOTS] = {};
    NetPadWord padWords[NET_SLOTS] = {};
    // The row took a new word at the frame's step and the battle has not used it yet.
    uint32_t inputFresh[NET_SLOTS] = {};
    uint32_t inputSequence[NET_SLOTS] = {};
    // The client's own counter of kind 11 (main thread only).
    uint32_t ownSequence = 0;

    // When the silence watch began (0 while it does not run; main thread only).
    uint32_t silenceWatchSince = 0;

    // The menus (main thread only).
    uint32_t menuCursor = 0;
    uint32_t rowCursor = 0;
    uint32_t keyLatch = 0;
    uint8_t joinAddress[4] = {};
    NetQuestionBox questionBox{};
    // The select's character wheel: 0 still, 1 turning to the next entry, 2 to the previous.
    uint32_t selectSpin = 0;
    // Slots whose character, and the stage, were drawn at random for the battle (under
    // tableLock).
    uint32_t randomPicked[NET_SLOTS] = {};
    uint32_t stageRandomPicked = 0;

    SysCriticalSection* tableLock = nullptr; // taken first
    SysCriticalSection* modeLock = nullptr;
    SysCriticalSection* inputLock = nullptr; // never with another lock of the mode

    CNetSession* session = nullptr;
    // The services the event receivers replay on (the game's own fighters, shots and effects
    // unless a test put others in place).
    const CNetEventWorld* world = nullptr;
};

extern CNetBattleMode GameNetMode;

// Creates the three locks and makes the mode the session's handler context, with the mode's
// leaving message sent first whenever the session disconnects. 1, or 0 when a lock cannot be
// had.
int InitNetBattleMode(CNetBattleMode* m, CNetSession* session);
// Deletes the locks and detaches the session. The session's threads must have ended.
void ReleaseNetBattleMode(CNetBattleMode* m);

// The mode whose session the peer belongs to.
CNetBattleMode* NetModeOfPeer(CNetPeer* peer);

// The state and sub-state, read under modeLock; and set under it (setting the state also sets
// the sub-state).
uint8_t GetNetModeState(CNetBattleMode* m);
uint8_t GetNetModeSubState(CNetBattleMode* m);
void SetNetModeState(CNetBattleMode* m, uint8_t state, uint8_t subState);
void SetNetModeSubState(CNetBattleMode* m, uint8_t subState);
// A client follows the host's state. The host's after-battle state reached during this
// client's battle is kept for the battle's own pass to take (TakeHostBattleEnd, once the batch
// that carried it is handed over), so that the client ends its battle itself; already after
// the battle, the host's choice is kept.
void FollowHostState(CNetBattleMode* m, uint8_t state);
// 1 once the host told of its battle's end (and clears it).
uint32_t TakeHostBattleEnd(CNetBattleMode* m);
// The session handed over a whole batch from this record: a host's end it carried is now the
// battle's to take.
void TakeNetBatch(CNetBattleMode* m, CNetPeer* peer);
// The after-battle state entered from the battle; a choice the host already sent stays.
void EnterNetAfterBattle(CNetBattleMode* m);

// What a handler knows of the peer that sent a message, read under the peer-list lock.
struct NetSenderInfo {
    bool host;      // the session's host record (and ready)
    uint32_t index; // the record's index
    char name[128];
    char address[16];
};
NetSenderInfo ReadNetSender(CNetBattleMode* m, CNetPeer* peer);
// The remote player's slot that this record plays (a remote row whose peer index is the
// record's), or NET_SLOTS when none. tableLock held.
uint8_t FindSenderSlot(const CNetBattleMode* m, const NetSenderInfo& sender);
