// A story stage's battle on the shared flow: the field fighters, the intro lines of the last
// stage, the clock, reserves and team lives, the target fighter, the end and its menus.
#include "battle/stage_file.h"
#include "engine/config.h"
#include "engine/frame_timer.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/battle_intro.h"
#include "modes/battle_load.h"
#include "modes/battle_menu.h"
#include "modes/result_banner.h"
#include "modes/story_draw.h"
#include "modes/story_state.h"

namespace {
enum : uint8_t { NO_WINNER = RESULT_DRAW_TEAM, POSE_ROLE = 96, LAST_STAGE_POSE_ROLE = 97 };
enum : uint32_t { END_POSES_MS = 2000, AFTER_BATTLE_MS = 6980 };
enum : uint8_t { RULE_RESERVES = 0, RULE_TEAM_LIVES = 1 };

const uint8_t PauseRows[3] = {MENU_RESUME, MENU_RETRY, MENU_LEAVE};
const uint8_t AfterBattleRows[2] = {MENU_RETRY, MENU_LEAVE};

uint8_t FieldCount() {
    const CStoryStage* s = StoryCurrentStage();
    if (!s) return 0;
    const uint8_t n = s->fieldCount < s->fighterCount ? s->fieldCount : s->fighterCount;
    return n < BATTLE_MAX_FIGHTERS ? n : uint8_t(BATTLE_MAX_FIGHTERS);
}

uint8_t StoryRole(uint8_t slot) {
    if (slot >= FieldCount()) return ROLE_OUT;
    CChara* f = StoryState.Fighters[slot];
    if (!f || !f->IsActive()) return ROLE_OUT;
    return slot == 0 ? ROLE_HUMAN : ROLE_COMPUTER;
}

CBattleCamera* StoryCamera(uint8_t slot) {
    return slot == 0 ? &StoryState.Camera : nullptr;
}

bool IsLastStage() {
    return StoryState.Script.currentStage + 1 >= StoryState.Script.stageCount;
}

// Team lives: a fighter whose down time is over comes back while its team has two lives or
// more; on the last one its team-mates go down with it.
void ApplyTeamLives(uint8_t slot) {
    CStoryStage* s = StoryCurrentStage();
    CChara* f = StoryState.Fighters[slot];
    if (!s || s->reserveRule != RULE_TEAM_LIVES || !f || !IsDownAndSpent(f)) return;
    const uint8_t team = f->GetTeam();
    if (team >= STORY_TEAM_COUNT || s->livesLeft[team] == 0) return;
    if (s->livesLeft[team] >= 2) {
        f->Respawn(StoryState.Flow.CurrentStage);
    } else {
        for (uint8_t j = 0; j < FieldCount(); ++j) {
            CChara* g = StoryState.Fighters[j];
            if (j != slot && g && StoryRole(j) != ROLE_OUT && g->GetTeam() == team) g->KnockDown();
        }
    }
    --s->livesLeft[team];
}

// Reserves: while fewer than the starting number stand, the first field fighter not yet on the
// field comes in (one a frame), aimed at the player.
void BringInReserve() {
    const CStoryStage* s = StoryCurrentStage();
    if (!s || s->reserveRule != RULE_RESERVES || s->activeAtStart >= FieldCount()) return;
    uint32_t standing = 0;
    for (uint8_t i = 0; i < FieldCount(); ++i)
        if (StoryRole(i) != ROLE_OUT && StoryState.Fighters[i]->hp > 0) ++standing;
    if (standing >= s->activeAtStart) return;
    for (uint8_t i = 0; i < FieldCount(); ++i) {
        CChara* f = StoryState.Fighters[i];
        if (!f || f->IsActive()) continue;
        f->SetActive(1);
        f->Respawn(StoryState.Flow.CurrentStage);
        f->SetTarget(StoryState.Fighters[0]);
        return;
    }
}

bool IsFallen(const CChara* f) {
    return f->state == CHARA_DOWN || f->hp <= 0;
}

// With reserves a team stands while one of its field fighters does, on the field or still
// waiting to come in: the battle does not end while reserves are left.
bool IsTeamAlive(uint8_t team) {
    const CStoryStage* s = StoryCurrentStage();
    if (s && s->reserveRule == RULE_TEAM_LIVES) return s->teamMembers[team] > 0 && s->livesLeft[team] > 0;
    for (uint8_t i = 0; i < FieldCount(); ++i) {
        const CChara* f = StoryState.Fighters[i];
        if (f && f->GetTeam() == team && !IsFallen(f)) return true;
    }
    return false;
}

// The target fighter of the stage, or null when it has none.
CChara* TargetFighter() {
    const CStoryStage* s = StoryCurrentStage();
    if (!s || s->reserveRule != RULE_RESERVES || s->targetFighter == 0 || s->targetFighter >= s->fighterCount)
        return nullptr;
    return StoryState.Fighters[s->targetFighter];
}

bool PlayerWon() {
    const CChara* player = StoryState.Fighters[0];
    return player && StoryState.State == STORY_STATE_AFTER_BATTLE && player->GetTeam() == StoryWinningTeam();
}

CMenuRows StoryMenuRows() {
    if (StoryState.State == STORY_STATE_AFTER_BATTLE) return CMenuRows{AfterBattleRows, 2};
    return CMenuRows{PauseRows, 3};
}

int LeaveBattle(uint8_t code) {
    if (code == MENU_LEAVE) return -1;
    if (code != MENU_RETRY) return 0;
    if (PlayerWon()) {
        // On to the scenes after the battle, the stage built again without a loading screen.
        StoryReleaseBattle(false, true);
        if (StoryReloadStage() != 0) return 0;
        StoryPlaceForEvents(false);
        return 0;
    }
    StoryReleaseBattle(true, false);
    StoryUpdateLoad();
    if (StoryState.State != STORY_STATE_TITLE_CARD) return 0; // the load stopped the story
    StoryState.State = STORY_STATE_INTRO;
    StoryState.Flow.SubState = 0;
    PlayStream(SOUND_BATTLE_MUSIC, 0, BattleMusicLoopStart(StoryState.BattleTrack));
    return 0;
}

const CBattleMenuActions StoryMenuActions = {LeaveBattle, [](uint8_t) {}, [] { return uint8_t(0); }};

uint8_t StoryIntroLine(uint8_t slot) {
    return slot == 0 ? (IsLastStage() ? 1 : 0) : 0xFF;
}

void StoryEndIntroLines() {
    if (CChara* f = StoryState.Fighters[0]) {
        f->StopVoiceLine(0);
        f->StopVoiceLine(1);
    }
}
} // namespace

