// After a versus battle: the fighters wind down, the result banners, the result menu; the
// pause menu; the release of a battle.
#include "modes/versus_result.h"
#include "battle/com_chara.h"
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/config.h"
#include "engine/frame_timer.h"
#include "engine/graphics/draw_front.h"
#include "engine/sound/sound.h"
#include "modes/battle_pictures.h"
#include "modes/battle_release.h"
#include "modes/battle_reset.h"
#include "modes/result_banner.h"
#include "modes/versus_state.h"

#include <algorithm>

namespace {
// Handles the menus that interrupt or follow a versus battle, and takes the battle down when the
// chosen row calls for it. VersusUpdateAfterBattle lets the world run on under a timer, then opens
// the menu and hands later frames to VersusResult. Updating and drawing both ask VersusMenuRows
// for the rows, so they agree on what a row means. State, MenuOpen and PhaseTimer in VersusState
// decide what runs and what is shown.
const uint8_t PauseRows[4] = {MENU_RESUME, MENU_RETRY, MENU_SELECT, MENU_LEAVE};
const uint8_t TrainingPauseRows[5] = {MENU_RESUME, MENU_RELOAD, MENU_COM_LEVEL, MENU_SELECT, MENU_LEAVE};
const uint8_t ResultRows[3] = {MENU_RETRY, MENU_SELECT, MENU_LEAVE};
enum : uint32_t { END_POSES_MS = 2000, RESULT_MENU_MS = 7000 };

// Returns -1 to leave the scene and 0 to stay in it. Leaving releases nothing here, since
// VersusSceneRelease makes the same two calls. Retry and reload both go back to loading, but
// reload keeps the battle resources that retry resets.
int LeaveBattle(uint8_t code) {
    switch (code) {
    case MENU_LEAVE:
        return -1;
    case MENU_SELECT:
        VersusState.State = VERSUS_SELECT;
        VersusReleaseBattle();
        ResetBattleResources();
        break;
    case MENU_RETRY:
        VersusState.State = VERSUS_LOAD;
        VersusReleaseBattle();
        ResetBattleResources();
        break;
    case MENU_RELOAD:
        VersusState.State = VERSUS_LOAD;
        VersusReleaseBattle();
        break;
    default:
        break;
    }
    return 0;
}

// The chosen level for every computer fighter, with the rules it was loaded with.
void ApplyComLevel(uint8_t level) {
    CVersusSetup& s = VersusState.Setup;
    const uint8_t cameraBits = uint8_t(GetConfig()->CameraFlags);
    for (uint8_t i = 0; i < VERSUS_SLOTS; ++i) {
        const VersusSlot& slot = s.Slots[i];
        if (slot.kind != SLOT_COMPUTER || !VersusState.Fighters[i]) continue;
        // The cast holds because loading creates a CComChara for exactly the slots of kind
        // SLOT_COMPUTER.
        static_cast<CComChara*>(VersusState.Fighters[i])
            ->InitLevel(level, s.Training, slot.damageIndex, s.MpRegenIndex, s.BurstGainIndex, s.RuleA,
                        s.RuleB, cameraBits);
    }
    // Stored so that CurrentComLevel reports it and a later load starts from it.
    s.ComLevel = level;
}

uint8_t CurrentComLevel() {
    return VersusState.Setup.ComLevel;
}

const CBattleMenuActions VersusMenuActions = {LeaveBattle, ApplyComLevel, CurrentComLevel};

} // namespace

CMenuRows VersusMenuRows() {
    // Tested before the training flag, so a finished training battle also gets the result rows.
    if (VersusState.State == VERSUS_AFTER_BATTLE) return CMenuRows{ResultRows, 3};
    if (VersusState.Setup.Training) return CMenuRows{TrainingPauseRows, 5};
    return CMenuRows{PauseRows, 4};
}

int VersusResult() {
    return RunBattleMenu(&VersusState.Flow, VersusMenuRows(), VersusMenuActions);
}

uint32_t ChangeComLevel() {
    CModeFlow& f = VersusState.Flow;
    return RunBattleSubMenu(&f, MenuCode(f, VersusMenuRows()));
}

int VersusUpdateAfterBattle() {
    CModeFlow& f = VersusState.Flow;
    // The second argument is true from 2000 ms until the menu opens at 7000 ms. The world is
    // stepped before the menu check, so it keeps moving behind an open menu.
    StepAfterBattleWorld(VersusRoster(), !f.MenuOpen && f.PhaseTimer >= END_POSES_MS, DecideWinnerTeam());
    if (f.MenuOpen) return VersusResult();
    f.PhaseTimer += GetFrameMs();
    if (f.PhaseTimer >= RESULT_MENU_MS) {
        f.MenuOpen = 1;
        f.PhaseTimer = 0;
    }
    return 0;
}

// VersusSceneRelease calls this in whatever state the scene ends, so it can run with no fighters
// loaded.
void VersusReleaseBattle() {
    ReleaseBattle({VersusState.Fighters, VERSUS_SLOTS, &VersusState.Flow.CurrentStage, &VersusState.Flow});
}

void VersusDrawBattleOverlay() {
    const CModeFlow& f = VersusState.Flow;
    if (!f.MenuOpen) return;
    TexelRect screen;
    GetResolutionRect(&screen);
    DrawBattleMenu(f, VersusMenuRows(), screen);
}

void VersusDrawSubMenu(const TexelRect& screen) {
    const CModeFlow& f = VersusState.Flow;
    DrawBattleSubMenu(f, MenuCode(f, VersusMenuRows()), screen);
}

void VersusDrawResultBanner(const TexelRect& rect, CChara* viewer) {
    const CModeFlow& f = VersusState.Flow;
    // The null check covers a view that has no fighter to take a team from.
    if (VersusState.State != VERSUS_AFTER_BATTLE || f.MenuOpen || !viewer) return;
    DrawResultBanner(rect, viewer->GetTeam(), DecideWinnerTeam(), f.PhaseTimer);
}
