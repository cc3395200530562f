// The versus scene's record (scenes 1 and 2: normal battles and the training variant), the
// set-up its select screens edit, and its state handlers and draws.
#pragma once

#include "fighter/battle_camera.h"
#include "modes/battle_flow.h"
#include "modes/mode_scene.h"

#include <cstdint>

struct CChara;
struct CTaskNode;

enum { VERSUS_SLOTS = 4, VERSUS_TEAMS = 4, VERSUS_HUMANS = 2 };

// Who plays a slot.
enum : uint8_t { SLOT_EMPTY = 0, SLOT_PAD1 = 1, SLOT_PAD2 = 2, SLOT_COMPUTER = 3 };

// The versus scene's states.
enum : uint8_t {
    VERSUS_SELECT = 0,
    VERSUS_LOAD = 1,
    VERSUS_INTRO = 2,
    VERSUS_BATTLE = 3,
    VERSUS_AFTER_BATTLE = 4,
    VERSUS_STATE_COUNT = 5,
};

// The slot editor's animation (`AnimState` in the select state).
enum : uint32_t {
    EDITOR_IDLE = 0,
    WHEEL_RIGHT = 1,
    WHEEL_LEFT = 2,
    EDITOR_OPENING = 3,
    EDITOR_CLOSING = 4,
};

// The fields of a slot the editor changes (`Column`).
enum : uint32_t { FIELD_KIND = 0, FIELD_CHARACTER = 1, FIELD_TEAM = 2, FIELD_HANDICAP = 3 };

struct VersusSlot {
    uint8_t kind;
    uint8_t rosterPosition; // in the selectable character list; its count means random
    uint8_t colour;         // 0-4: the button that ended the slot's edit
    uint8_t team;           // 0-3
    uint8_t damageIndex;    // 1-5, the damage-taken factor 3.0 .. 1.0
};

struct CVersusSetup {
    uint8_t HumanCount;
    VersusSlot Slots[VERSUS_SLOTS];
    uint8_t TeamsInUse;
    uint8_t TeamSize[VERSUS_TEAMS];
    uint8_t TeamStock[VERSUS_TEAMS];
    uint8_t StageChoice; // in the selectable stage list; its count means random
    uint8_t MusicChoice; // in the battle music list; its size means random
    uint8_t StockRule;
    uint8_t ScatterOption; // 0-3
    uint8_t TimeSetting;   // 0-4: 200, 300, 400, 500 s, no limit
    uint8_t ComLevel;      // 0-4 (5 in training)
    uint8_t MpRegenIndex;
    uint8_t BurstGainIndex;
    uint8_t StockCount; // 1-5
    uint8_t RuleA;
    uint8_t RuleB;
    uint8_t Training;
};

struct VersusSlotCensus {
    uint8_t humans;
    uint32_t pad1Used;
    uint32_t pad2Used;
    uint8_t fighters;
    uint8_t teamsInUse;
    uint8_t perTeam[VERSUS_TEAMS];
};

struct VersusStateRecord {
    CChara* Fighters[VERSUS_SLOTS];
    uint8_t State;
    CModeFlow Flow;
    uint8_t ScreenFade; // the current select screen's fade
    CVersusSetup Setup;
    CBattleCamera PlayerCamera[VERSUS_HUMANS]; // pad 1 and pad 2
};
extern VersusStateRecord VersusState;

// The scene: variant 0 normal, 1 training.
CTaskNode* VersusSceneInit(uint8_t variant);
void VersusSceneUpdate(CTaskNode* node);
void VersusSceneDraw(CTaskNode* node);
void VersusSceneRelease(CTaskNode* node);

// State handlers: 0 stays, -1 leaves the scene.
int VersusUpdateSelect();
int VersusUpdateLoad();
int VersusUpdateIntro();
int VersusUpdateBattle();
int VersusUpdateAfterBattle();
extern const ModeStateHandler VersusStateTable[VERSUS_STATE_COUNT];

// The select state's screens.
void VersusUpdateSlotSetup();
void VersusUpdateTrainingSelect();
void BattleSettingsMenu();
VersusSlotCensus* CountVersusSlots(VersusSlotCensus* census);
// The character wheel: the angle a turn under way has reached, and the turn's completion once
// that is a whole step between faces (the slot set-up's draw runs it every frame).
float WheelTurnAngle();
void StepCharacterWheel();
// The settings screen's row moves.
uint32_t SettingsRowUp(uint32_t row, uint8_t stockRule, uint8_t training);
uint32_t SettingsRowDown(uint32_t row, uint8_t stockRule, uint8_t training);

// The battle.
uint32_t IsRoundDecided();
uint8_t DecideWinnerTeam();
// The time table: the seconds of a time setting.
float VersusTimeLimit(uint8_t setting);
// The battle's fighters as the shared steps see them.
const CBattleRoster& VersusRoster();

// Pause, result and the end of a battle.
int VersusResult();
uint32_t ChangeComLevel();
void VersusReleaseBattle();

// Draws.
void VersusDrawSelect();
void VersusDrawSlotSetup();
void VersusDrawSettings();
// The battle settings' rows 0 to rows - 1 (labels, the cursor's white, and their values) of
// the setup; the network select draws its own with it.
void DrawBattleSettingsRows(const CVersusSetup& s, uint32_t cursor, uint32_t rows, uint8_t alpha);
void VersusDrawBattleView();
void VersusDrawIntroOverlay();
void VersusDrawBattleOverlay();
