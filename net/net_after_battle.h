// After a network battle (state 9): the fighters wind down while the result shows, then the
// host's menu (rematch, character select, back to the room, leave) with its yes/no box; the
// host's choice moves every peer on, and the battle is released.
#pragma once

#include <cstdint>

struct CNetBattleMode;

// What the after-battle menu's rows lead to.
enum : uint8_t {
    NET_AFTER_SELECT = 3,  // character select again
    NET_AFTER_REMATCH = 4, // the same battle again
    NET_AFTER_ROOM = 5,    // back to the waiting room or the lobby's room
    NET_AFTER_LEAVE = 6,   // out of the network scene
};
enum : uint32_t { NET_AFTER_ROWS = 4 };
// The action of a menu row (0-3), or 0 for any other row.
uint8_t NetAfterBattleAction(uint32_t row);

// The result screen's clock (ScreenTimer, ms from the battle's end): the knock-out poses, the
// menu opening, standing, closing, the yes/no box opening, standing and closing.
enum : uint32_t {
    NET_AFTER_KNOCKOUT_MS = 2000,
    NET_AFTER_MENU_MS = 6340,
    NET_AFTER_MENU_OPEN_MS = 6490,
    NET_AFTER_BOX_MS = 6640,
    NET_AFTER_BOX_OPEN_MS = 6790,
    NET_AFTER_BOX_CLOSED_MS = 6940,
};

// State 9 every frame: 0 stays in the scene, -1 ends it.
int32_t NetBattleUpdateAfterBattle(CNetBattleMode* m);
// The host's menu and its yes/no box, once the screen timer has passed the menu's time: the
// row in menuCursor, the decided flag in keyLatch, yes (1) or no (2) in rowCursor; a yes sets
// the sub-state to 1.
void NetAfterBattleMenuInput(CNetBattleMode* m);

// The host's menu (from the menu's time on), its yes/no box in its place once that opens,
// and the black fill at backdropAlpha once the host has decided. In window pixels round the
// window's middle.
void NetBattleDrawAfterBattleMenu(CNetBattleMode* m);
void NetDrawAfterBattleBox(CNetBattleMode* m);
