// The mission's pause and result menus, what their choices do once the screen is black (the
// record of a clear, the retry with its failure rule, the list, leaving), and the release of
// a mission battle.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/graphics/text_texture.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/battle_release.h"
#include "modes/battle_reset.h"
#include "modes/mission_records.h"
#include "modes/mission_state.h"

namespace {
// The lengths of these three tables are repeated in MissionMenuRows, so a change here must be made
// there as well.
const uint8_t PauseRows[4] = {MENU_RESUME, MENU_RETRY, MENU_MISSION_LIST, MENU_LEAVE};
const uint8_t ClearedRows[2] = {MENU_MISSION_LIST, MENU_LEAVE};
const uint8_t FailedRows[3] = {MENU_RETRY, MENU_MISSION_LIST, MENU_LEAVE};
// Missions whose failures never count toward the easier battle.
const uint32_t NeverEasier[2] = {21, 22};

int LeaveMission(uint8_t code) {
    MissionStateRecord& m = MissionState;
    const bool result = m.State == MISSION_AFTER_BATTLE;
    // Rank and measures are read from the fighters, so the booking must come before any release
    // below.
    const uint8_t rank = ComputeMissionRank();
    // Only a clear seen through to the result is booked. One won in the easier battle is booked
    // with MISSION_RANK_FAILED, which BookMissionClear treats as the weakest kind of clear.
    if (result && rank < MISSION_RANK_FAILED)
        RecordMissionResult(m.Setup,
                            m.FailureCount >= MISSION_EASIER_AFTER ? uint8_t(MISSION_RANK_FAILED) : rank,
                            MissionMeasuresNow());
    if (CTextTexture* text = GetTextTexture()) text->ClearCache();
    switch (code) {
    case MENU_LEAVE:
        return -1;
    case MENU_RETRY:
        // A retry from the pause menu leaves the count as it is; only a lost battle can raise it.
        if (result)
            m.FailureCount =
                FailuresAfterRetry(m.FailureCount, rank, m.Setup.scoringKind, m.Setup.missionIndex);
        m.State = MISSION_LOAD;
        // Reached at exactly this count, the easier battle is read in place of the current one, so
        // the stage and the resources go too. Other retries keep the setup and the stage and load
        // only the rest again.
        if (m.FailureCount == MISSION_EASIER_AFTER) {
            MissionReleaseBattle(1);
            ResetBattleResources();
            if (!ReadMissionBattle(m.Setup.missionIndex, 2)) {
                // No easier battle to read: the normal one again.
                ReadMissionBattle(m.Setup.missionIndex, 1);
            }
        } else {
            MissionReleaseBattle(0);
        }
        break;
    case MENU_MISSION_LIST: {
        const uint32_t index = m.Setup.missionIndex;
        m.State = MISSION_SELECT;
        MissionReleaseBattle(1);
        ResetBattleResources();
        // After the release, because MissionReleaseBattle sets the scroll to 0. A mission below
        // the first page is then put in the last visible row.
        m.Flow.Cursor = index;
        if (index >= m.ScrollTop + MISSION_LIST_ROWS) m.ScrollTop = index - (MISSION_LIST_ROWS - 1);
        break;
    }
    default:
        break;
    }
    return 0;
}

void NoLevel(uint8_t) {}
uint8_t NoCurrentLevel() {
    return 0;
}

const CBattleMenuActions MissionMenuActions = {LeaveMission, NoLevel, NoCurrentLevel};
} // namespace

uint32_t FailuresAfterRetry(uint32_t failures, uint8_t rank, uint8_t kind, uint32_t missionIndex) {
    // A clear wipes the count. Reflection missions and the two exempt ones keep theirs unchanged,
    // so their own failures never bring the easier battle closer.
    if (rank < MISSION_RANK_FAILED) return 0;
    if (kind == MISSION_KIND_REFLECTIONS) return failures;
    for (uint32_t exempt : NeverEasier)
        if (missionIndex == exempt) return failures;
    return failures + 1;
}

CMenuRows MissionMenuRows() {
    if (MissionState.State != MISSION_AFTER_BATTLE) return CMenuRows{PauseRows, 4};
    if (ComputeMissionRank() < MISSION_RANK_FAILED) return CMenuRows{ClearedRows, 2};
    return CMenuRows{FailedRows, 3};
}

int MissionAfterBattleMenu() {
    return RunBattleMenu(&MissionState.Flow, MissionMenuRows(), MissionMenuActions);
}

void MissionReleaseBattle(uint32_t releaseStage) {
    MissionStateRecord& m = MissionState;
    CBattleRelease r{m.Fighters, BATTLE_MAX_FIGHTERS, &m.Flow.CurrentStage, &m.Flow};
    r.releaseStage = releaseStage != 0;
    ReleaseBattle(r);
    m.ScrollTop = 0;
}
