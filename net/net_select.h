// The network character select and battle settings (state 5) and its small helpers.
#pragma once

#include <cstdint>

struct CNetBattleMode;

struct NetTeamCounts {
    uint8_t occupied;
    uint8_t teams;
    uint8_t perTeam[4];
};
// The occupied slots, the players per team and the teams in use (tableLock taken).
NetTeamCounts GetTeamCounts(CNetBattleMode* m);

int32_t NetBattleUpdateSelect(CNetBattleMode* m);
// Ends a running turn of the edited slot's character wheel once it has turned one entry: the
// selected entry moves on and the slot record is sent.
void FinishSelectSpin(CNetBattleMode* m);
// The slots whose character, and the stage, were drawn at random show the random entry again
// (their flags cleared) and nobody is ready or loaded.
void RestoreRandomEntries(CNetBattleMode* m);

struct ModePicture;
// A box of rows (the window's edges, a background and a label per row, the cursor mark on one
// row) in window pixels round the window's middle, at separate x and y scales; a null label
// leaves its row empty.
void DrawNetMenuBox(float sx, float sy, const ModePicture* const* labels, uint32_t rows, uint32_t cursorRow);
struct NetQuestionBox;
// The select page (sub-states 0-3) or the settings page at the layout scale.
void DrawNetSelect(CNetBattleMode* m, uint8_t subState, float scale);
// The question box while it is open, in window pixels round the window's middle.
void DrawNetQuestionBox(const NetQuestionBox& box);
