// The mission scene: the list's cursor, the battle of a sample mission through the shared
// flow, its reserves and respawns, the result menu's timing, the record of a clear and the
// switch to the easier battle after four failures.
#include "engine/game_profile.h"
#include "fighter/chara.h"
#include "modes/mission_state.h"
#include "modes/mode_records.h"
#include "tests/support/mission_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MissionList, CursorMovesOverTheSelectableMissions) {
    struct Row {
        const char* name;
        uint32_t records, count, cursor, top;
        bool down;
        uint32_t cursorAfter, topAfter;
    };
    // Missions with a record and the one after them can be selected: 2 records of 9 missions reach
    // indices 0 to 2, while 9 of 9 stop at 8. Eleven rows are visible, from top to top + 10. Going
    // up from 0 with 20 records therefore lands on 20 with top 10, and going down from 10 to 11
    // moves top to 1.
    const Row rows[] = {
        {"down to the first mission without a record", 2, 9, 1, 0, true, 2, 0},
        {"down past it wraps", 2, 9, 2, 0, true, 0, 0},
        {"down past the last mission wraps", 9, 9, 8, 0, true, 0, 0},
        {"up from the top wraps to the last reachable", 2, 9, 0, 0, false, 2, 0},
        {"up from the top of a long list scrolls", 20, 30, 0, 0, false, 20, 10},
        {"down to the twelfth row scrolls by one", 20, 30, 10, 0, true, 11, 1},
        {"up above the top row scrolls back", 20, 30, 5, 5, false, 4, 4},
        {"no records: only the first mission", 0, 9, 0, 0, true, 0, 0},
        {"no missions: nothing moves", 0, 0, 0, 0, true, 0, 0},
    };
    for (const Row& r : rows) {
        // Both functions change cursor and top through pointers, so they work on copies of the
        // row's values.
        uint32_t cursor = r.cursor, top = r.top;
        if (r.down)
            MissionCursorDown(&cursor, &top, r.records, r.count);
        else
            MissionCursorUp(&cursor, &top, r.records, r.count);
        EXPECT_EQ(cursor, r.cursorAfter) << r.name;
        EXPECT_EQ(top, r.topAfter) << r.name;
    }
}

TEST(MissionList, ScrollThumb) {
    EXPECT_EQ(MissionScrollThumb(0, 5, 9), 0.0f);
    // Exactly eleven missions, all cleared: the list cannot scroll, the thumb stays at the top.
    EXPECT_EQ(MissionScrollThumb(0, 11, 11), 0.0f);
    // 20 records make 21 missions reachable, and with eleven rows visible the top can go from 0 to
    // 10. Top 10 is the full travel of 284 and top 5 is half of it, 142. In the case above the
    // range is 0, where top / range would divide 0 by 0.
    EXPECT_EQ(MissionScrollThumb(10, 20, 30), 284.0f);
    EXPECT_EQ(MissionScrollThumb(5, 20, 30), 142.0f);
}

TEST(MissionList, FailuresCountTowardTheEasierBattle) {
    struct Row {
        uint32_t failures;
        uint8_t rank, kind;
        uint32_t mission, after;
    };
    // A failure, rank 5, adds one: 3 becomes 4. A rank below 5 sets the count back to 0, even from
    // 7. Failures of kind 7 and of missions 21 and 22 leave the count as it was, so 2 stays 2,
    // while mission 23 counts again.
    const Row rows[] = {
        {0, 5, 0, 0, 1}, {3, 5, 1, 4, 4}, {3, 2, 0, 0, 0},  {7, 0, 0, 0, 0},
        {2, 5, 7, 0, 2}, {2, 5, 0, 21, 2}, {2, 5, 0, 22, 2}, {2, 5, 0, 23, 3},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FailuresAfterRetry(r.failures, r.rank, r.kind, r.mission), r.after)
            << r.failures << " rank " << int(r.rank) << " kind " << int(r.kind) << " mission " << r.mission;
}

TEST_F(MissionTest, ListConfirmLoadsTheFirstMission) {
    StartMission();
    // The tests wait for this sub-state before they press a key on the list.
    ASSERT_TRUE(RunUntil([] { return MissionState.Flow.SubState == 1; }, 40));
    // Only the first mission is reachable without records.
    Press(KEY_DOWN);
    EXPECT_EQ(MissionState.Flow.Cursor, 0u);
    Press(KEY_CONFIRM);
    ASSERT_TRUE(RunUntil([] { return MissionState.State == MISSION_LOAD; }, 40));
    // The battle setup is already filled while the state is still MISSION_LOAD; the next frame
    // moves on to the intro.
    EXPECT_EQ(MissionState.Setup.missionIndex, 0u);
    EXPECT_EQ(MissionState.Setup.entryCount, 2);
    Frame();
    ASSERT_EQ(MissionState.State, MISSION_INTRO);
    ASSERT_TRUE(RunMissionIntro());
    EXPECT_EQ(MissionState.Fighters[0]->GetTarget(), MissionState.Fighters[1]);
    EXPECT_EQ(MissionState.Flow.TimeLeft, 180.0f);
}

