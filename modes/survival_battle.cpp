// The survival battle: the load of the player and the opponents the run's rules give, the
// intro, the battle frame, the wind-down with its automatic continue, the menu, the booking
// of a finished battle and the release.
#include "battle/battle_music.h"
#include "battle/battle_resources.h"
#include "battle/com_chara.h"
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/config.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/text_texture.h"
#include "engine/sound/sound.h"
#include "fighter/player_chara.h"
#include "modes/battle_release.h"
#include "modes/battle_intro.h"
#include "modes/battle_load.h"
#include "modes/battle_reset.h"
#include "modes/mode_services.h"
#include "modes/survival_state.h"
#include "platform/sys/sys.h"

#include <new>

namespace {
// Runs one survival battle after another on the shared SurvivalState. The load takes its rules
// from the wins so far and hands over to the intro, the battle and the wind-down, each moving
// State on when its own end test passes. The wind-down starts the menu's continue by itself, and
// LeaveSurvival then books the result, which picks another load or the records and releases the
// battle. Booking has to come before the release, as it reads the player's health, the stats and
// the time left.
enum : uint8_t { SURVIVAL_TEAMS = 4, NO_TEAM = 4, PLAYER_DAMAGE_INDEX = 5, SURVIVAL_STAGES = 10 };
enum : uint32_t { END_POSES_MS = 2000, CONTINUE_MS = 7000 };
const uint8_t MenuCodes[2] = {MENU_RESUME, MENU_LEAVE};

// An empty slot counts as out, so the roster can be built while fighters are still loading.
uint8_t SurvivalRole(uint8_t slot) {
    if (slot >= SurvivalState.FighterCount || !SurvivalState.Fighters[slot]) return ROLE_OUT;
    return slot == 0 ? ROLE_HUMAN : ROLE_COMPUTER;
}

CBattleCamera* SurvivalCamera(uint8_t slot) {
    return slot == 0 ? &SurvivalState.Camera : nullptr;
}

// Each fighter goes into its slot before its character loads, so after a failure the slot array
// still holds it. Slot 0 gets the player's class and the other slots the computer's, which the
// casts in PrepareFighter depend on.
bool LoadFighters() {
    SurvivalStateRecord& s = SurvivalState;
    for (uint8_t i = 0; i < s.FighterCount; ++i) {
        CChara* f = i == 0 ? static_cast<CChara*>(new (std::nothrow) CPlayerChara())
                           : static_cast<CChara*>(new (std::nothrow) CComChara());
        ModeShell.enterLoadingLock();
        if (!f) return false;
        s.Fighters[i] = f;
        const uint8_t character = i == 0 ? AlternateForm(s.ChosenCharacter, s.ChosenColour)
                                         : DrawSurvivalOpponent(s.Wins, i, s.Met);
        if (!LoadFighterCharacter(f, character)) return false;
        ModeShell.leaveLoadingLock();
    }
    return true;
}

bool LoadSurvivalStage() {
    ModeShell.enterLoadingLock();
    const uint8_t stage = uint8_t(SysRand() % SURVIVAL_STAGES);
    if (!LoadStage(stage)) return false;
    SurvivalState.Flow.CurrentStage = GetStage(stage);
    if (!SurvivalState.Flow.CurrentStage) return false;
    ModeShell.leaveLoadingLock();
    return true;
}

// Needs the fighter and the stage loaded, since position and facing come from the stage's start
// places.
void PrepareFighter(uint8_t i) {
    SurvivalStateRecord& s = SurvivalState;
    const tag_KLDCONFIG* config = GetConfig();
    const uint8_t cameraBits = uint8_t(config->CameraFlags), teleport = uint8_t(config->TeleportMethod);
    CChara* f = s.Fighters[i];
    CStage* stage = s.Flow.CurrentStage;
    const uint8_t damage = i == 0 ? uint8_t(PLAYER_DAMAGE_INDEX) : s.Rules.damageIndex;
    // The shift gives each slot a bit of its own, so slot 2 passes 4. Opponents draw a colour from
    // 0 to 3.
    f->ResetForBattle(1u << i, i == 0 ? 0 : 1, i == 0 ? s.ChosenColour : uint8_t(SysRand() % 4));
    f->ApplyBattleRules(0, damage, 1, 1, 1, 1, cameraBits, teleport);
    f->CreateAnimControllers();
    f->SetPosition(stage->GetStartPosition(i));
    f->SetFacing(stage->GetStartDirection(i));
    f->SetMotion(f->GetMotionTable()[0], 1, 1);
    if (i == 0) {
        static_cast<CPlayerChara*>(f)->SetPad(0);
        // Set after the reset and the rules, so the health carried from the battle before is what
        // the player starts with; both values start equal.
        f->hp = f->shownHp = float(s.CarriedHealth);
        SetSoundListener(f->GetPosition(), 0);
        return;
    }
    CComChara* com = static_cast<CComChara*>(f);
    com->InitLevel(s.Rules.comLevel, 0, damage, 1, 1, 1, 1, cameraBits);
    com->ChoosePersonality();
}

bool TeamStanding(uint8_t team) {
    return IsTeamStanding(SurvivalRoster(), team);
}

void NoLevel(uint8_t) {}
uint8_t NoCurrentLevel() {
    return 0;
}

// Leaving returns -1 and books nothing. For other codes the booking chooses the next state, so 0
// keeps the scene running.
int LeaveSurvival(uint8_t code) {
    if (CTextTexture* text = GetTextTexture()) text->ClearCache();
    if (code == MENU_LEAVE) return -1;
    BookSurvivalBattle();
    return 0;
}

const CBattleMenuActions SurvivalMenuActions = {LeaveSurvival, NoLevel, NoCurrentLevel};
} // namespace

