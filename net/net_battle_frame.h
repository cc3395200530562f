// The network battle's own frame: the intro and the battle states (the host runs the whole
// battle; a client sends its pad, moves only what plays out the same everywhere and takes its
// fighters from the host's snapshots), the end each peer decides for itself, the chat macro
// keys, the per-pass input rows and the client's draw gate.
#pragma once

#include <cstdint>

struct CBattleRoster;
struct CNetBattleMode;

enum : uint32_t {
    NET_BUTTON_PAUSE = 0x2000,  // the tenth button: the host's pause question
    NET_QUESTION_OPEN_MS = 300, // the pause question opens from here
    NET_AFTER_MENU_DECIDED_MS = 6940,
};
constexpr float kNetTimeStands = 999.0f;
constexpr float kChatMacroCooldown = 1.5f;

// The battle's fighters as the shared battle steps see them (main thread only).
const CBattleRoster& NetRoster(CNetBattleMode* m);
// The slot of this peer's own player (the first own row), or 4 when none (tableLock held).
uint8_t OwnHumanSlot(const CNetBattleMode* m);
// State 7: 0 stays in the scene.
int32_t NetBattleUpdateIntro(CNetBattleMode* m);
// State 8: 0 stays; -1 ends the scene (the confirm overlay closed on yes, or a client that has
// no host to send its pad to).
int32_t NetBattleUpdateBattle(CNetBattleMode* m);
// The end of the battle on this peer (tableLock held): the after-battle state, the win counts,
// the result music.
void NetEndBattle(CNetBattleMode* m);
// A client's world frame: the stage, effects and shots move and the fighters of occupied rows
// only animate (the host's snapshots place them); in the battle the beams held on a fighter
// end where they touch it.
void StepClientWorld(CNetBattleMode* m, bool inBattle);
// The chase cameras of the computer slots, which the shared battle steps leave to the humans':
// a player watching a computer's fighter is sent that camera's view (tableLock held).
void UpdateComputerCameras(CNetBattleMode* m);
// The lives rule after a human's or computer's control in the host's battle frame.
void NetApplyLivesRule(CNetBattleMode* m, uint8_t slot);
// F1 to F8 send the profile's chat macros, then rest for 1.5 s.
void HandleChatMacroKeys(CNetBattleMode* m);
// States 7 and 8, each pass: on a pass that draws, the input is polled and player 1's held
// word and direction become the own slot's word; then every row takes its slot's word by the
// input layer's pad step (a row that took a word that came since the last pass is fresh; a
// row without one loses its edges) and its timers run.
void NetTakeInputRows(CNetBattleMode* m, uint32_t drawDue);
// The draw gate in this scene: the host draws when due; a client in the battle states only
// when a draw came due and a snapshot has arrived since its last drawn frame.
uint32_t CheckHostSnapshotFrame(CNetBattleMode* m, uint32_t due);
