// The versus battle load on the sample data: fighters on their start points, the tallies and
// stocks, the first targets of the humans, the alternate forms, random picks, the time, the
// stage shots, and the failure exit.
#include "battle/com_chara.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/game_profile.h"
#include "engine/sound/sound.h"
#include "fighter/player_chara.h"
#include "modes/versus_state.h"
#include "platform/sys/sys.h"
#include "shell/loading_lock.h"
#include "tests/support/math_checks.h"
#include "tests/support/versus_fixture.h"

#include <gtest/gtest.h>

namespace {
// Each test sets the set-up record, lets LoadBattle run the load with the given kinds and teams,
// and then looks at what the load left in VersusState.
class VersusLoad : public VersusTest {
  protected:
    void SetUp() override {
        VersusTest::SetUp();
        Start();
    }
    // Null for a slot without a fighter, and for every slot after a release, so callers check it
    // before use where a slot may be empty.
    CChara* F(int i) { return VersusState.Fighters[i]; }
};

// Short names that keep the tables of kinds below on one line per case.
const uint8_t P1 = SLOT_PAD1, P2 = SLOT_PAD2, C = SLOT_COMPUTER;

// One battle that mixes both kinds of fighter and three teams, with two humans sharing team 0, so
// that each tally has a different value to show.
TEST_F(VersusLoad, FightersStandOnTheirSlotsStartPointsWithTheirKindsRulesAndTallies) {
    VersusState.Setup.StockCount = 4;
    // Set before the load, because the load turns the index into the fighter's damage factor. The
    // other slots keep the default 5.
    VersusState.Setup.Slots[3].damageIndex = 1;
    ASSERT_TRUE(LoadBattle({P1, C, P2, C}, {0, 1, 0, 2}));
    CStage* stage = VersusState.Flow.CurrentStage;
    ASSERT_NE(stage, nullptr);
    for (uint8_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(int(i));
        CChara* f = F(i);
        ASSERT_NE(f, nullptr);
        // Tolerance 0: the start point and direction are taken over exactly, not computed.
        ExpectNear(f->position, *stage->GetStartPosition(i), 0);
        ExpectNear(f->facing, *stage->GetStartDirection(i), 0);
        // Slots 0 to 3 give the bits 1, 2, 4 and 8, so a set of fighters fits into one mask.
        EXPECT_EQ(f->GetFighterBit(), 1u << i);
        EXPECT_EQ(f->GetTeam(), VersusState.Setup.Slots[i].team);
        EXPECT_EQ(f->motion, f->GetMotionTable()[0]);
        EXPECT_EQ(f->hp, f->maxHp);
        // Compared as text, so a failure prints which rules of the fighter are broken.
        EXPECT_EQ(Violations(f), "");
    }
    // Asking for the pad needs a player fighter, so the casts are right only for slots 0 and 2,
    // the two human ones. Pads count from 0 here: SLOT_PAD1 gives 0.
    EXPECT_EQ(static_cast<CPlayerChara*>(F(0))->GetPad(), 0);
    EXPECT_EQ(static_cast<CPlayerChara*>(F(2))->GetPad(), 1);
    // The damage-taken index gives the factor: 5 is 1.0, 1 is 3.0.
    EXPECT_FLOAT_EQ(F(0)->damageFactor, 1.0f);
    EXPECT_FLOAT_EQ(F(3)->damageFactor, 3.0f);
    const CVersusSetup& s = VersusState.Setup;
    // Counted from the kinds and teams loaded above: humans in slots 0 and 2, teams 0, 1 and 2 in
    // use, two members in team 0 and none in team 3.
    EXPECT_EQ(s.HumanCount, 2);
    EXPECT_EQ(s.TeamsInUse, 3);
    EXPECT_EQ(s.TeamSize[0], 2);
    EXPECT_EQ(s.TeamSize[1], 1);
    EXPECT_EQ(s.TeamSize[2], 1);
    EXPECT_EQ(s.TeamSize[3], 0);
    for (uint8_t t = 0; t < 4; ++t)
        EXPECT_EQ(s.TeamStock[t], 4) << "every team's stock, used or not";
    // The load ends with the screen fully covered, so the battle doesn't appear before the intro
    // uncovers it.
    EXPECT_EQ(VersusState.Flow.OverlayAlpha, 255);
    EXPECT_EQ(VersusState.Flow.AnimState, 1u);
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_ANSWERED));
    EXPECT_TRUE(Playing(SOUND_BATTLE_MUSIC));
}