// The one static roster is refilled on every call, so a new fighter count or stage shows up at the
// next call, also through references taken earlier.
const CBattleRoster& SurvivalRoster() {
    static CBattleRoster roster;
    roster = CBattleRoster{SurvivalState.Fighters,
                           SurvivalState.FighterCount,
                           SurvivalState.Flow.CurrentStage,
                           SurvivalRole,
                           SurvivalCamera,
                           nullptr};
    return roster;
}

// No team standing ends the battle too, as when the last two fall in the same frame.
uint32_t IsSurvivalBattleOver() {
    uint32_t standing = 0;
    for (uint8_t t = 0; t < SURVIVAL_TEAMS; ++t)
        standing += TeamStanding(t) ? 1 : 0;
    return standing <= 1 || SurvivalState.Flow.TimeLeft <= 0 ? 1 : 0;
}

// With teams 0 and 1 both standing at time-out the result is 4, which equals no team number from 0
// to 3, so a time-out against a standing opponent is not a win.
uint8_t SurvivalWinnerTeam() {
    uint8_t winner = NO_TEAM, standing = 0;
    for (uint8_t t = 0; t < SURVIVAL_TEAMS; ++t)
        if (TeamStanding(t)) {
            winner = t;
            ++standing;
        }
    return standing == 1 ? winner : uint8_t(NO_TEAM);
}

int SurvivalUpdateLoad() {
    SurvivalStateRecord& s = SurvivalState;
    CModeFlow& flow = s.Flow;
    BeginBattleLoading();
    s.Rules = SurvivalBattleRules(s.Wins);
    s.FighterCount = s.Rules.fighters;
    flow.TimeLeft = s.TimeLimit = s.Rules.timeLimit;
    // Clears all slots, also those past the fighter count, so a load that stops halfway leaves
    // null in the ones it did not reach.
    for (CChara*& f : s.Fighters)
        f = nullptr;
    if (!LoadFighters() || !LoadSurvivalStage()) return FailBattleLoading();
    const CGameProfile* p = GetGameProfile();
    // At least 1, because the random number is divided by it below.
    const uint32_t choices = p->BgmBuiltinCount ? p->BgmBuiltinCount : 1;
    const uint32_t track = PlayBattleBgm(uint32_t(SysRand()) % choices, BATTLE_TRACK_COUNT);
    for (uint8_t i = 0; i < s.FighterCount; ++i)
        PrepareFighter(i);
    PlaceIntroCamera(s.Fighters[0], &s.Camera);
    // Reads slot 1, so the rules must give at least two fighters.
    s.Fighters[0]->SetTarget(s.Fighters[1]);
    flow.AnimState = 1;
    SetBattleStage(flow.CurrentStage);
    s.State = SURVIVAL_INTRO;
    flow.OverlayAlpha = 255;
    EndBattleLoading();
    PlayStream(BATTLE_MUSIC_SLOT, 0, BattleMusicLoopStart(track));
    return 0;
}

