// The versus battle frame on the sample data: the clock, the battle decided and its winner,
// the stock rule, the end music and the pause.
#include "battle/stage_file.h"
#include "engine/model/skin_mesh_record.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/versus_state.h"
#include "platform/sys/sys.h"
#include "tests/support/versus_fixture.h"

#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {
// Puts a loaded battle directly into its battle state, so that a test can set up fighters, stocks
// and clock and then either run whole frames or ask the deciding functions directly. In the table
// tests each row loads its own battle and releases it before the next row. Whether anything moved
// is read from the stage's clock, which stands still on the deciding frame and under the pause
// menu.
class VersusBattle : public VersusTest {
  protected:
    void SetUp() override {
        VersusTest::SetUp();
        Start();
    }
    // Straight into the battle state of a loaded battle.
    bool Battle(std::initializer_list<uint8_t> kinds, std::initializer_list<uint8_t> teams = {0, 1, 2, 3}) {
        // By default each fighter has a team of its own. A failed load returns before the state
        // and flow are touched.
        if (!LoadBattle(kinds, teams)) return false;
        VersusState.State = VERSUS_BATTLE;
        // Keeps only the stage and the time left from the load and zeroes the rest, so no timer or
        // open menu carries over. The values go by position: a field added to or moved within
        // CModeFlow shifts them.
        VersusState.Flow =
            CModeFlow{0, 0, 0, 0, 0, 0, 0, VersusState.Flow.CurrentStage, VersusState.Flow.TimeLeft, 0, 0, 0};
        return true;
    }
    CChara* F(int i) { return VersusState.Fighters[i]; }
    // The timer is left above zero, so the fighter is still lying down when the next frame runs. A
    // test that wants the down time over sets it to 0 afterwards. Health is not touched: the state
    // alone puts the fighter out.
    static void Down(CChara* f) {
        f->state = CHARA_DOWN;
        f->stateTimer = 3;
    }
    float StageClock() { return VersusState.Flow.CurrentStage->clock; }
};

const uint8_t P1 = SLOT_PAD1, P2 = SLOT_PAD2, C = SLOT_COMPUTER;

TEST_F(VersusBattle, TheClockCountsOnlyBetweenZeroAnd999AndNotInTraining) {
    struct Row {
        const char* what;
        float start;
        uint8_t training;
        float after; // after one 17 ms frame
        uint8_t state;
    };
    // One frame takes 0.017 s, so 200 becomes 199.983. From 0.01 the same step would pass zero,
    // and the clock must stop at exactly 0. The 999 row is the boundary: that value already means
    // no limit.
    const Row rows[] = {
        {"counts down", 200, 0, 199.983f, VERSUS_BATTLE},
        {"no limit never counts", 1000, 0, 1000, VERSUS_BATTLE},
        {"999 never counts", 999, 0, 999, VERSUS_BATTLE},
        {"reaches exactly 0 and ends the battle that frame", 0.01f, 0, 0, VERSUS_AFTER_BATTLE},
        {"training never counts or ends", 0.01f, 1, 0.01f, VERSUS_BATTLE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Battle({P1, C}));
        VersusState.Setup.Training = r.training;
        VersusState.Flow.TimeLeft = r.start;
        Frame();
        EXPECT_FLOAT_EQ(VersusState.Flow.TimeLeft, r.after);
        EXPECT_EQ(VersusState.State, r.state);
        VersusReleaseBattle();
        // The setup lies outside the flow that Battle() resets, so the flag is cleared here,
        // before the next row loads.
        VersusState.Setup.Training = 0;
    }
}