// Checks the targets that the load hands to the humans in slot order; computers come out of it
// with none.
TEST_F(VersusLoad, HumansTakeTheFirstFighterOfAnotherTeamThatAnEarlierHumanDidNotTake) {
    struct Row {
        const char* what;
        // The lists live as long as the array of rows they are written in. A row built elsewhere
        // and copied in would point at values that are gone.
        std::initializer_list<uint8_t> kinds, teams;
        int targets[4]; // slot targeted, -1 none
    };
    // In the second case both pads are on team 0 and slot 2 is the sole opponent. Slot 0 has taken
    // it already, yet slot 1 gets it too: a shared target is better than none.
    const Row rows[] = {
        {"two pads on two teams target each other", {P1, P2}, {0, 1}, {1, 0, -1, -1}},
        {"two pads of one team share the computer", {P1, P2, C}, {0, 0, 1}, {2, 2, -1, -1}},
        {"the first other team's fighter", {P1, C, C}, {0, 1, 2}, {1, -1, -1, -1}},
        {"the second human skips the first one's", {P1, C, P2, C}, {0, 1, 2, 3}, {1, -1, 0, -1}},
        {"computers choose for themselves", {C, P1, C}, {0, 1, 1}, {-1, 0, -1, -1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(LoadBattle(r.kinds, r.teams));
        for (int i = 0; i < 4; ++i) {
            if (!F(i)) continue;
            CChara* want = r.targets[i] < 0 ? nullptr : F(r.targets[i]);
            EXPECT_EQ(F(i)->GetTarget(), want) << "slot " << i;
        }
        // Every case loads into the same four slots, so the battle before it must be released
        // first.
        VersusReleaseBattle();
    }
}

// The alternate form needs three things together: a character that has one, colour 4 and all
// missions cleared. The rows take one of them away at a time.
TEST_F(VersusLoad, ColourFourLoadsTheAlternateFormOnceEveryMissionHasARecord) {
    CGameProfile* p = GetGameProfile();
    // The profile is shared by the whole program, so both counts are kept and put back at the end.
    const uint8_t cleared = p->ClearedMissionCount, missions = p->MissionCount;
    // A small fixed number makes the two situations easy to set: 3 of 3 cleared, or 2 of 3, which
    // is one short.
    p->MissionCount = 3;
    struct Row {
        uint8_t character, colour;
        bool allMissions;
        uint8_t loaded;
    };
    // Characters 5 and 7 turn into 18 and 19. Character 6 stays itself with colour 4, and so does
    // 5 with colour 3 or with a mission missing.
    const Row rows[] = {{5, 4, true, 18}, {7, 4, true, 19}, {5, 3, true, 5}, {5, 4, false, 5},
                        {6, 4, true, 6},  {7, 0, true, 7}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.character) << " colour " << int(r.colour));
        p->ClearedMissionCount = r.allMissions ? p->MissionCount : uint8_t(p->MissionCount - 1);
        VersusSlot& slot = VersusState.Setup.Slots[1];
        slot.colour = r.colour;
        // A slot holds a position in the selectable list, not a character number, so the number is
        // looked up first. Characters used in the table must be in that list, as the search has no
        // other end.
        slot.rosterPosition = 0;
        while (p->SelectableCharaList[slot.rosterPosition] != r.character)
            ++slot.rosterPosition;
        ASSERT_TRUE(LoadBattle({P1, C}));
        EXPECT_EQ(F(1)->GetFormId(), r.loaded);
        VersusReleaseBattle();
    }
    p->ClearedMissionCount = cleared;
    p->MissionCount = missions;
}

