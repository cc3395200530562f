// The network battle's intro and battle states.
#include "net/net_battle_frame.h"
#include "battle/effect_instance.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "modes/battle_flow.h"
#include "modes/battle_intro.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "net/net_battle.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_senders.h"
#include "net/net_battle_setup.h"
#include "net/net_lobby_link.h"
#include "net/net_lock.h"
#include "net/net_session.h"
#include "net/net_snapshots.h"
#include "net/net_wire.h"
#include "platform/window/input_keys.h"

#include <algorithm>

namespace {
enum : uint8_t { MACRO_KEYS = 8 };

// The mode the roster's callbacks answer for (main thread only).
CNetBattleMode* RosterMode = nullptr;

uint8_t NetRole(uint8_t slot) {
    const CNetBattleMode* m = RosterMode;
    if (!m || slot >= NET_SLOTS || !m->fighters[slot]) return ROLE_OUT;
    switch (m->table.rows[slot].state) {
    case NET_ROW_OWN:
    case NET_ROW_REMOTE:
        return ROLE_HUMAN;
    case NET_ROW_COMPUTER:
        return ROLE_COMPUTER;
    default:
        return ROLE_OUT;
    }
}

CBattleCamera* NetCamera(uint8_t slot) {
    return slot < NET_SLOTS ? &NetCameras[slot] : nullptr;
}

CPlayerInput* NetInputRow(uint8_t slot) {
    return RosterMode && slot < NET_SLOTS ? &RosterMode->inputRows[slot] : nullptr;
}

// After a fighter's control: its input is taken, then the lives rule.
void NetAfterControl(uint8_t slot) {
    CNetBattleMode* m = RosterMode;
    if (!m) return;
    if (NetRole(slot) == ROLE_HUMAN && m->inputFresh[slot]) {
        NetStepWatchedSlot(m, slot, m->inputRows[slot].pressed);
        m->inputFresh[slot] = 0;
    }
    NetApplyLivesRule(m, slot);
}

// The host's own fighter speaks intro line 0 and stops it when the camera flight ends.
uint8_t NetIntroLine(uint8_t slot) {
    return RosterMode && RosterMode->table.rows[slot].state == NET_ROW_OWN ? 0 : 0xFF;
}

void NetEndIntroLines() {
    if (!RosterMode) return;
    for (uint8_t i = 0; i < NET_SLOTS; ++i)
        if (RosterMode->table.rows[i].state == NET_ROW_OWN && RosterMode->fighters[i])
            RosterMode->fighters[i]->StopVoiceLine(0);
}

const CIntroRules NetIntroRules = {96, NetIntroLine, NetEndIntroLines};

// A countdown voice the host plays, mirrored from slot 0's fighter's place.
void MirrorVoice(CNetBattleMode* m, uint16_t sound) {
    CChara* f = m->fighters[0];
    if (f) SendFighterSound(sound, 0, f->GetPosition(), 0, 0);
}

void ChangeSubState(CNetBattleMode* m, uint8_t sub) {
    SendSceneState(m, 1, sub);
    SetNetModeSubState(m, sub);
}

// What a client moves itself: the stage, the effects and each fighter's gauges and pose.
void StepIntroVisuals(CNetBattleMode* m) {
    if (NetStage) NetStage->Update();
    UpdateEffects();
    for (CChara* f : m->fighters)
        if (f) {
            f->UpdateGauges(0);
            f->UpdateAnimRate();
            f->UpdatePose();
        }
}

void StepHostIntro(CNetBattleMode* m) {
    const uint8_t before = GetNetModeSubState(m);
    CModeFlow flow{};
    flow.SubState = before;
    flow.OverlayAlpha = m->backdropAlpha;
    flow.Cursor = m->menuCursor;
    flow.PhaseTimer = m->screenTimer;
    flow.CurrentStage = NetStage;
    const bool battle = StepBattleIntro(&flow, NetRoster(m), NetIntroRules);
    m->backdropAlpha = flow.OverlayAlpha;
    m->menuCursor = flow.Cursor;
    m->screenTimer = flow.PhaseTimer;
    if (battle) {
        SendSceneState(m, 0, NET_STATE_BATTLE);
        SetNetModeState(m, NET_STATE_BATTLE, 0);
        return;
    }
    if (flow.SubState == before) return;
    if (flow.SubState == INTRO_FROM_BLACK) MirrorVoice(m, uint16_t(READY_VOICE_FIRST + m->menuCursor));
    if (flow.SubState == INTRO_GO) MirrorVoice(m, uint16_t(GO_VOICE_FIRST + m->menuCursor % ANNOUNCER_PAIRS));
    ChangeSubState(m, flow.SubState);
}

void ClearOwnRow(CNetBattleMode* m) {
    NetLockHeld held(m->inputLock);
    if (m->ownSlot >= NET_SLOTS) return;
    CPlayerInput& r = m->inputRows[m->ownSlot];
    r.pressed = r.held = r.released = 0;
    r.notHeld = 0xFFFF;
}

// The host's pause question closed on yes: the after-battle state, already decided on its
// return to the room.
void EndByQuestion(CNetBattleMode* m) {
    SendSceneState(m, 0, NET_STATE_AFTER_BATTLE);
    // The clients learn that it is decided: they show no result and wait for the choice.
    SendSceneState(m, 1, 1);
    SetNetModeState(m, NET_STATE_AFTER_BATTLE, 0);
    SetNetModeSubState(m, 1);
    m->menuCursor = 1;
    m->rowCursor = 0;
    m->keyLatch = 0;
    m->screenTimer = NET_AFTER_MENU_DECIDED_MS;
}

// The confirm overlay and the pause question: 1 goes on with the frame, -1 ends the scene.
int32_t RunOverlays(CNetBattleMode* m) {
    const bool overlay = ModeShell.isConfirmOverlayOpen() != 0;
    if (overlay || m->questionBox.open) {
        ClearOwnRow(m);
        if (m->questionBox.open) {
            if (UpdateNetQuestionBox(m) == -1) EndByQuestion(m);
        } else if (ModeShell.updateConfirmOverlay() == -1) {
            return -1;
        }
        return 1;
    }
    if (EscapeDown()) {
        ModeShell.openConfirmOverlay();
    } else if (m->isHost && (PadPressed(0) & NET_BUTTON_PAUSE)) {
        OpenNetQuestionBox(m);
        m->questionBox.timer = NET_QUESTION_OPEN_MS;
    }
    return 1;
}

void CountDown(CNetBattleMode* m) {
    if (m->battleTime > 0 && m->battleTime < kNetTimeStands)
        m->battleTime = std::max(0.0f, m->battleTime - GetFrameSeconds());
}

// A slot's row takes its last word by the input layer's step: the edges of a word that came
// since the last step last one frame, the timers run every frame. The step's word before is
// the word the last step took, so a row the confirm overlay or the question box blanked meanwhile
// gives no edge for a button held all along. inputLock held.
void StepNetRow(CNetBattleMode* m, uint8_t slot, float dt) {
    NetPadWord& w = m->padWords[slot];
    CPlayerInput& row = m->inputRows[slot];
    StepPadRow(&row, w.stepped, w.held, dt);
    row.direction = w.direction;
    w.stepped = w.held;
    if (w.arrived) m->inputFresh[slot] = 1;
    w.arrived = 0;
}
// On the lobby's road the room counts the result: 0 won, 1 lost, 2 nobody won. The room's host
// counts its own; a member tells the room's peers. Every player also tells the lobby server.
void ReportLobbyResult(CNetBattleMode* m, bool won, uint8_t winner) {
    CNetLobbyLink* lobby = m->lobbyClient.load();
    if (!lobby) return;
    const uint32_t result = won ? 0 : winner == NET_NO_WINNER ? 2 : 1;
    if (lobby->isRoomHost && lobby->isRoomHost(lobby->client)) {
        if (lobby->countOwnResult) lobby->countOwnResult(lobby->client, result);
    } else {
        uint8_t bytes[4];
        WireU32(bytes, result);
        if (m->session) m->session->Send(nullptr, bytes, sizeof bytes, NET_MSG_ROOM_RESULT);
    }
    if (lobby->reportResult) lobby->reportResult(lobby->client, result);
}
} // namespace

