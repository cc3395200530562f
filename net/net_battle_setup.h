// The network battle's set-up and small helpers: the reset of the player table, the lobby's
// room-start callback, the direct-connection menu, the saved-address list, the question box,
// the two battle-end checks and the return to the room after a battle.
#pragma once

#include <cstdint>

struct CNetBattleMode;
struct NetPlayerRow;

// Sounds of the network menus.
enum : uint16_t { NET_SOUND_CURSOR = 10, NET_SOUND_DECIDE = 11, NET_SOUND_CANCEL = 12 };
// Items of the direct-connection menu.
enum : uint32_t {
    NET_ITEM_ROLE = 0,
    NET_ITEM_ADDRESS = 1,
    NET_ITEM_ADDRESS_LIST = 2,
    NET_ITEM_NAME = 3,
    NET_ITEM_START = 4,
};
enum : uint8_t { NET_NO_WINNER = 4 };

// The player table and the records after it to their starting values.
void ResetPlayerTable(CNetBattleMode* m);
// Fills a slot's character list from a lobby room's character restriction: 0, 1 and 2 take the
// characters of type 0, 1 and 2-4 that have a record, any other value the playable list; the
// slot's choice stays within the list (tableLock taken inside).
void SetSlotCharacterList(CNetBattleMode* m, uint8_t slot, uint32_t restriction);
// The hosting player's own row takes the address its session gives for this machine, the one
// the others reach it at (0.0.0.0 when none is known).
void FillOwnRowAddress(CNetBattleMode* m, NetPlayerRow* row);
// The lobby's callback when this player's room battle begins: the room's host starts a table
// of its own. Answers 0.
uint32_t OnLobbyRoomEntered(uint32_t unused, uint32_t host);

// One frame of the direct-connection menu and of the saved-address list; they move the
// sub-state on when the player decides or cancels.
void NetDirectMenuInput(CNetBattleMode* m);
void NetAddressListInput(CNetBattleMode* m);
// Opens the question box (choice yes).
void OpenNetQuestionBox(CNetBattleMode* m);
// One frame of the question box: -1 on the frame it closes with yes, else 0.
int32_t UpdateNetQuestionBox(CNetBattleMode* m);

// 1 when fewer than two teams are living or the battle's time is up.
uint32_t IsNetBattleOver(CNetBattleMode* m);
// The winning team 0 to 3, or NET_NO_WINNER.
uint8_t GetNetWinningTeam(CNetBattleMode* m);
// Back to the waiting room (direct session) or to the lobby's room after a battle.
void NetReturnToRoom(CNetBattleMode* m);
// The lobby's room waits for its next battle: its game flag cleared and, on the room's host,
// players accepted again, the server told and the member list sent to the peers.
void NetReopenLobbyRoom(CNetBattleMode* m);