TEST_F(MissionTest, ClearIsRankedRecordedAndSaved) {
    StartMission();
    ASSERT_TRUE(LoadMission(0));
    ASSERT_TRUE(RunMissionIntro());
    Frame();
    DefeatOpponents();
    // The end of the battle is noticed by a frame, not by the defeat itself, so one has to run
    // before the state is checked.
    Frame();
    ASSERT_EQ(MissionState.State, MISSION_AFTER_BATTLE);
    EXPECT_LT(ComputeMissionRank(), MISSION_RANK_FAILED);
    // A clear waits for a press from 7 s on.
    RunUntil([] { return MissionState.Flow.PhaseTimer >= 7100; }, 600);
    // The timer counts milliseconds. At 7100 the seven seconds are over and the menu is still
    // closed, which shows that a clear does not open it by itself; the press on the next line
    // does.
    EXPECT_FALSE(MissionState.Flow.MenuOpen);
    Frame({KEY_BUTTON3});
    EXPECT_TRUE(MissionState.Flow.MenuOpen);
    EXPECT_EQ(MissionMenuRows().count, 2); // mission list, leave
    // Opening the menu restarts the wait: a row is chosen once the phase timer has passed
    // MENU_OPENED.
    ASSERT_TRUE(RunUntil([] { return MissionState.Flow.PhaseTimer > MENU_OPENED; }, 60));
    ASSERT_TRUE(Choose(MENU_MISSION_LIST));
    EXPECT_EQ(MissionState.State, MISSION_SELECT);
    const CGameProfile* p = GetGameProfile();
    EXPECT_EQ(p->ClearedMissionCount, 1);
    // Lower ranks are better, so a value below MISSION_RANK_FAILED means a ranked clear.
    EXPECT_LT(p->MissionRecords[0].bestRank, MISSION_RANK_FAILED);
    EXPECT_GT(p->MissionRecords[0].bestTime, 0.0f);
    EXPECT_EQ(saves, 1);
    // Mission 1 is reachable by now, but the cursor stays on the mission just played.
    EXPECT_EQ(MissionState.Flow.Cursor, 0u);
    // Going back to the list has emptied the fighter slots.
    EXPECT_EQ(MissionState.Fighters[0], nullptr);
}

TEST_F(MissionTest, FailedSaveKeepsTheRecordAndTellsThePlayer) {
    failSaves = true;
    StartMission();
    ASSERT_TRUE(LoadMission(0));
    ASSERT_TRUE(RunMissionIntro());
    DefeatOpponents();
    ASSERT_TRUE(OpenResultMenu());
    ASSERT_TRUE(Choose(MENU_MISSION_LIST));
    // The clear still counts in memory when it could not be saved; the notice checked next is what
    // reports the difference to the file.
    EXPECT_EQ(GetGameProfile()->ClearedMissionCount, 1);
    EXPECT_TRUE(ModeRecordsUnsaved());
}

TEST_F(MissionTest, FailureOpensTheMenuAtSevenSecondsWithoutAPress) {
    StartMission();
    ASSERT_TRUE(LoadMission(0));
    ASSERT_TRUE(RunMissionIntro());
    DefeatPlayer();
    Frame();
    ASSERT_EQ(MissionState.State, MISSION_AFTER_BATTLE);
    EXPECT_EQ(ComputeMissionRank(), MISSION_RANK_FAILED);
    // The moment is pinned from both sides: closed at 6980 ms, open within three more frames and
    // without a key.
    RunUntil([] { return MissionState.Flow.PhaseTimer >= 6980; }, 600);
    EXPECT_FALSE(MissionState.Flow.MenuOpen);
    ASSERT_TRUE(RunUntil([] { return MissionState.Flow.MenuOpen != 0; }, 3));
    EXPECT_EQ(MissionMenuRows().count, 3); // retry, mission list, leave
}

TEST_F(MissionTest, FifthAttemptPlaysTheEasierBattle) {
    StartMission();
    ASSERT_TRUE(LoadMission(0));
    // The normal battle's opponent is at level 2, the easier one's at 0.
    EXPECT_EQ(MissionState.Setup.entries[1].comLevel, 2);
    // Choosing retry after a failure is what raises the count, and the new setup is built in the
    // same step. Attempts 1 to 3 therefore show level 2 again, and the fourth retry already shows
    // level 0 before another frame has run.
    for (uint32_t attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(RunMissionIntro());
        DefeatPlayer();
        ASSERT_TRUE(OpenResultMenu());
        ASSERT_TRUE(Choose(MENU_RETRY));
        EXPECT_EQ(MissionState.FailureCount, attempt);
        EXPECT_EQ(MissionState.Setup.entries[1].comLevel, attempt < 4 ? 2 : 0);
        // Takes the scene from loading to the intro, which the next pass, or the code after the
        // loop, plays through.
        Frame();
        ASSERT_EQ(MissionState.State, MISSION_INTRO);
    }
    // A clear of the easier battle is booked without a rank.
    ASSERT_TRUE(RunMissionIntro());
    DefeatOpponents();
    ASSERT_TRUE(OpenResultMenu());
    ASSERT_TRUE(Choose(MENU_LEAVE));
    EXPECT_EQ(scenes, std::vector<uint8_t>{0});
    EXPECT_EQ(GetGameProfile()->ClearedMissionCount, 1);
    // The rank alone does not say whether a mission was cleared: this record carries the failed
    // rank, yet it is counted as a clear.
    EXPECT_EQ(GetGameProfile()->MissionRecords[0].bestRank, MISSION_RANK_FAILED);
}