int SurvivalUpdateIntro() {
    static const CIntroRules rules = {96, [](uint8_t slot) { return slot == 0 ? uint8_t(0) : uint8_t(0xFF); },
                                      [] {
                                          if (CChara* f = SurvivalState.Fighters[0]) f->StopVoiceLine(0);
                                      }};
    if (StepBattleIntro(&SurvivalState.Flow, SurvivalRoster(), rules)) SurvivalState.State = SURVIVAL_BATTLE;
    return 0;
}

int SurvivalUpdateBattle() {
    CModeFlow& flow = SurvivalState.Flow;
    // Returning here stops both the clock and the world while the menu is open.
    if (flow.MenuOpen) return SurvivalAfterBattleMenu();
    flow.TimeLeft -= GetFrameSeconds();
    // The time left goes into the totals and the carried health, so it must not drop below 0.
    if (flow.TimeLeft < 0) flow.TimeLeft = 0;
    if (IsSurvivalBattleOver()) {
        SurvivalState.State = SURVIVAL_AFTER_BATTLE;
        flow.PhaseTimer = 0;
        flow.MenuPad = 0;
        StartBattleEndMusic(SurvivalWinnerTeam() == SurvivalState.Fighters[0]->GetTeam());
        return 0;
    }
    // The world still steps once in the frame that opens the menu; the freeze starts with the next
    // frame.
    if ((PadPressed(0) & PAD_MENU) || EscapeDown()) OpenPauseMenu(&flow, 0);
    StepBattleWorld(SurvivalRoster());
    return 0;
}

// Unlike the battle frame, this one keeps the world moving behind an open menu. End poses are
// allowed from 2000 ms and the continue starts at 7000 ms, unless a menu is open.
int SurvivalUpdateAfterBattle() {
    CModeFlow& f = SurvivalState.Flow;
    StepAfterBattleWorld(SurvivalRoster(), !f.MenuOpen && f.PhaseTimer >= END_POSES_MS, SurvivalWinnerTeam());
    if (f.MenuOpen) return SurvivalAfterBattleMenu();
    f.PhaseTimer += GetFrameMs();
    if (f.PhaseTimer >= CONTINUE_MS) {
        // The continue needs no input: the fade to black starts at once.
        f.MenuOpen = 1;
        f.PhaseTimer = 0;
        f.SubState = 1;
        // Row 0 is MENU_RESUME in MenuCodes, not MENU_LEAVE, so LeaveSurvival given that row's
        // code books the battle.
        f.Cursor = 0;
    }
    return 0;
}

CMenuRows SurvivalMenuRows() {
    return CMenuRows{MenuCodes, 2};
}

int SurvivalAfterBattleMenu() {
    return RunBattleMenu(&SurvivalState.Flow, SurvivalMenuRows(), SurvivalMenuActions);
}

// Won and lost battles both enter the totals. A win raises the count from which the next load
// takes its rules and opponents; anything else ends the run at the records. With slot 0 empty
// nothing is booked and the state stays.
void BookSurvivalBattle() {
    SurvivalStateRecord& s = SurvivalState;
    CChara* player = s.Fighters[0];
    if (!player) return;
    const bool won = SurvivalWinnerTeam() == player->GetTeam();
    AddSurvivalBattle(&s.Totals, player->stats, s.TimeLimit, s.Flow.TimeLeft);
    if (won) {
        s.CarriedHealth = CarriedHealth(player->hp, s.Flow.TimeLeft, player->maxHp);
        ++s.Wins;
        s.State = SURVIVAL_LOAD;
    } else {
        if (CTextTexture* text = GetTextTexture()) text->ClearCache();
        s.State = SURVIVAL_RECORDS;
    }
    SurvivalReleaseBattle();
}

void SurvivalReleaseBattle() {
    SurvivalStateRecord& s = SurvivalState;
    // Passes the full slot count instead of FighterCount, so the release covers the whole array.
    ReleaseBattle({s.Fighters, SURVIVAL_MAX_FIGHTERS, &s.Flow.CurrentStage, &s.Flow});
    // A new scene starts on the first card: every word of the flow goes back to 0.
    s.Flow = CModeFlow{};
    s.Slide = 0;
    s.PageBrightness = 0;
    s.RecordsBrightness = 0;
}
