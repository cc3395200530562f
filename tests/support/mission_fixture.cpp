/*
 * Drives the mission scene one frame at a time on top of the versus fixture. SetUp clears the
 * mission progress and replaces the shell's save and extract calls with stubs, so a test can count
 * saves or make them fail. A test then goes through StartMission, LoadMission and RunMissionIntro,
 * decides the battle by setting health to 0, and ends with OpenResultMenu and Choose. The steps
 * share the global MissionState, so each relies on the state the one before it left.
 */
#include "tests/support/mission_fixture.h"
#include "engine/game_profile.h"
#include "engine/task_list.h"
#include "fighter/chara.h"
#include "modes/mission_state.h"
#include "modes/mode_records.h"
#include "modes/mode_services.h"
#include "shell/index_files.h"

#include <cstring>

int MissionTest::saves = 0;
bool MissionTest::failSaves = false;

void MissionTest::SetUpTestSuite() {
    VersusTest::SetUpTestSuite();
    LoadMissionUnity();
}

void MissionTest::SetUp() {
    VersusTest::SetUp();
    CGameProfile* p = GetGameProfile();
    p->ClearedMissionCount = 0;
    if (p->MissionRecords) std::memset(p->MissionRecords, 0, p->MissionCount * sizeof(tag_KLDMISSIONRECORD));
    saves = 0;
    failSaves = false;
    ResetModeRecordsNotice();
    // The comma operator counts the save first and then picks the answer, so a save made to fail
    // is counted too.
    ModeShell.saveGameConfig = [] { return ++saves, failSaves ? 0 : 1; };
    ModeShell.extractToUserFolder = [](uint8_t, const char*) { return 1; };
}

void MissionTest::TearDown() {
    DestroyTasks();
    node = nullptr;
    MissionReleaseBattle(1);
    FreeBattleSetup(&MissionState.Setup);
    ResetModeRecordsNotice();
    VersusTest::TearDown();
}

int MissionTest::StepScene() {
    return RunModeSceneState(node, MissionStateTable, MISSION_STATE_COUNT, MissionState.State);
}

void MissionTest::StartMission() {
    node = MissionSceneInit();
    TakeMenuSounds();
}

bool MissionTest::LoadMission(uint32_t index) {
    MissionState.State = MISSION_SELECT;
    MissionState.Flow.SubState = 2;
    MissionState.Flow.OverlayAlpha = 0;
    MissionState.Flow.Cursor = index;
    // The first frame must take the selection to MISSION_LOAD, and the second must load the battle
    // and reach the intro.
    Frame();
    if (MissionState.State != MISSION_LOAD) return false;
    Frame();
    return MissionState.State == MISSION_INTRO;
}

bool MissionTest::RunMissionIntro() {
    return RunUntil([] { return MissionState.State != MISSION_INTRO; }) && MissionState.State == MISSION_BATTLE;
}

void MissionTest::DefeatOpponents() {
    CChara* player = MissionState.Fighters[0];
    // Starts at 1 because fighter 0 is the player; empty slots and the player's team mates are
    // left alone.
    for (uint8_t i = 1; i < MissionState.Setup.entryCount; ++i)
        if (CChara* f = MissionState.Fighters[i])
            if (f->GetTeam() != player->GetTeam()) f->hp = 0;
}

void MissionTest::DefeatPlayer() {
    MissionState.Fighters[0]->hp = 0;
}

bool MissionTest::OpenResultMenu() {
    if (!RunUntil([] { return MissionState.State == MISSION_AFTER_BATTLE; })) return false;
    // The result menu opens from 7 s on at a press (at once after a failure).
    RunUntil([] { return MissionState.Flow.PhaseTimer >= 7000 || MissionState.Flow.MenuOpen; }, 600);
    // After a failure the menu is already open, and a further press could act on it.
    if (!MissionState.Flow.MenuOpen) Frame({KEY_BUTTON3});
    return RunUntil([] { return MissionState.Flow.MenuOpen && MissionState.Flow.PhaseTimer > MENU_OPENED; }, 60);
}

bool MissionTest::Choose(uint8_t code) {
    const CMenuRows rows = MissionMenuRows();
    // Starting at the row count marks the code as not found, since valid rows end at count - 1.
    uint32_t row = rows.count;
    for (uint32_t i = 0; i < rows.count; ++i)
        if (rows.codes[i] == code) row = i;
    if (row == rows.count) return false;
    // With the cursor on 0 and the code in row 2 this presses down twice, and the loop below does
    // nothing.
    while (MissionState.Flow.Cursor < row)
        Press(KEY_DOWN);
    while (MissionState.Flow.Cursor > row)
        Press(KEY_UP);
    Press(KEY_CONFIRM);
    if (code != MENU_RESUME) {
        // The confirmation opens, yes is its first row.
        RunUntil([] { return MissionState.Flow.PhaseTimer > SUBMENU_OPENED; }, 60);
        Press(KEY_CONFIRM);
    }
    const uint8_t state = MissionState.State;
    return RunUntil([state] { return MissionState.State != state || !scenes.empty(); }, 200);
}
