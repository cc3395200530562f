// The story's battles on stages of their own, built by the scene's load and run by its battle
// state: the computer opponents after the story difficulty, the reserves that come in as
// fighters fall, and the team lives.
#include "battle/com_chara.h"
#include "engine/config.h"
#include "fighter/chara.h"
#include "modes/story_state.h"
#include "tests/support/story_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
TestStoryEntry Entry(int chara, int team, float x, int level = 0, int damage = 5, int mp = 1) {
    TestStoryEntry e;
    e.chara = chara;
    e.team = team;
    e.comLevel = level;
    e.damageTaken = damage;
    e.mpRegen = mp;
    e.start[0] = x;
    e.start[2] = 100.0f;
    return e;
}

// Down on the ground at 0 health with its down time over, as a finished fall leaves it.
void Fall(CChara* f) {
    f->hp = 0;
    f->state = CHARA_DOWN;
    f->stateTimer = 0;
}

TEST_F(StoryTest, TheDifficultyMovesTheOpponentsLevelsAndIndices) {
    TestStoryStage stage;
    stage.fighters = {Entry(0, 0, 0), Entry(1, 1, 200, 3, 5, 2), Entry(2, 1, 400, 1, 0, 3),
                      Entry(3, 1, 600, 4, 7, 0), Entry(4, 0, 800, 1, 4, 1)};
    struct Rules {
        uint32_t level, damage, mp;
    };
    struct Row {
        uint32_t difficulty;
        Rules fighters[4]; // entries 1-4: three enemies, then an ally
    };
    const Row rows[] = {
        {0, {{1, 4, 2}, {0, 0, 3}, {2, 6, 0}, {1, 4, 1}}},
        {1, {{3, 5, 2}, {1, 0, 3}, {4, 7, 0}, {1, 4, 1}}},
        {2, {{4, 5, 2}, {2, 0, 3}, {4, 7, 0}, {1, 4, 1}}},
        {3, {{4, 6, 3}, {3, 2, 3}, {4, 7, 1}, {0, 4, 1}}},
    };
    const uint8_t kept = GetConfig()->StoryDifficulty;
    StartStory();
    for (const Row& r : rows) {
        SCOPED_TRACE("difficulty " + std::to_string(r.difficulty));
        GetConfig()->StoryDifficulty = uint8_t(r.difficulty);
        ASSERT_TRUE(LoadOwnStage(stage));
        for (uint8_t i = 1; i < 5; ++i) {
            const Rules& want = r.fighters[i - 1];
            // A computer given the table's numbers directly.
            auto expected = std::make_unique<CComChara>();
            expected->InitLevel(want.level, 0, uint8_t(want.damage), uint8_t(want.mp), 1, 1, 1, 0);
            const CComChara* f = static_cast<const CComChara*>(StoryState.Fighters[i]);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->level, want.level) << "entry " << int(i);
            EXPECT_FLOAT_EQ(f->damageFactor, expected->damageFactor) << "entry " << int(i);
            EXPECT_FLOAT_EQ(f->mpRegenFactor, expected->mpRegenFactor) << "entry " << int(i);
        }
        StoryReleaseBattle(true, true);
    }
    GetConfig()->StoryDifficulty = kept;
}

TEST_F(StoryTest, ReservesComeInOneByOneAsTheFightersOnTheFieldFall) {
    // Four fighters, all in the field, two on it at the start.
    TestStoryStage stage;
    stage.fighters = {Entry(0, 0, 0), Entry(1, 1, 300), Entry(2, 1, 600), Entry(3, 1, 900)};
    stage.activeAtStart = 2;
    StartStory();
    ASSERT_TRUE(LoadOwnStage(stage));
    ASSERT_TRUE(EnterBattle());
    CChara** f = StoryState.Fighters;
    auto onField = [f] {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += f[i]->IsActive() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(onField(), "1100");
    // Knocked down but not beaten: the reserves wait, and the battle goes on.
    f[1]->state = CHARA_DOWN;
    f[1]->stateTimer = 5.0f;
    Frame();
    EXPECT_EQ(StoryState.State, STORY_STATE_BATTLE) << "reserves are still to come";
    EXPECT_EQ(onField(), "1100");
    Fall(f[1]);
    Frame();
    EXPECT_EQ(StoryState.State, STORY_STATE_BATTLE);
    EXPECT_EQ(onField(), "1110");
    EXPECT_EQ(f[2]->hp, f[2]->maxHp);
    EXPECT_EQ(f[2]->GetTarget(), f[0]);
    Fall(f[2]);
    Frame();
    EXPECT_EQ(onField(), "1111");
    EXPECT_EQ(f[3]->GetTarget(), f[0]);
    // The last one falls: no reserve is left and the player's team has won.
    Fall(f[3]);
    ASSERT_TRUE(RunUntil([] { return StoryState.State != STORY_STATE_BATTLE; }, 10));
    EXPECT_EQ(StoryState.State, STORY_STATE_AFTER_BATTLE);
    EXPECT_EQ(StoryWinningTeam(), f[0]->GetTeam());
}

TEST_F(StoryTest, TeamLivesBringAFighterBackThenKnockTheTeamOut) {
    TestStoryStage stage;
    stage.fighters = {Entry(0, 0, 0), Entry(1, 1, 300), Entry(2, 1, 600)};
    stage.reserveRule = 1;
    stage.livesPerTeam = 2;
    StartStory();
    ASSERT_TRUE(LoadOwnStage(stage));
    ASSERT_TRUE(EnterBattle());
    CStoryStage* s = StoryCurrentStage();
    CChara** f = StoryState.Fighters;
    ASSERT_EQ(s->livesLeft[1], 2);
    ASSERT_EQ(s->teamMembers[1], 2);
    // The first fall: back on the field at full health, one life fewer.
    Fall(f[1]);
    Frame();
    EXPECT_EQ(StoryState.State, STORY_STATE_BATTLE);
    EXPECT_NE(f[1]->state, CHARA_DOWN);
    EXPECT_EQ(f[1]->hp, f[1]->maxHp);
    EXPECT_EQ(s->livesLeft[1], 1);
    // The second, on the last life: the team-mate goes down with it and the team is out.
    Fall(f[2]);
    Frame();
    EXPECT_EQ(s->livesLeft[1], 0);
    EXPECT_EQ(f[1]->state, CHARA_DOWN);
    EXPECT_EQ(f[1]->hp, 0);
    ASSERT_TRUE(RunUntil([] { return StoryState.State != STORY_STATE_BATTLE; }, 10));
    EXPECT_EQ(StoryState.State, STORY_STATE_AFTER_BATTLE);
    EXPECT_EQ(StoryWinningTeam(), f[0]->GetTeam());
    EXPECT_EQ(s->livesLeft[0], 2) << "the player's team lost none";
}
} // namespace