TEST_F(VersusBattle, TheBattleIsDecidedAtOneTeamLeftOrTimeOutAndTheWinnerFollowsTheStocks) {
    enum { UP = 0, DOWN = 1, NO_HP = 2 };
    struct Row {
        const char* what;
        uint8_t stockRule;
        // Slots 0 and 3 share team 0, so that team is out only when both are. DOWN and NO_HP are
        // two separate ways of being out, and the rows mix them to show that either counts.
        int fighters[4]; // UP, DOWN or NO_HP for slots of teams 0, 1, 2, 0
        uint8_t stocks[4];
        float time;
        uint32_t decided;
        uint8_t winner;
    };
    // Winner 4 stands for no team: undecided or a draw. Without the stock rule a time-out is a
    // draw even with teams standing. With it, stocks count instead of standing fighters: {0, 2, 0,
    // 0} is decided for team 1 although everyone is up, and at time-out 3, 2, 1 gives team 0 while
    // 2, 2, 1 has no single leader.
    const Row rows[] = {
        {"every team standing", 0, {UP, UP, UP, UP}, {0, 0, 0, 0}, 100, 0, 4},
        {"one team left wins", 0, {UP, DOWN, NO_HP, DOWN}, {0, 0, 0, 0}, 100, 1, 0},
        {"a team-mate standing keeps the team in", 0, {DOWN, DOWN, DOWN, UP}, {0, 0, 0, 0}, 100, 1, 0},
        {"two teams out in one frame leave the third", 0, {DOWN, UP, DOWN, DOWN}, {0, 0, 0, 0}, 100, 1, 1},
        {"the last teams out together: a draw", 0, {DOWN, NO_HP, DOWN, DOWN}, {0, 0, 0, 0}, 100, 1, 4},
        {"time out without stocks: a draw", 0, {UP, UP, DOWN, UP}, {0, 0, 0, 0}, 0, 1, 4},
        {"stocks: down fighters with stocks stay in", 1, {DOWN, DOWN, DOWN, DOWN}, {1, 1, 1, 0}, 100, 0, 4},
        {"stocks: one team with stocks", 1, {UP, UP, UP, UP}, {0, 2, 0, 0}, 100, 1, 1},
        {"stocks: time out to the most stocks", 1, {UP, UP, UP, UP}, {3, 2, 1, 0}, 0, 1, 0},
        {"stocks: time out with equal leaders", 1, {UP, UP, UP, UP}, {2, 2, 1, 0}, 0, 1, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Battle({C, C, C, C}, {0, 1, 2, 0}));
        CVersusSetup& s = VersusState.Setup;
        s.StockRule = r.stockRule;
        for (int i = 0; i < 4; ++i) {
            // Stocks are indexed by team, not by slot. No fighter here is in team 3, so the fourth
            // value belongs to nobody.
            s.TeamStock[i] = r.stocks[i];
            if (r.fighters[i] == DOWN) Down(F(i));
            if (r.fighters[i] == NO_HP) F(i)->hp = 0;
        }
        VersusState.Flow.TimeLeft = r.time;
        // No frame runs in between, so both answers are for exactly the state set above. The
        // winner is asked for even when the battle is undecided, where it must be 4.
        EXPECT_EQ(IsRoundDecided(), r.decided);
        EXPECT_EQ(DecideWinnerTeam(), r.winner);
        VersusReleaseBattle();
    }
}

TEST_F(VersusBattle, TheDecidedFrameMovesNobodyAndPlaysTheMusicOfTheHumansResult) {
    struct Row {
        const char* what;
        std::initializer_list<uint8_t> kinds;
        int loser; // the slot put out of the battle, -1 for a time-out
        uint16_t music;
    };
    // The win music needs a human on the winning side, whichever pad they use. A draw and a battle
    // between computers both get the other music.
    const Row rows[] = {
        {"the human wins", {P1, C}, 1, SOUND_WIN_MUSIC},
        {"the human loses", {P1, C}, 0, SOUND_LOSE_MUSIC},
        {"a human on pad 2 wins", {C, P2}, 0, SOUND_WIN_MUSIC},
        {"a draw with a human", {P1, C}, -1, SOUND_LOSE_MUSIC},
        {"computers only", {C, C}, 1, SOUND_LOSE_MUSIC},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Battle(r.kinds));
        if (r.loser >= 0)
            Down(F(r.loser));
        else
            VersusState.Flow.TimeLeft = 0.01f;
        // Any value but zero will do: it lets the check below see that the change of state
        // restarts the timer.
        VersusState.Flow.PhaseTimer = 500;
        const float clock = StageClock();
        Frame();
        EXPECT_EQ(VersusState.State, VERSUS_AFTER_BATTLE);
        EXPECT_EQ(VersusState.Flow.PhaseTimer, 0u);
        EXPECT_EQ(StageClock(), clock) << "nothing moved";
        EXPECT_TRUE(Playing(r.music));
        EXPECT_FALSE(Playing(r.music == SOUND_WIN_MUSIC ? SOUND_LOSE_MUSIC : SOUND_WIN_MUSIC));
        // Music left playing would fail the next row's check that the other tune is silent.
        StopSoundAll(SOUND_WIN_MUSIC);
        StopSoundAll(SOUND_LOSE_MUSIC);
        VersusReleaseBattle();
    }
}

TEST_F(VersusBattle, StocksBringFightersBackUntilTheLastWhichTakesTheTeamDown) {
    // Fighters 0 and 1 share team 0 and its two stocks, so the team-mate, never hit here, shows
    // what the last stock does to the whole team.
    ASSERT_TRUE(Battle({P1, C, C}, {0, 0, 1}));
    CVersusSetup& s = VersusState.Setup;
    s.StockRule = 1;
    s.TeamStock[0] = 2;
    // Down with time left: nothing yet.
    Down(F(0));
    Frame();
    EXPECT_EQ(F(0)->state, CHARA_DOWN);
    EXPECT_EQ(s.TeamStock[0], 2);
    // Down time run out with two stocks: back on the stage.
    F(0)->stateTimer = 0;
    Frame();
    EXPECT_NE(F(0)->state, CHARA_DOWN);
    EXPECT_EQ(F(0)->hp, F(0)->maxHp);
    EXPECT_EQ(s.TeamStock[0], 1);
    EXPECT_EQ(VersusState.State, VERSUS_BATTLE);
    // The last stock: the team-mate goes down with it and the team is out.
    Down(F(0));
    // Overrides the time Down() has just set, so the next frame already spends the stock.
    F(0)->stateTimer = 0;
    Frame();
    EXPECT_EQ(s.TeamStock[0], 0);
    EXPECT_EQ(F(1)->state, CHARA_DOWN);
    EXPECT_EQ(F(1)->hp, 0);
    EXPECT_EQ(F(0)->state, CHARA_DOWN) << "not brought back";
    Frame();
    EXPECT_EQ(VersusState.State, VERSUS_AFTER_BATTLE);
    EXPECT_EQ(DecideWinnerTeam(), 1);
}