void StepClientWorld(CNetBattleMode* m, bool inBattle) {
    if (NetStage) NetStage->Update();
    UpdateEffects();
    UpdateShots();
    for (uint8_t i = 0; i < NET_SLOTS; ++i) {
        CChara* f = m->fighters[i];
        // The fighter of a slot emptied during the battle stays where the host last put it.
        if (!f || m->table.rows[i].state == NET_ROW_EMPTY) continue;
        f->UpdateGauges(1);
        f->UpdateAimVector();
        f->UpdateAimBoneAngle();
        if (f->CanAct()) {
            f->UpdateAnimRate();
            f->UpdatePose();
        }
    }
    HitShotsOnShots(0);
    if (inBattle)
        for (CChara* f : m->fighters)
            HitTestBeamsOnChara(f);
    HitShotsOnStage(NetStage);
}

void UpdateComputerCameras(CNetBattleMode* m) {
    for (uint8_t i = 0; i < NET_SLOTS; ++i)
        if (m->fighters[i] && m->table.rows[i].state == NET_ROW_COMPUTER)
            m->fighters[i]->UpdateBattleCamera(&NetCameras[i], NetStage);
}

const CBattleRoster& NetRoster(CNetBattleMode* m) {
    static CBattleRoster roster;
    RosterMode = m;
    roster =
        CBattleRoster{m->fighters, NET_SLOTS, NetStage, NetRole, NetCamera, NetAfterControl, NetInputRow};
    return roster;
}

