// The pause and result menus every battle mode shares: a window of item rows that opens,
// takes a choice and closes; the computer-level and yes/no sub-menus it opens; the fade to
// black before a leaving choice is carried out; and their drawing.
#pragma once

#include "engine/graphics/quad_geometry.h"
#include "modes/battle_flow.h"

#include <cstdint>

// Item codes of the menu rows.
enum : uint8_t {
    MENU_RESUME = 0,
    MENU_COM_LEVEL = 1,
    MENU_RELOAD = 2,     // load the same battle again, keeping the characters loaded
    MENU_SELECT = 3,     // back to the select screens
    MENU_RETRY = 4,      // load the same battle again
    MENU_LEAVE = 6,      // out of the scene
    MENU_MISSION_LIST = 8,
};
// Sub-menu label codes.
enum : uint8_t {
    LABEL_QUESTION = 9,
    LABEL_YES = 10,
    LABEL_NO = 11,
    LABEL_LEVEL_5 = 12,
    LABEL_LEVEL_0 = 13,
};
// Milliseconds of the menu's phases: opening, closing, sub-menu opening, sub-menu closing.
enum : uint32_t { MENU_OPENED = 150, MENU_CLOSED = 300, SUBMENU_OPENED = 450, SUBMENU_CLOSED = 600 };

struct CMenuRows {
    const uint8_t* codes;
    uint8_t count;
};

// What a mode does with a menu's choices.
struct CBattleMenuActions {
    // Carries out a leaving choice once the screen is black; the handler's result (-1 leaves).
    int (*leave)(uint8_t code);
    // The computer level chosen in the level sub-menu, applied at once.
    void (*applyLevel)(uint8_t level);
    // The level the level sub-menu starts on.
    uint8_t (*currentLevel)();
};

// One call of a menu over the mode's words: the cursor is the menu row, the column the
// sub-menu row, the edit flag a chosen row, the sub-state 1 once a leaving choice is
// confirmed; input from the menu pad. 0, or the leaving choice's result.
int RunBattleMenu(CModeFlow* flow, const CMenuRows& rows, const CBattleMenuActions& actions);
// The open sub-menu of the chosen row: 1 when its closing has finished.
uint32_t RunBattleSubMenu(CModeFlow* flow, uint8_t code);
// The rows of the sub-menu a code opens (level, or yes/no).
CMenuRows SubMenuRows(uint8_t code);
// The code of the row under the cursor.
uint8_t MenuCode(const CModeFlow& flow, const CMenuRows& rows);

// The menu window (or the sub-menu once it is open) over the screen, then the black fade of a
// leaving choice.
void DrawBattleMenu(const CModeFlow& flow, const CMenuRows& rows, const TexelRect& screen);
void DrawBattleSubMenu(const CModeFlow& flow, uint8_t code, const TexelRect& screen);
