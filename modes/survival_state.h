// The survival scene (scene 5): a character and colour chosen on a card select, then a chain
// of battles through the shared battle flow against more and stronger computer opponents,
// the health left carried on; the first lost battle ends the run with its records page and
// the best win count saved.
#pragma once

#include "fighter/battle_camera.h"
#include "modes/battle_flow.h"
#include "modes/battle_menu.h"
#include "modes/mode_scene.h"
#include "modes/survival_rules.h"

#include <cstdint>

struct CTaskNode;

enum : uint8_t {
    SURVIVAL_SELECT = 0,
    SURVIVAL_LOAD = 1,
    SURVIVAL_INTRO = 2,
    SURVIVAL_BATTLE = 3,
    SURVIVAL_AFTER_BATTLE = 4,
    SURVIVAL_RECORDS = 5,
    SURVIVAL_STATE_COUNT = 6,
};

struct SurvivalStateRecord {
    uint8_t State;
    // SubState, the brightness (OverlayAlpha), the cursor (card, then menu row), the menu's
    // confirmation row (Column), the timers, the stage, the battle clock (TimeLeft).
    CModeFlow Flow;
    uint8_t PageBrightness;    // the select's last brightness (0: its music not started)
    uint8_t RecordsBrightness; // the records page's alpha
    uint8_t Slide;             // 0 idle, 1 next card, 2 previous, 3 and 4 settling
    float CardTimer;           // seconds
    CChara* Fighters[SURVIVAL_MAX_FIGHTERS];
    uint8_t FighterCount;
    CSurvivalBattleRules Rules;
    uint8_t ChosenCharacter;
    uint8_t ChosenColour;
    uint8_t Met[SURVIVAL_MET_SIZE];
    CSurvivalTotals Totals;
    float TimeLimit;
    int16_t CarriedHealth;
    uint32_t Wins;
    uint32_t StoredBest; // the best count before this run
    CBattleCamera Camera;
};
extern SurvivalStateRecord SurvivalState;

CTaskNode* SurvivalSceneInit();
void SurvivalSceneUpdate(CTaskNode* node);
void SurvivalSceneDraw(CTaskNode* node);
void SurvivalSceneRelease(CTaskNode* node);

int SurvivalUpdateSelect();
int SurvivalUpdateLoad();
int SurvivalUpdateIntro();
int SurvivalUpdateBattle();
int SurvivalUpdateAfterBattle();
int SurvivalUpdateGameOver();
extern const ModeStateHandler SurvivalStateTable[SURVIVAL_STATE_COUNT];

const CBattleRoster& SurvivalRoster();
uint32_t IsSurvivalBattleOver();
// The only team (0-3) with a fighter standing, or 4 for none or several.
uint8_t SurvivalWinnerTeam();
CMenuRows SurvivalMenuRows();
int SurvivalAfterBattleMenu();
// Books the finished battle into the run: the next battle after a win, the records after a
// loss.
void BookSurvivalBattle();
void SurvivalReleaseBattle();

void SurvivalDrawSelect();
void SurvivalDrawBattleView();
void SurvivalDrawBattleOverlay();
void SurvivalDrawRecords();