uint8_t OwnHumanSlot(const CNetBattleMode* m) {
    for (uint8_t i = 0; i < NET_SLOTS; ++i)
        if (m->table.rows[i].state == NET_ROW_OWN) return i;
    return NET_SLOTS;
}

void NetApplyLivesRule(CNetBattleMode* m, uint8_t slot) {
    CChara* f = slot < NET_SLOTS ? m->fighters[slot] : nullptr;
    if (m->table.livesRule != 1 || !f || !IsDownAndSpent(f)) return;
    const uint8_t team = f->GetTeam();
    if (team >= 4 || m->teamLives[team] == 0) return;
    if (m->teamLives[team] > 1) {
        f->Respawn(NetStage);
    } else {
        // The team's last life: its standing members go down with it.
        for (uint8_t j = 0; j < NET_SLOTS; ++j) {
            CChara* g = m->fighters[j];
            if (j != slot && g && m->table.rows[j].state != NET_ROW_EMPTY && g->GetTeam() == team)
                g->KnockDown();
        }
    }
    --m->teamLives[team];
    if (m->session) m->session->Send(nullptr, m->teamLives, sizeof m->teamLives, NET_MSG_TEAM_LIVES);
}

void NetEndBattle(CNetBattleMode* m) {
    m->screenTimer = 0;
    if (m->isHost) {
        m->questionBox.open = 0;
        // The clients are told: one whose own view of the fighters lags (a change of health
        // still on its way, or lost) would otherwise stay in its battle alone.
        SendSceneState(m, 0, NET_STATE_AFTER_BATTLE);
    }
    EnterNetAfterBattle(m);
    const uint8_t winner = GetNetWinningTeam(m);
    bool won = false;
    for (uint8_t i = 0; i < NET_SLOTS; ++i) {
        const NetPlayerRow& row = m->table.rows[i];
        const CChara* f = m->fighters[i];
        if (row.state == NET_ROW_EMPTY || !f || f->GetTeam() != winner) continue;
        if (m->winCounts[i] < 99) ++m->winCounts[i];
        if (row.state == NET_ROW_OWN) won = true;
    }
    ReportLobbyResult(m, won, winner);
    StartBattleEndMusic(won);
}

