// The network battle's own messages as this peer sends them. Each is batched for every ready
// peer unless said otherwise, and answers 1 when the session took it (0 when it refused it or
// nothing was to be sent).
#pragma once

#include <cstdint>

struct CNetBattleMode;
struct CNetPeer;
struct CTextEntryLine;

// The chat entry line's text as a chat line (kind 1) with the own slot and name; the host also
// files it into its own history. Nothing without a line or for an empty text.
uint32_t SendChatLine(CNetBattleMode* m, CTextEntryLine* line);
// A chat macro over the slot's fighter (kind 28); the host also shows it at once.
uint32_t SendChatMacro(CNetBattleMode* m, const char* text, uint8_t slot, uint8_t teamOnly);
// The whole player table (kind 4), from the host only.
uint32_t SendPlayerTable(CNetBattleMode* m);
// The host's scene state (kind 6): which 0 the state, 1 the sub-state.
uint32_t SendSceneState(CNetBattleMode* m, uint8_t which, uint8_t value);
// One slot's row (kind 7), with this player's own settings in it.
uint32_t SendPlayerRow(CNetBattleMode* m, uint8_t slot);
// The client's own pad input (kind 11), as a datagram to the host; 0 when there is no host.
uint32_t SendOwnInput(CNetBattleMode* m);
// This peer leaves (kind 29, sent at once), when it really holds a slot.
uint32_t SendLeaving(CNetBattleMode* m);
// A client's report that its battle is loaded (kind 5 with its slot).
uint32_t SendLoaded(CNetBattleMode* m);

// Files a chat line at the top of the history (tableLock held).
struct NetChatLine;
void FileNetChatLine(CNetBattleMode* m, const NetChatLine& line);
