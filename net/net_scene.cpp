// The network battle scene's task: set-up, the pass over the state table, release and the
// window procedure's Enter.
#include "net/net_scene.h"
#include "net/net_after_battle.h"
#include "net/net_battle.h"
#include "net/net_select.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/input/input.h"
#include "engine/task_list.h"
#include "modes/battle_reset.h"
#include "modes/mode_services.h"
#include "modes/versus_pictures.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_senders.h"
#include "net/net_battle_setup.h"
#include "net/net_lobby_states.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "net/net_pictures.h"
#include "net/net_session.h"
#include "net/text_entry_line.h"

#include <cstring>

// Runs the network battle as one task: each update reads the mode's state, lets the matching row
// of this table do the work, then checks the peers and flushes the session's batch. A handler's -1
// removes the task and changes to scene 0. The state is the index, so the rows must follow the
// state numbers. The mode record is shared with the session's threads, which is why its fields are
// reset under locks and why set-up and release keep a strict order around the network calls.
const NetStateHandler NetBattleStateTable[NET_STATE_HANDLERS] = {
    NetBattleUpdateCreateLobby, NetBattleUpdateLobby,       NetBattleUpdateReturnToLobby,
    NetBattleUpdateConnect,     NetBattleUpdateWaitingRoom, NetBattleUpdateSelect,
    NetBattleUpdateLoad,        NetBattleUpdateIntro,       NetBattleUpdateBattle,
    NetBattleUpdateAfterBattle,
};

namespace {
const char MenuSheetEntry[] = "Texture\\Battle\\Select_07.dds";

// In these three sub-states the scene stays up until a press; with any other, the next pass ends
// it.
bool FailureWaitsForKey(uint8_t subState) {
    return subState == NET_FAILURE_VERSION || subState == NET_FAILURE_FULL ||
           subState == NET_FAILURE_NOT_WAITING;
}
} // namespace

// The three locks are taken one after another, never nested, each covering its own group of
// fields.
void ClearNetSceneRecords(CNetBattleMode* m) {
    {
        NetLockHeld held(m->modeLock);
        m->state = NET_STATE_ROAD_MENU;
        m->subState = 0;
        m->hostBattleEnded = m->hostEndArriving = 0;
    }
    {
        NetLockHeld held(m->inputLock);
        for (uint8_t slot = 0; slot < NET_SLOTS; ++slot) {
            m->inputRows[slot] = CPlayerInput{};
            m->inputRows[slot].joystickIndex = slot == 0 ? 0 : 255;
            m->padWords[slot] = NetPadWord{};
            m->inputFresh[slot] = 0;
            m->inputSequence[slot] = 0;
        }
        m->ownSequence = 0;
    }
    NetLockHeld held(m->tableLock);
    memset(m->fighters, 0, sizeof m->fighters);
    memset(m->teamLives, 0, sizeof m->teamLives);
    m->snapshot = NetSnapshot{};
    memset(m->viewRecords, 0, sizeof m->viewRecords);
    memset(m->deltaRecords, 0, sizeof m->deltaRecords);
    m->snapshotArrived = 0;
    m->drawPending = 0;
    m->chatMacroCooldown = 0;
    // Each entry starts as its own slot number; zeroing the array would point them all at slot 0.
    for (uint8_t slot = 0; slot < NET_SLOTS; ++slot)
        m->watchSlots[slot] = slot;
    m->battleTime = 0;
    m->screenTimer = 0;
    m->sentTime = 0;
    m->backdropAlpha = m->screenAlpha = 0;
    m->menuCursor = m->rowCursor = m->keyLatch = 0;
    m->questionBox = NetQuestionBox{};
}

