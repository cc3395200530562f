// The network battle load (state 6): every peer builds the same battle from the shared player
// table behind the loading screen, then the peers meet and enter the intro together.
#include "battle/battle_music.h"
#include "battle/com_chara.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "battle/shot_list.h"
#include "battle/effect_instance.h"
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "fighter/battle_camera.h"
#include "fighter/player_chara.h"
#include "modes/battle_release.h"
#include "modes/battle_load.h"
#include "modes/mode_services.h"
#include "modes/versus_state.h"
#include "net/net_battle.h"
#include "net/net_battle_mode.h"
#include "net/net_lock.h"
#include "net/net_meeting.h"
#include "net/net_select.h"

#include <cstring>
#include <new>

CBattleCamera NetCameras[NET_SLOTS];
CStage* NetStage = nullptr;

namespace {
enum : uint8_t { SCATTER_BASE_SHOT = 144 };

CChara* NewFighter(uint8_t kind) {
    if (kind == NET_ROW_COMPUTER) return new (std::nothrow) CComChara();
    return new (std::nothrow) CPlayerChara();
}

// Every occupied slot's fighter with its character, then the stage; false at the first that
// fails, with the loading lock held. A row's colour 4 takes the alternate form on every peer:
// the chooser's select allowed it by its own profile, and every peer builds the same battle.
bool LoadFightersAndStage(CNetBattleMode* m) {
    const NetPlayerTable& t = m->table;
    for (uint8_t i = 0; i < NET_SLOTS; ++i) {
        const NetPlayerRow& row = t.rows[i];
        if (row.state == NET_ROW_EMPTY) continue;
        CChara* f = NewFighter(row.state);
        ModeShell.enterLoadingLock();
        if (!f) return false;
        m->fighters[i] = f;
        uint8_t character;
        if (!PickListEntry(row.characters, row.characterCount, row.listPosition, &character) ||
            !LoadFighterCharacter(f, ChosenForm(character, row.colour)))
            return false;
        ModeShell.leaveLoadingLock();
    }
    ModeShell.enterLoadingLock();
    uint8_t stage;
    if (!PickListEntry(t.stages, t.stageCount, t.stagePosition, &stage) || !LoadStage(stage)) return false;
    NetStage = GetStage(stage);
    ModeShell.leaveLoadingLock();
    return NetStage != nullptr;
}

void PrepareFighter(CNetBattleMode* m, uint8_t i) {
    const NetPlayerTable& t = m->table;
    const NetPlayerRow& row = t.rows[i];
    CChara* f = m->fighters[i];
    f->ResetForBattle(1u << i, row.team, row.colour);
    f->ApplyBattleRules(t.training, row.damageLevel, t.magicLevel, t.burstLevel, t.ruleByte1, t.ruleByte2,
                        row.cameraBits, row.teleportInput);
    f->CreateAnimControllers();
    f->SetPosition(NetStage->GetStartPosition(i));
    f->SetFacing(NetStage->GetStartDirection(i));
    f->SetMotion(f->GetMotionTable()[0], 1, 1);
    if (row.state == NET_ROW_COMPUTER) {
        CComChara* com = static_cast<CComChara*>(f);
        com->InitLevel(t.computerLevel, t.training, row.damageLevel, t.magicLevel, t.burstLevel, t.ruleByte1,
                       t.ruleByte2, row.cameraBits);
        com->ChoosePersonality();
        return;
    }
    char name[NET_NAME_SIZE + 1] = {};
    memcpy(name, row.name, NET_NAME_SIZE);
    f->SetName(name);
    static_cast<CPlayerChara*>(f)->SetPad(uint8_t(row.state - 1));
    if (row.state == NET_ROW_OWN) SetSoundListener(f->GetPosition(), 0);
}

// The host's cameras at the intro's first key, and each fighter's first target: the first
// fighter of another team that the one before did not take, else the one before's choice.
void PlaceCamerasAndTargets(CNetBattleMode* m) {
    CChara* last = nullptr;
    for (uint8_t i = 0; i < NET_SLOTS; ++i) {
        CChara* f = m->fighters[i];
        if (!f) continue;
        NetCameras[i] = CBattleCamera{};
        PlaceIntroCamera(f, &NetCameras[i]);
        ChooseFirstTarget(f, m->fighters, NET_SLOTS, &last);
    }
}

void ScatterShots(CNetBattleMode* m) {
    ScatterStageShots(NetStage, m->fighters, NET_SLOTS, m->table.stageItems, SCATTER_BASE_SHOT);
}

void ClearInputRows(CNetBattleMode* m) {
    NetLockHeld held(m->inputLock);
    for (uint8_t i = 0; i < NET_SLOTS; ++i) {
        CPlayerInput& r = m->inputRows[i];
        r.pressed = r.held = r.released = 0;
        r.notHeld = 0xFFFF;
        r.direction = -1.0f;
        m->padWords[i] = NetPadWord{};
        m->inputFresh[i] = 0;
        m->inputSequence[i] = 0;
    }
    m->ownSequence = 0;
}
} // namespace

int32_t NetBattleUpdateLoad(CNetBattleMode* m) {
    BeginBattleLoading();
    uint32_t track = 0;
    {
        NetLockHeld held(m->tableLock);
        NetPlayerTable& t = m->table;
        const NetTeamCounts counts = GetTeamCounts(m);
        t.playerCount = counts.occupied;
        t.teamsInPlay = counts.teams;
        memcpy(t.playersPerTeam, counts.perTeam, sizeof t.playersPerTeam);
        memset(m->teamLives, t.lives, sizeof m->teamLives);
        memset(m->fighters, 0, sizeof m->fighters);
        if (!LoadFightersAndStage(m)) {
            // The scene ends: what was made so far goes at once.
            FailBattleLoading();
            NetBattleReleaseBattle(m);
            return -1;
        }
        track = PlaySelectedBattleBgm(t.musicPosition, GetGameProfile()->BgmBuiltinCount);
        for (uint8_t i = 0; i < NET_SLOTS; ++i)
            if (m->fighters[i]) PrepareFighter(m, i);
        m->battleTime = VersusTimeLimit(t.timeSetting);
        if (m->isHost) PlaceCamerasAndTargets(m);
        SetBattleStage(NetStage);
        MarkOwnLoadDone(m);
        m->snapshot.frame = 0;
        m->backdropAlpha = 255;
        m->menuCursor = 0;
    }
    ClearInputRows(m);
    SetNetModeState(m, NET_STATE_INTRO, 0);
    if (m->isHost) {
        NetHostMeet(m, NET_MEETING_TIMEOUT_MS, ScatterShots);
    } else if (const int32_t met = NetClientMeet(m, NET_MEETING_TIMEOUT_MS); met < 0) {
        // The report cannot reach the host: the scene ends.
        return FailBattleLoading();
    } else if (met == 0) {
        // No start signal: the host is gone or never answered.
        EndBattleLoading();
        if (GetNetModeState(m) == NET_STATE_INTRO)
            SetNetModeState(m, NET_STATE_FAILURE, NET_FAILURE_NOT_WAITING);
        return 0;
    }
    EndBattleLoading();
    PlayStream(BATTLE_MUSIC_SLOT, 0, BattleMusicLoopStart(track));
    return 0;
}

void NetBattleReleaseBattle(CNetBattleMode* m) {
    NetLockHeld held(m->tableLock);
    ReleaseBattle({m->fighters, NET_SLOTS, &NetStage});
    m->chatMacroCooldown = 0;
    SetNetModeSubState(m, 0);
    m->backdropAlpha = 0;
    m->selectSpin = 0;
}
