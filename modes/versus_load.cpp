// The versus battle load: the fighters of the occupied slots with their characters, the
// stage, the music, the battle rules, the start points, the computer levels, the time, the
// human cameras and first targets and the stage shots, behind the loading screen.
#include "battle/battle_music.h"
#include "battle/com_chara.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/config.h"
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "fighter/player_chara.h"
#include "modes/battle_load.h"
#include "modes/mode_services.h"
#include "modes/versus_state.h"

#include <new>

namespace {
enum : uint8_t { SCATTER_BASE_SHOT = 144 };

CChara* NewFighter(uint8_t kind) {
    if (kind == SLOT_COMPUTER) return new (std::nothrow) CComChara();
    return new (std::nothrow) CPlayerChara();
}

// Creates and loads the fighter of every occupied slot; false at the first that fails, with
// the loading lock still held.
bool LoadFighters() {
    CVersusSetup& s = VersusState.Setup;
    const CGameProfile* p = GetGameProfile();
    for (uint8_t i = 0; i < VERSUS_SLOTS; ++i) {
        const VersusSlot& slot = s.Slots[i];
        if (slot.kind == SLOT_EMPTY) continue;
        CChara* f = NewFighter(slot.kind);
        ModeShell.enterLoadingLock();
        if (!f) return false;
        VersusState.Fighters[i] = f;
        uint8_t character;
        if (!PickListEntry(p->SelectableCharaList, p->SelectableCharaCount, slot.rosterPosition, &character))
            return false;
        if (!LoadFighterCharacter(f, AlternateForm(character, slot.colour))) return false;
        ModeShell.leaveLoadingLock();
    }
    return true;
}

bool LoadBattleStage() {
    const CGameProfile* p = GetGameProfile();
    ModeShell.enterLoadingLock();
    uint8_t stage;
    if (!PickListEntry(p->SelectableStageList, p->SelectableStageCount, VersusState.Setup.StageChoice, &stage) ||
        !LoadStage(stage))
        return false;
    VersusState.Flow.CurrentStage = GetStage(stage);
    ModeShell.leaveLoadingLock();
    return VersusState.Flow.CurrentStage != nullptr;
}

void PrepareFighter(uint8_t i) {
    const CVersusSetup& s = VersusState.Setup;
    const VersusSlot& slot = s.Slots[i];
    const tag_KLDCONFIG* config = GetConfig();
    const uint8_t cameraBits = uint8_t(config->CameraFlags), teleport = uint8_t(config->TeleportMethod);
    CChara* f = VersusState.Fighters[i];
    CStage* stage = VersusState.Flow.CurrentStage;
    f->ResetForBattle(1u << i, slot.team, slot.colour);
    f->ApplyBattleRules(s.Training, slot.damageIndex, s.MpRegenIndex, s.BurstGainIndex, s.RuleA, s.RuleB, cameraBits,
                        teleport);
    f->CreateAnimControllers();
    f->SetPosition(stage->GetStartPosition(i));
    f->SetFacing(stage->GetStartDirection(i));
    f->SetMotion(f->GetMotionTable()[0], 1, 1);
    if (slot.kind == SLOT_COMPUTER) {
        CComChara* com = static_cast<CComChara*>(f);
        com->InitLevel(s.ComLevel, s.Training, slot.damageIndex, s.MpRegenIndex, s.BurstGainIndex, s.RuleA, s.RuleB,
                       cameraBits);
        com->ChoosePersonality();
    } else {
        static_cast<CPlayerChara*>(f)->SetPad(uint8_t(slot.kind - 1));
        SetSoundListener(f->GetPosition(), uint8_t(slot.kind - 1));
    }
}

// Each human's chase camera at the intro's first key and its first target: the first fighter
// of another team that an earlier human did not take, else that earlier human's choice.
void PlaceHumans() {
    CChara* earlier = nullptr;
    for (uint8_t i = 0; i < VERSUS_SLOTS; ++i) {
        const uint8_t kind = VersusState.Setup.Slots[i].kind;
        CChara* f = VersusState.Fighters[i];
        if (!f || (kind != SLOT_PAD1 && kind != SLOT_PAD2)) continue;
        PlaceIntroCamera(f, &VersusState.PlayerCamera[kind - 1]);
        VersusState.Flow.AnimState = 1;
        ChooseFirstTarget(f, VersusState.Fighters, VERSUS_SLOTS, &earlier);
    }
}
} // namespace

float VersusTimeLimit(uint8_t setting) {
    static const float seconds[4] = {200.0f, 300.0f, 400.0f, 500.0f};
    return setting < 4 ? seconds[setting] : 1000.0f;
}

int VersusUpdateLoad() {
    CVersusSetup& s = VersusState.Setup;
    CModeFlow& flow = VersusState.Flow;
    BeginBattleLoading();
    VersusSlotCensus c;
    CountVersusSlots(&c);
    s.HumanCount = c.humans;
    s.TeamsInUse = c.teamsInUse;
    for (uint8_t t = 0; t < VERSUS_TEAMS; ++t) {
        s.TeamSize[t] = c.perTeam[t];
        s.TeamStock[t] = s.StockCount;
    }
    if (!LoadFighters() || !LoadBattleStage()) return FailBattleLoading();
    const uint32_t track = PlaySelectedBattleBgm(s.MusicChoice, GetGameProfile()->BgmBuiltinCount);
    for (uint8_t i = 0; i < VERSUS_SLOTS; ++i)
        if (VersusState.Fighters[i]) PrepareFighter(i);
    flow.TimeLeft = VersusTimeLimit(s.TimeSetting);
    PlaceHumans();
    SetBattleStage(flow.CurrentStage);
    ScatterStageShots(flow.CurrentStage, VersusState.Fighters, VERSUS_SLOTS, s.ScatterOption, SCATTER_BASE_SHOT);
    VersusState.State = VERSUS_INTRO;
    flow.OverlayAlpha = 255;
    EndBattleLoading();
    PlayStream(BATTLE_MUSIC_SLOT, 0, BattleMusicLoopStart(track));
    return 0;
}
