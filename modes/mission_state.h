// The mission scene (scene 6): the mission list, the battle of the chosen mission through the
// shared battle flow, its rank and record, and the retry that switches to the mission's
// easier battle after four failures.
#pragma once

#include "fighter/battle_camera.h"
#include "modes/battle_flow.h"
#include "modes/battle_menu.h"
#include "modes/battle_setup.h"
#include "modes/mission_scoring.h"
#include "modes/mode_scene.h"

#include <cstdint>

struct CTaskNode;

enum : uint8_t {
    MISSION_SELECT = 0,
    MISSION_LOAD = 1,
    MISSION_INTRO = 2,
    MISSION_BATTLE = 3,
    MISSION_AFTER_BATTLE = 4,
    MISSION_STATE_COUNT = 5,
};
// The rows the list shows at once.
enum : uint32_t { MISSION_LIST_ROWS = 11 };
// Failures after which a retry loads the easier battle.
enum : uint32_t { MISSION_EASIER_AFTER = 4 };

struct MissionStateRecord {
    uint8_t State;
    // SubState, the brightness (OverlayAlpha), the cursor (list or menu row), the menu's
    // confirmation row (Column), the timers, the stage, the mission clock (TimeLeft).
    CModeFlow Flow;
    uint32_t ScrollTop;      // the mission in the list's first row
    uint8_t MusicStarted;    // the list music has been started
    CChara* Fighters[BATTLE_MAX_FIGHTERS];
    CBattleSetup Setup;
    uint32_t FailureCount;   // failed attempts followed by a retry
    CBattleCamera Camera;    // the player's chase camera
    // The notice of a mission file that cannot be read, until the player leaves it.
    uint8_t FileFault;
};
extern MissionStateRecord MissionState;

CTaskNode* MissionSceneInit();
void MissionSceneUpdate(CTaskNode* node);
void MissionSceneDraw(CTaskNode* node);
void MissionSceneRelease(CTaskNode* node);

int MissionUpdateSelect();
int MissionUpdateLoad();
int MissionUpdateIntro();
int MissionUpdateBattle();
int MissionUpdateAfterBattle();
extern const ModeStateHandler MissionStateTable[MISSION_STATE_COUNT];

// The list's cursor moves: the selectable missions are those with a record and the first
// without one (`records`), among `count`; the scroll top keeps the cursor in the 11 rows.
void MissionCursorUp(uint32_t* cursor, uint32_t* scrollTop, uint32_t records, uint32_t count);
void MissionCursorDown(uint32_t* cursor, uint32_t* scrollTop, uint32_t records, uint32_t count);
// The scroll bar's thumb, in layout units from the list's top (0 when the list does not scroll).
float MissionScrollThumb(uint32_t scrollTop, uint32_t records, uint32_t count);

// Reads block 1 (the normal battle) or 2 (the easier one) of the mission into the setup;
// false when the file is missing or holds no battle.
bool ReadMissionBattle(uint32_t missionIndex, int block);

// The battle's fighters as the shared steps see them: the active ones.
const CBattleRoster& MissionRoster();
// What the scoring reads of the battle now.
CMissionMeasures MissionMeasuresNow();
uint32_t IsMissionBattleOver();
uint8_t ComputeMissionRank();

// The pause and result menus.
CMenuRows MissionMenuRows();
int MissionAfterBattleMenu();
void MissionReleaseBattle(uint32_t releaseStage);
// The failure count after a retry from the result menu of a battle of this rank.
uint32_t FailuresAfterRetry(uint32_t failures, uint8_t rank, uint8_t kind, uint32_t missionIndex);

void MissionDrawSelect();
void MissionDrawBattleView();
void MissionDrawIntroOverlay();
void MissionDrawBattleOverlay();
void MissionDrawResultPanel(const TexelRect& screen, CChara* player);