TEST_F(MissionTest, PauseRetryNeitherCountsNorRecords) {
    StartMission();
    ASSERT_TRUE(LoadMission(0));
    ASSERT_TRUE(RunMissionIntro());
    // Starting from 2 shows both possible mistakes: counting the retry would give 3, resetting
    // would give 0.
    MissionState.FailureCount = 2;
    Press(KEY_MENU);
    ASSERT_TRUE(MissionState.Flow.MenuOpen);
    EXPECT_EQ(MissionMenuRows().count, 4);
    ASSERT_TRUE(RunUntil([] { return MissionState.Flow.PhaseTimer > MENU_OPENED; }, 60));
    ASSERT_TRUE(Choose(MENU_RETRY));
    EXPECT_EQ(MissionState.State, MISSION_LOAD);
    EXPECT_EQ(MissionState.FailureCount, 2u);
    EXPECT_EQ(saves, 0);
}

TEST_F(MissionTest, ReservesComeOnOneAFrameAndDefeatsRespawn) {
    StartMission();
    // Nine fighters, three on the field, the defeats kind.
    ASSERT_TRUE(LoadMission(2));
    ASSERT_EQ(MissionState.Setup.entryCount, 9);
    // The first three fighters start on the field; the other six are created as well but wait
    // inactive.
    for (uint8_t i = 0; i < 9; ++i)
        EXPECT_EQ(MissionState.Fighters[i]->IsActive() != 0, i < 3) << int(i);
    ASSERT_TRUE(RunMissionIntro());
    // Two on the field fall: one reserve enters per frame.
    MissionState.Fighters[1]->hp = 0;
    MissionState.Fighters[2]->hp = 0;
    Frame();
    // Two places are free, yet only fighter 3 has come on. Fighter 4 follows in the next frame,
    // and 5 stays out because both places are then filled.
    EXPECT_TRUE(MissionState.Fighters[3]->IsActive());
    EXPECT_FALSE(MissionState.Fighters[4]->IsActive());
    Frame();
    EXPECT_TRUE(MissionState.Fighters[4]->IsActive());
    EXPECT_FALSE(MissionState.Fighters[5]->IsActive());
    // A down computer whose down time has run out comes back in the defeats kind.
    CChara* f = MissionState.Fighters[1];
    // State and timer are set by hand so that the down time is over at once and the next frame has
    // to bring the fighter back.
    f->state = CHARA_DOWN;
    f->stateTimer = 0;
    Frame();
    EXPECT_NE(f->state, CHARA_DOWN);
}

TEST_F(MissionTest, CrowdBattleStandsOnARingFacingTheCentre) {
    StartMission();
    ASSERT_TRUE(LoadMission(1));
    const uint8_t n = MissionState.Setup.onField;
    ASSERT_EQ(n, 16);
    for (uint8_t i = 0; i < n; ++i) {
        const CkldVector3* at = MissionState.Fighters[i]->GetPosition();
        // Length measures from the origin, so the ring's centre is the origin and its radius 450.
        EXPECT_NEAR(at->Length(), 450.0f, 0.5f) << int(i);
    }
    // Fighter 4 of 16 stands a quarter turn round.
    const CkldVector3* quarter = MissionState.Fighters[4]->GetPosition();
    // 4 / 16 of 360 degrees is 90, where x carries the whole radius. The absolute value leaves
    // open on which side the fighter stands; the facing of 90 degrees is checked by itself.
    EXPECT_NEAR(std::fabs(quarter->x), 450.0f, 0.5f);
    EXPECT_NEAR(MissionState.Fighters[4]->GetFacing()->y, 90.0f, 0.01f);
}

TEST_F(MissionTest, LeavingTheListEndsTheScene) {
    StartMission();
    ASSERT_TRUE(RunUntil([] { return MissionState.Flow.SubState == 1; }, 40));
    Press(KEY_CANCEL);
    // The scene change does not come with the key press itself, so the test runs frames until one
    // has been requested.
    ASSERT_TRUE(RunUntil([] { return !scenes.empty(); }, 40));
    EXPECT_EQ(scenes, std::vector<uint8_t>{0});
}