int32_t NetBattleUpdateIntro(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    if (m->isHost)
        StepHostIntro(m);
    else
        StepIntroVisuals(m);
    HandleChatMacroKeys(m);
    return 0;
}

int32_t NetBattleUpdateBattle(CNetBattleMode* m) {
    if (RunOverlays(m) == -1) return -1;
    NetLockHeld held(m->tableLock);
    if (!m->isHost) {
        {
            NetLockHeld input(m->inputLock);
            if (ModeShell.getDrawDue() && !SendOwnInput(m)) return -1;
        }
        CountDown(m);
        const bool told = TakeHostBattleEnd(m) != 0;
        if (told && GetNetModeSubState(m) != 0) {
            // The host has decided already (its pause question): no result, its choice follows.
            EnterNetAfterBattle(m);
            return 0;
        }
        if (told || IsNetBattleOver(m)) {
            NetEndBattle(m);
            return 0;
        }
        StepClientWorld(m, true);
        HandleChatMacroKeys(m);
        return 0;
    }
    CountDown(m);
    if (IsNetBattleOver(m)) {
        NetEndBattle(m);
        return 0;
    }
    {
        NetLockHeld input(m->inputLock);
        StepBattleWorld(NetRoster(m));
    }
    UpdateComputerCameras(m);
    HandleChatMacroKeys(m);
    return 0;
}

void HandleChatMacroKeys(CNetBattleMode* m) {
    if (m->chatMacroCooldown > 0) {
        m->chatMacroCooldown -= GetFrameSeconds();
        return;
    }
    const CGameProfile* profile = GetGameProfile();
    for (uint8_t k = 0; k < MACRO_KEYS; ++k) {
        if (!IsKeyDown(uint8_t(DIK_F1 + k))) continue;
        const ChatMacro& macro = profile->ChatMacros[k];
        char text[sizeof macro.text + 1] = {};
        std::copy(macro.text, macro.text + sizeof macro.text, text);
        SendChatMacro(m, text, m->ownSlot, macro.destination == 1 ? 1 : 0);
        m->chatMacroCooldown = kChatMacroCooldown;
    }
}

void NetTakeInputRows(CNetBattleMode* m, uint32_t drawDue) {
    uint8_t own;
    {
        NetLockHeld held(m->tableLock);
        own = m->isHost ? OwnHumanSlot(m) : m->ownSlot;
    }
    NetLockHeld held(m->inputLock);
    if (drawDue) {
        UpdateInput();
        const CPlayerInput* pad = GetPlayerInput(0);
        if (pad && own < NET_SLOTS) {
            NetPadWord& w = m->padWords[own];
            w.held = pad->held;
            w.direction = pad->direction;
            w.arrived = 1;
            m->inputRows[own].joystickIndex = pad->joystickIndex;
        }
    }
    const float dt = GetFrameSeconds();
    for (uint8_t i = 0; i < NET_SLOTS; ++i)
        StepNetRow(m, i, dt);
}

uint32_t CheckHostSnapshotFrame(CNetBattleMode* m, uint32_t due) {
    NetLockHeld held(m->tableLock);
    if (m->isHost) return due;
    const uint8_t state = GetNetModeState(m);
    const uint8_t sub = GetNetModeSubState(m);
    if (state <= NET_STATE_LOADING || (state == NET_STATE_FAILURE && sub >= NET_FAILURE_VERSION)) return due;
    if (m->snapshotArrived && m->drawPending) {
        m->snapshotArrived = 0;
        m->drawPending = 0;
        return 1;
    }
    if (due) m->drawPending = due;
    return 0;
}