TEST_F(VersusBattle, MenuButtonOrEscapeOnPadZeroAndTheMenuButtonOnPadOnePause) {
    struct Row {
        const char* what;
        std::initializer_list<uint8_t> keys;
        uint16_t pad1;
        uint32_t open;
        uint8_t pad;
    };
    // The pad's number is checked even where no menu opens: it stays at the 0 that Battle() wrote.
    const Row rows[] = {
        {"pad 0 menu button", {KEY_MENU}, 0, 1, 0},
        {"escape", {KEY_ESC}, 0, 1, 0},
        {"pad 1 menu button", {}, 1u << 9, 1, 1},
        {"pad 0 wins when both press", {KEY_MENU}, 1u << 9, 1, 0},
        {"pad 1 confirm does not pause", {}, 1u << 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Battle({P1, P2}));
        // An effect and a music stream both play before the key is pressed, so that the pause can
        // be seen to stop the one and spare the other.
        PlaySound(SOUND_DECIDE, 0, 1, 1);
        PlayStream(SOUND_WIN_MUSIC, 0, 0);
        const float clock = StageClock();
        Frame(r.keys, r.pad1);
        EXPECT_EQ(VersusState.Flow.MenuOpen, r.open);
        EXPECT_EQ(VersusState.Flow.MenuPad, r.pad);
        EXPECT_GT(StageClock(), clock) << "the frame that pauses still moves";
        const bool paused = GetSoundRecord(SOUND_DECIDE)->copies[0]->paused.load() != 0;
        EXPECT_EQ(paused, r.open != 0) << "sounds from 10 up";
        EXPECT_EQ(GetSoundRecord(SOUND_WIN_MUSIC)->copies[0]->paused.load(), 0) << "music plays on";
        if (r.open) {
            // Read again because the pausing frame itself still moved the clock.
            const float pausedClock = StageClock();
            Frame();
            EXPECT_EQ(StageClock(), pausedClock) << "nothing moves while the menu is up";
        }
        StopAllSounds(1);
        VersusReleaseBattle();
    }
}

// The animation state a fighter's next update starts from: its model's frames, and its
// instance's time, tracks and timed events.
std::vector<double> ModelState(CChara* f) {
    std::vector<double> out;
    CSkinMeshRecord* r = f->GetModel();
    const CSkinInstance* in = r ? r->GetInstance(f->skinInstance) : nullptr;
    // An empty result means there was no model or instance. The caller must rule it out, since two
    // empty states would compare as equal.
    if (!in) return out;
    for (uint32_t i = 0; i < r->frameCount; ++i)
        out.insert(out.end(), std::begin(r->frames[i].transformation.m),
                   std::end(r->frames[i].transformation.m));
    out.insert(out.end(), {in->time, in->controller->globalTime});
    // The casts are needed: a braced list of doubles does not accept integer variables without
    // them.
    for (const XAnimTrack& t : in->controller->tracks)
        out.insert(out.end(), {double(t.set), double(t.enabled), t.weight, t.speed, t.position});
    for (const XAnimEvent& e : in->controller->events)
        out.insert(out.end(), {double(e.track), double(e.type), e.start, e.value, e.from, double(e.begun)});
    return out;
}

// Two computers' battle from one seed, each fighter drawn after every frame as a view draws
// it: the draw leaves the animation state the battle goes on from as it was (a watched battle
// and an unwatched one are the same battle, as network peers, replays and the headless match
// rely on). Mid cross-fade the battle's pose and the draw's sample the animation at other times.
TEST_F(VersusBattle, DrawingAFighterLeavesTheBattlesPoseAsItWas) {
    // Seeded before the load, so that any random draws made while loading repeat as well.
    SysSrand(22);
    ASSERT_TRUE(Battle({C, C}, {0, 1}));
    const CkldVector3 eye = CkldVector3::Make(0, 100, 0);
    int compared = 0;
    for (int frame = 0; frame < 400 && VersusState.State == VERSUS_BATTLE; ++frame) {
        Frame({}, 0, 34);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " fighter " << i);
            const std::vector<double> before = ModelState(F(i));
            ASSERT_FALSE(before.empty());
            F(i)->Draw(&eye, 0, 0);
            // Compares for exact equality, with no tolerance, and stops at the first difference,
            // because later frames would go on from the changed state.
            ASSERT_TRUE(ModelState(F(i)) == before);
            ++compared;
        }
    }
    // 400 frames of two fighters. A battle that ended early would leave the loop with fewer
    // comparisons, and this catches it.
    EXPECT_EQ(compared, 800);
    VersusReleaseBattle();
}
} // namespace