// The result differs by seed, so the test asks whether each pick is in the selectable list, not
// which one it is.
TEST_F(VersusLoad, RandomEntriesPickSelectableCharactersAndStages) {
    const CGameProfile* p = GetGameProfile();
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        // Fixed seeds make a failing pick repeat on the next run.
        SysSrand(seed);
        // A position equal to the count, one past the last character, is the random entry. The
        // stage choice below works the same way.
        for (VersusSlot& slot : VersusState.Setup.Slots)
            slot.rosterPosition = p->SelectableCharaCount;
        VersusState.Setup.StageChoice = p->SelectableStageCount;
        ASSERT_TRUE(LoadBattle({P1, C, C, C}));
        for (int i = 0; i < 4; ++i) {
            bool listed = false;
            for (uint8_t k = 0; k < p->SelectableCharaCount; ++k)
                listed = listed || p->SelectableCharaList[k] == F(i)->GetFormId();
            EXPECT_TRUE(listed) << "slot " << i << " loaded " << int(F(i)->GetFormId());
        }
        // The flow holds a stage pointer and the list holds numbers, so each number is turned into
        // its stage before comparing.
        bool stageListed = false;
        for (uint8_t k = 0; k < p->SelectableStageCount; ++k)
            stageListed = stageListed || GetStage(p->SelectableStageList[k]) == VersusState.Flow.CurrentStage;
        EXPECT_TRUE(stageListed);
        VersusReleaseBattle();
    }
}

// Two unrelated settings share one table: five times and four scatter options. Row 4 uses option 0
// again to fill its place.
TEST_F(VersusLoad, TimeSettingGivesTheBattleTimeAndTheScatterOptionItsShots) {
    struct Row {
        uint8_t time;
        float seconds;
        uint8_t scatter;
        uint32_t shots;
    };
    for (const Row& r : {Row{0, 200, 0, 0}, Row{1, 300, 1, 10}, Row{2, 400, 2, 15}, Row{3, 500, 3, 20},
                         Row{4, 1000, 0, 0}}) {
        SCOPED_TRACE(int(r.time));
        // The conversion is checked by itself first and then once more as the time left of a
        // loaded battle, so a failure tells which of the two is wrong.
        EXPECT_EQ(VersusTimeLimit(r.time), r.seconds);
        VersusState.Setup.TimeSetting = r.time;
        VersusState.Setup.ScatterOption = r.scatter;
        ASSERT_TRUE(LoadBattle({P1, C}));
        EXPECT_EQ(VersusState.Flow.TimeLeft, r.seconds);
        EXPECT_EQ(CountLiveShots(), r.shots);
        VersusReleaseBattle();
    }
}

// Makes the stage step of the load fail and checks both halves of the clean-up: what the failing
// frame does itself and what it leaves to the scene's release.
TEST_F(VersusLoad, AFailedStageLoadEndsTheLoadingScreenAndLeavesTheFightersToTheRelease) {
    const StageResourceLoader kept = LoadStageResources;
    // The loader is reached through a replaceable function pointer; this one does nothing and
    // returns 0, which the load takes as failure.
    LoadStageResources = [](CStage*, CPackFile*, uint16_t*, uint16_t*, uint16_t*, uint32_t) { return 0; };
    LoadBattle({P1, C, C});
    // Put back before any check, so later loads get the real loader whatever the checks find.
    LoadStageResources = kept;
    EXPECT_EQ(VersusState.State, VERSUS_LOAD);
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_ANSWERED));
    EXPECT_EQ(VersusState.Flow.CurrentStage, nullptr);
    // The fighters of slots 0 to 2 were made before the stage failed and are still held, so
    // somebody has to free them.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(F(i), nullptr);
    // The failed frame asked to leave for the title; the release frees what was made.
    EXPECT_EQ(scenes, std::vector<uint8_t>{0});
    VersusSceneRelease(node);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(F(i), nullptr);
    // The lock is free again: another thread can take it.
    EnterLoadingLock();
    LeaveLoadingLock();
}

// With a count of 0, position 0 equals the count and therefore means the random entry, and a
// random pick from an empty list would divide by that count.
TEST_F(VersusLoad, AnEmptyRosterFailsTheLoadInsteadOfDividingByZero) {
    CGameProfile* p = GetGameProfile();
    const uint8_t count = p->SelectableCharaCount;
    p->SelectableCharaCount = 0;
    VersusState.Setup.Slots[0].rosterPosition = 0;
    LoadBattle({P1, C});
    // Restored before the checks. The load must have ended as it does for a failed stage: title
    // requested, loading screen answered.
    p->SelectableCharaCount = count;
    EXPECT_EQ(scenes, std::vector<uint8_t>{0});
    EXPECT_EQ(GetLoaderState(), uint32_t(LOADER_ANSWERED));
}
} // namespace
