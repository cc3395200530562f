// The meeting point of the battle load: clients report, the host gives the start signal.
#pragma once

#include <cstdint>

struct CNetBattleMode;

enum : uint32_t { NET_MEETING_TIMEOUT_MS = 30000 };

// The host orders a load, before the order goes out: every remote slot counts as not loaded
// until it reports, the own and the computer slots as loaded.
void MarkLoadStart(CNetBattleMode* m);
// A peer's own load is done: its own and computer slots count as loaded, and a remote slot
// keeps the report it may have sent while this peer was still loading.
void MarkOwnLoadDone(CNetBattleMode* m);
// The host waits (the table lock free between looks) until every occupied slot has reported;
// a slot whose connection ended, or that has not reported after timeoutMs, is freed (and the
// table sent). whenAllHere runs with the table lock held once all are there; then the start
// signal (kind 6, sub-state 1) goes out at once.
void NetHostMeet(CNetBattleMode* m, uint32_t timeoutMs, void (*whenAllHere)(CNetBattleMode* m));
// A client reports its slot loaded and waits for the start signal (the mode must be in the
// intro state with sub-state 0 already): 1 when it came; 0 when the host left or timeoutMs
// passed; -1 when the report could not be queued or sent.
int32_t NetClientMeet(CNetBattleMode* m, uint32_t timeoutMs);