const CBattleRoster& StoryRoster() {
    static CBattleRoster roster;
    roster = CBattleRoster{StoryState.Fighters, FieldCount(), StoryState.Flow.CurrentStage,
                           StoryRole,           StoryCamera,  ApplyTeamLives};
    return roster;
}

int StoryUpdateIntro() {
    const CIntroRules rules = {IsLastStage() ? uint8_t(LAST_STAGE_POSE_ROLE) : uint8_t(POSE_ROLE),
                               StoryIntroLine, StoryEndIntroLines};
    const CBattleRoster& roster = StoryRoster();
    const bool fadingIn = StoryState.Flow.SubState == INTRO_FADE_IN;
    const bool over = StepBattleIntro(&StoryState.Flow, roster, rules);
    // On the last stage the fighters take their whole intro pose (weapon and aura) as the sweep
    // starts, not at the pose's own time.
    if (fadingIn && StoryState.Flow.SubState == INTRO_SWEEP && IsLastStage())
        for (uint8_t i = 0; i < roster.count; ++i)
            if (roster.role(i) != ROLE_OUT) roster.fighters[i]->UpdateIntroPose(-1.0f);
    if (over) {
        if (StoryState.Fighters[0]) StoryState.CameraHeading = StoryState.Fighters[0]->GetFacing()->y;
        StoryState.State = STORY_STATE_BATTLE;
    }
    return 0;
}

uint32_t StoryBattleOver() {
    const CChara* player = StoryState.Fighters[0];
    if (!player || StoryState.Flow.TimeLeft <= 0) return 1;
    if (const CChara* t = TargetFighter()) return !IsTeamAlive(player->GetTeam()) || IsFallen(t) ? 1 : 0;
    uint32_t alive = 0;
    for (uint8_t team = 0; team < STORY_TEAM_COUNT; ++team)
        alive += IsTeamAlive(team) ? 1 : 0;
    return alive < 2 ? 1 : 0;
}

uint8_t StoryWinningTeam() {
    const CChara* player = StoryState.Fighters[0];
    if (const CChara* t = TargetFighter()) return IsFallen(t) ? player->GetTeam() : t->GetTeam();
    uint32_t alive = 0;
    uint8_t winner = NO_WINNER;
    for (uint8_t team = 0; team < STORY_TEAM_COUNT; ++team)
        if (IsTeamAlive(team)) {
            ++alive;
            winner = team;
        }
    return alive == 1 ? winner : uint8_t(NO_WINNER);
}

int StoryUpdateBattle() {
    CModeFlow& flow = StoryState.Flow;
    if (flow.MenuOpen) return StoryEndBattle();
    flow.TimeLeft -= GetFrameSeconds();
    if (flow.TimeLeft <= 0) flow.TimeLeft = 0;
    if (StoryBattleOver()) {
        StoryState.State = STORY_STATE_AFTER_BATTLE;
        flow.SubState = 0;
        flow.PhaseTimer = 0;
        flow.MenuPad = 0;
        const CChara* player = StoryState.Fighters[0];
        StartBattleEndMusic(player && player->GetTeam() == StoryWinningTeam());
        return 0;
    }
    if ((PadPressed(0) & PAD_MENU) || EscapeDown()) OpenPauseMenu(&flow, 0);
    StepBattleWorld(StoryRoster());
    BringInReserve();
    return 0;
}

int StoryUpdateAfterBattle() {
    CModeFlow& f = StoryState.Flow;
    StepAfterBattleWorld(StoryRoster(), !f.MenuOpen && f.PhaseTimer >= END_POSES_MS, StoryWinningTeam());
    if (f.MenuOpen) return StoryEndBattle();
    f.PhaseTimer += GetFrameMs();
    if (f.PhaseTimer >= AFTER_BATTLE_MS) {
        f.MenuOpen = 1;
        f.PhaseTimer = 0;
        f.MenuPad = 0;
        // A win goes straight on: the menu's first row is chosen without showing it.
        if (PlayerWon()) {
            f.SubState = 1;
            f.Cursor = 0;
        }
    }
    return 0;
}

int StoryEndBattle() {
    return RunBattleMenu(&StoryState.Flow, StoryMenuRows(), StoryMenuActions);
}

void StoryDrawResultBanner() {
    const CModeFlow& f = StoryState.Flow;
    const CChara* player = StoryState.Fighters[0];
    if (StoryState.State != STORY_STATE_AFTER_BATTLE || f.MenuOpen || !player) return;
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawResultBanner(screen, player->GetTeam(), StoryWinningTeam(), f.PhaseTimer);
}

void StoryDrawBattleOverlay() {
    const CModeFlow& f = StoryState.Flow;
    if (!f.MenuOpen) return;
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawBattleMenu(f, StoryMenuRows(), screen);
}
