// The network battle scene: its task (set-up, update, release, draw), the table of its state
// handlers, the steps every menu screen of the scene shares, and what the window procedure
// and the draw gate ask of it. The handlers work on a mode record, so tests run one scene per
// peer; the game's scene is GameNetMode on GameNetSession.
#pragma once

#include <cstdint>

struct CNetBattleMode;
struct CTaskNode;

// A state handler: 0 stays in the scene, -1 ends it.
typedef int32_t (*NetStateHandler)(CNetBattleMode* m);
enum { NET_STATE_HANDLERS = 10 };
// Index by state 0-9; the states this scene does not run yet are empty.
extern const NetStateHandler NetBattleStateTable[NET_STATE_HANDLERS];

int32_t NetBattleUpdateCreateLobby(CNetBattleMode* m);
int32_t NetBattleUpdateConnect(CNetBattleMode* m);
int32_t NetBattleUpdateWaitingRoom(CNetBattleMode* m);

// The game's scene 4 on the game's session: clears the mode, loads the select textures,
// starts the session layer with the message handler and adds the task.
CTaskNode* NetBattleSceneInit(const char* sessionName);
void NetBattleSceneUpdate(CTaskNode* node);
void NetBattleSceneRelease(CTaskNode* node);
void NetBattleSceneDraw(CTaskNode* node);

// One pass of the scene's state machine on m (polls the input, runs the state's handler,
// flushes the session's batch): 0 stays, -1 when the scene ends.
int32_t RunNetScenePass(CNetBattleMode* m);
// Draws m's current screen.
void DrawNetScene(CNetBattleMode* m);
// The mode's records to their starting values (the locks and the session kept).
void ClearNetSceneRecords(CNetBattleMode* m);

// The window procedure's Enter while the text entry line takes typing: in the connect state
// the line becomes the player name, in the waiting room it is sent as a chat line.
void NetSceneEnterKey(CNetBattleMode* m);
// The state byte (which 0) or the sub-state byte (which 1), read under the mode lock.
uint8_t GetNetworkSceneState(uint32_t which);

// Frees the remote slots whose peer's record is gone (and, with notReadyToo, whose record is
// not ready); true when one was freed.
bool NetFreeLostSlots(CNetBattleMode* m, bool notReadyToo);
// After each pass: a host frees the slots of peers whose connection ended (from the select
// on; the waiting room checks on its own), a client whose host's record is gone leaves.
void NetWatchPeers(CNetBattleMode* m, uint8_t state);

// The shared screen steps: the backdrop rings turn; the fade-in (with the menu music when the
// backdrop is still dark) gives true once the screen is at full alpha; the fade-out gives true
// at 0, the backdrop following it down when asked.
void NetTurnBackdrop();
bool NetScreenFadeIn(CNetBattleMode* m, bool startMusic = true);
bool NetScreenFadeOut(CNetBattleMode* m, bool backdropToo);

// A dotted address in digit pictures at (x, y) layout units: each byte right-aligned in its
// three places (small digits 24 apart, fields 96 apart; large ones 32 and 128).
void DrawIpAddress(float x, float y, const uint8_t bytes[4], float scale, uint32_t colour, bool large);