int32_t RunNetScenePass(CNetBattleMode* m) {
    // Read once for the whole pass: a handler that changes the state takes effect for input and
    // dispatch on the next pass.
    const uint8_t state = GetNetModeState(m);
    if (state == NET_STATE_FAILURE) {
        // A failure with a text waits for a new press; leaving without one ends at once.
        if (!FailureWaitsForKey(GetNetModeSubState(m))) return -1;
        UpdateInput();
        // Player 1's word carries the mouse buttons too.
        const CPlayerInput* pad = GetPlayerInput(0);
        return pad && pad->pressed ? -1 : 0;
    }
    if (state == NET_STATE_INTRO || state == NET_STATE_BATTLE)
        NetTakeInputRows(m, ModeShell.getDrawDue());
    else
        UpdateInput();
    // The bound check keeps a state of 10 or more from reading past the table.
    const NetStateHandler handler = state < NET_STATE_HANDLERS ? NetBattleStateTable[state] : nullptr;
    // A state this scene has no screen for ends it rather than leave the player on a blank one.
    const int32_t result = handler ? handler(m) : -1;
    // Receives the state the pass began with, even if the handler has moved on. This check and the
    // flush also run when the handler returned -1, so the batch is flushed on the final pass too.
    NetWatchPeers(m, state);
    if (m->session) m->session->FlushBroadcast();
    return result;
}

void NetSceneEnterKey(CNetBattleMode* m) {
    const uint8_t state = GetNetModeState(m);
    if (state == NET_STATE_CONNECT) {
        char text[TEXT_ENTRY_CAPACITY + 1] = {};
        TextEntryLine.TakeText(text, sizeof text);
        // An empty line leaves the current name and the saved configuration alone.
        if (!text[0]) return;
        char* name = GetGameProfile()->PlayerName;
        memset(name, 0, PLAYER_NAME_SIZE);
        // At most one byte less than the field is copied, so the zeroes written above leave a
        // terminator however long the line was.
        memcpy(name, text, strnlen(text, PLAYER_NAME_SIZE - 1));
        ModeShell.saveGameConfig();
    } else if (state == NET_STATE_WAITING_ROOM) {
        SendChatLine(m, &TextEntryLine);
    }
}

// Each call takes the lock on its own, so a state and a sub-state from two calls may belong to
// different moments.
uint8_t GetNetworkSceneState(uint32_t which) {
    return which ? GetNetModeSubState(&GameNetMode) : GetNetModeState(&GameNetMode);
}

CTaskNode* NetBattleSceneInit(const char* sessionName) {
    CNetBattleMode* m = &GameNetMode;
    m->world = nullptr;
    InitNetBattleMode(m, &GameNetSession);
    ClearNetSceneRecords(m);
    ResetPlayerTable(m);
    CPackFile* main = &GetPackFiles()[PACK_GAMEDATA];
    for (const VersusTexture& t : VersusTextures)
        LoadTexturePack(main, t.entry, t.slot);
    LoadTexturePack(main, MenuSheetEntry, NET_MENU_TEXTURE);
    // Once the session is up, the handler can run on receive threads, so the records and the
    // player table are reset before this call.
    InitNetwork(sessionName, OnNetworkMessage);
    return AddTask(1, NetBattleSceneUpdate, NetBattleSceneRelease, NetBattleSceneDraw);
}

void NetBattleSceneUpdate(CTaskNode* node) {
    if (RunNetScenePass(&GameNetMode) != -1) return;
    // Only the removal needs the task, so a null node still changes the scene.
    if (node) node->state = TASK_REMOVE;
    ModeShell.changeScene(0);
}

void NetBattleSceneRelease(CTaskNode*) {
    CNetBattleMode* m = &GameNetMode;
    // The connections and the session are shut down before the battle and the mode are released,
    // because the message handler works on this same mode record.
    DisconnectAllPeers();
    if (NetLobbyMaker.release) NetLobbyMaker.release(m);
    ShutdownNetwork();
    m->isHost = 0;
    NetBattleReleaseBattle(m);
    ModeShell.setChatEntryEnabled(0);
    ReleaseNetBattleMode(m);
    ResetBattleResources();
    // Mirrors the loads in NetBattleSceneInit, the menu sheet included; a texture loaded there
    // needs its release here.
    for (const VersusTexture& t : VersusTextures)
        FreeTexture(t.slot);
    FreeTexture(NET_MENU_TEXTURE);
}

void NetBattleSceneDraw(CTaskNode*) {
    DrawNetScene(&GameNetMode);
}
