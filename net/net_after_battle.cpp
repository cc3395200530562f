// State 9, after a network battle: every frame the fighters wind down (the host simulates,
// the clients animate what the host's snapshots show); the host's decision fades its screen
// to black and moves every peer to the character select, the loading of the same battle or
// the room, or ends the host's scene; the battle is released on the way.
#include "net/net_after_battle.h"
#include "battle/effect_instance.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/helpers/fade_step.h"
#include "fighter/chara.h"
#include "modes/battle_flow.h"
#include "modes/battle_reset.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "net/net_battle.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_senders.h"
#include "net/net_battle_setup.h"
#include "net/net_lock.h"
#include "net/net_meeting.h"
#include "net/net_select.h"

#include <algorithm>
#include <cstdlib>

namespace {
const uint8_t kRowActions[NET_AFTER_ROWS] = {NET_AFTER_REMATCH, NET_AFTER_ROOM, NET_AFTER_SELECT,
                                             NET_AFTER_LEAVE};

// The host's fighters finish their moves, take their end poses from the knock-out time on,
// and every chase camera follows. tableLock held.
void HostWindDown(CNetBattleMode* m) {
    StepAfterBattleWorld(NetRoster(m), m->screenTimer >= NET_AFTER_KNOCKOUT_MS, GetNetWinningTeam(m));
    UpdateComputerCameras(m);
}

// A client only animates: the host's snapshots place the fighters. tableLock held.
void ClientWindDown(CNetBattleMode* m) {
    StepClientWorld(m, false);
}

// The same battle again: a character or stage drawn at random is drawn anew (its flag stays).
// An empty list keeps position 0.
void RedrawRandomPicks(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    NetPlayerTable& t = m->table;
    for (uint8_t s = 0; s < NET_SLOTS; ++s) {
        NetPlayerRow& row = t.rows[s];
        if (row.state == NET_ROW_EMPTY || !m->randomPicked[s]) continue;
        row.listPosition = row.characterCount ? uint8_t(rand() % row.characterCount) : 0;
    }
    if (m->stageRandomPicked) {
        const uint8_t stages = GetGameProfile()->SelectableStageCount;
        t.stagePosition = stages ? uint8_t(rand() % stages) : 0;
    }
}

void ReleaseForNext(CNetBattleMode* m) {
    NetBattleReleaseBattle(m);
    ResetBattleResources();
}

// The host's choice to its clients. A client whose own battle has not ended yet is moved to
// this state first, so that it follows the choice rather than stay in its battle alone.
void SendChoice(CNetBattleMode* m, uint8_t action) {
    SendSceneState(m, 0, NET_STATE_AFTER_BATTLE);
    SendSceneState(m, 1, action);
}

// The host's screen fades to black, then its choice is carried out. True when the state was
// left, with the handler's result in *result.
bool HostCarryOut(CNetBattleMode* m, int32_t* result) {
    if (!FadeInStep(&m->backdropAlpha, &m->screenTimer, MODE_FADE_STEP)) return false;
    const uint8_t action = NetAfterBattleAction(m->menuCursor);
    *result = 0;
    switch (action) {
    case NET_AFTER_LEAVE:
        *result = -1;
        return true;
    case NET_AFTER_SELECT:
    case NET_AFTER_ROOM:
        RestoreRandomEntries(m);
        SendPlayerTable(m);
        ReleaseForNext(m);
        SendChoice(m, action);
        if (action == NET_AFTER_SELECT)
            SetNetModeState(m, NET_STATE_SELECT, 0);
        else
            NetReturnToRoom(m);
        return true;
    case NET_AFTER_REMATCH:
        RedrawRandomPicks(m);
        SendPlayerTable(m);
        MarkLoadStart(m);
        SendChoice(m, action);
        SetNetModeState(m, NET_STATE_LOADING, 0);
        ReleaseForNext(m);
        return true;
    default:
        return false;
    }
}

// A client follows the host's choice; false for a sub-state that is none.
bool ClientFollow(CNetBattleMode* m, uint8_t subState) {
    switch (subState) {
    case NET_AFTER_SELECT:
        SetNetModeState(m, NET_STATE_SELECT, 0);
        ReleaseForNext(m);
        return true;
    case NET_AFTER_REMATCH:
        SetNetModeState(m, NET_STATE_LOADING, 0);
        ReleaseForNext(m);
        return true;
    case NET_AFTER_ROOM:
        ReleaseForNext(m);
        NetReturnToRoom(m);
        return true;
    default:
        return false;
    }
}
} // namespace

uint8_t NetAfterBattleAction(uint32_t row) {
    return row < NET_AFTER_ROWS ? kRowActions[row] : 0;
}

int32_t NetBattleUpdateAfterBattle(CNetBattleMode* m) {
    const uint8_t sub = GetNetModeSubState(m);
    const bool overlay = ModeShell.isConfirmOverlayOpen() != 0;
    if (overlay) {
        if (ModeShell.updateConfirmOverlay() == -1) return -1;
    } else {
        if (sub != 0) {
            int32_t result = 0;
            if (m->isHost ? HostCarryOut(m, &result) : ClientFollow(m, sub)) return result;
        }
        // The host's way out is its menu; a client may leave at any time.
        if (!m->isHost && EscapeDown()) ModeShell.openConfirmOverlay();
    }
    NetLockHeld held(m->tableLock);
    if (!m->isHost) {
        ClientWindDown(m);
    } else {
        HostWindDown(m);
        if (!ModeShell.isConfirmOverlayOpen()) {
            // A long frame ends the result here, so that the menu still opens on its rows.
            if (m->screenTimer <= NET_AFTER_MENU_MS)
                m->screenTimer = std::min<uint32_t>(m->screenTimer + GetFrameMs(), NET_AFTER_MENU_MS + 1);
            else if (sub == 0)
                NetAfterBattleMenuInput(m);
        }
    }
    HandleChatMacroKeys(m);
    return 0;
}
