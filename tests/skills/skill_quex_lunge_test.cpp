// Quex's first and final skills in a battle on the sample data: the strike and the lunge that
// catches, holds and blasts a fighter (or misses), and the final skill's catch, the caught
// fighter's shot fired back and dodged, the rush into its guard and the break, by the caught
// fighter's shot style, character type and colour, and without a catch.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_catch.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const uint32_t kQuex = 12;

struct QuexFirstAndFinalSkills : SkillBattle {
    CPlayerChara* f = nullptr;
    CChara* t = nullptr;
    void Begin(SkillOpponent against, float distance) {
        BeginBattle(kQuex, against);
        f = user;
        t = opponent;
        ASSERT_NE(f, nullptr);
        if (t) PlaceAhead(f, t, distance);
    }
};
} // namespace

// The first skill: the strike lands on a fighter in front and the lunge still catches it
// (the strike's hits forgotten), holds it and blasts it 0.9 s later; a fighter out of reach, or
// none, is not caught and the skill ends 0.6 s into the lunge uncounted.
TEST_F(QuexFirstAndFinalSkills, StrikeAndCatchingLunge) {
    const struct {
        const char* name;
        SkillOpponent against;
        float distance;
        bool struck, caught;
    } rows[] = {
        {"struck, then caught", OPPONENT_STANDING, 4.5f, true, true},
        {"out of the strike's reach, caught", OPPONENT_STANDING, 7, false, true},
        {"out of reach", OPPONENT_STANDING, 200, false, false},
        {"no target", OPPONENT_NONE, 0, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against, r.distance);
        const float hp = t ? t->hp : 0;
        // The lowest HP during the strike and over the whole skill (a training battle heals).
        float struckHp = hp, lowest = hp, lunge = 0, held = 0;
        uint8_t deepest = 0;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (f->skillPhase == 1 && t) struckHp = std::min(struckHp, float(t->hp));
            if (t) lowest = std::min(lowest, float(t->hp));
            if (f->skillPhase == 2) lunge += 0.017f;
            if (f->skillPhase == 3 && f->owner) held += 0.017f;
        };
        const SkillRun run = RunSkill(f, {0, 0, 0}, 8);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(CountOf(run.effects, 359), 1u) << "the circle at the feet";
        EXPECT_EQ(CountOf(run.effects, 146), 1u) << "the cartridge";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], r.caught ? 1u : 0u);
        if (!r.caught) {
            EXPECT_EQ(deepest, 2);
            // The whole frames that reach 0.6 s, and the frame that entered the lunge.
            EXPECT_NEAR(lunge, (std::ceil(0.6f / 0.017f) + 1) * 0.017f, 0.005f);
            if (t) {
                EXPECT_EQ(lowest, hp);
            }
            continue;
        }
        EXPECT_EQ(deepest, 3);
        if (r.struck) {
            EXPECT_LT(struckHp, hp) << "the strike landed";
        } else {
            EXPECT_EQ(struckHp, hp);
        }
        EXPECT_NEAR(held, 0.9f, 0.02f) << "the blast ends the hold";
        EXPECT_LT(lowest, struckHp) << "the blast";
        EXPECT_EQ(CountOf(run.effects, 363), 1u);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_NE(t->state, CHARA_HELD);
    }
}

// The final skill: a caught fighter fires its own shot back (its type one above its normal
// shot's, two for character types 2 to 4; after the follow-up motion for shot style 2), the
// fighter side-steps it and shows the hat of its colour, rushes into the held guard, breaks it
// and hits; a returned shot past the table is none and the skill goes on; without a catch it
// ends uncounted when its shot is gone. A hold lost while the caught fighter fires back or in
// the rush ends it at once uncounted; lost in the finish, it ends counted 0.6 s later.
TEST_F(QuexFirstAndFinalSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        uint8_t charaType, shotStyle, shotType, colour;
        int returned; // the returned shot's type, -1 none
        bool caught;
        int loseIn; // the phase in which the hold is lost, -1 never
    } rows[] = {
        {"no target", OPPONENT_NONE, 0, 0, 0, 0, -1, false, -1},
        {"caught", OPPONENT_STANDING, 0, 0, 3, 0, 4, true, -1},
        {"caught, character type 2", OPPONENT_STANDING, 2, 0, 3, 2, 5, true, -1},
        {"caught, shot style 2", OPPONENT_STANDING, 0, 2, 3, 1, 4, true, -1},
        {"caught, shot past the table", OPPONENT_STANDING, 0, 0, 148, 0, -1, true, -1},
        {"hold lost firing back", OPPONENT_STANDING, 0, 0, 3, 0, -1, true, 3},
        {"hold lost in the rush", OPPONENT_STANDING, 0, 0, 3, 0, 4, true, 7},
        {"hold lost in the finish", OPPONENT_STANDING, 0, 0, 3, 0, 4, true, 8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against, 40);
        f->colourIndex = r.colour;
        if (t) {
            t->charaType = r.charaType;
            t->shotMotionMode = r.shotStyle;
            t->shotType = r.shotType;
            // Guard effects the sample data defines, so the held guard shows and breaks.
            t->guardEffect = 20;
            t->guardLoopEffect = 21;
        }
        uint8_t deepest = 0;
        bool dodged = false;
        float ending = 0; // the finish's time without a held fighter
        float gap = -1;   // the distance to the held fighter as the finish begins
        eachFrame = [&] {
            if (f->skillPhase == 8 && gap < 0 && f->owner) gap = (t->position - f->position).Length();
            deepest = std::max(deepest, f->skillPhase);
            dodged = dodged || (f->skillPhase == 4 && f->motion == f->motionTable[13]);
            if (f->skillPhase == r.loseIn && t->owner) EndSkill(t);
            if (f->skillPhase == 8 && !f->owner) ending += 0.017f;
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 40);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(f);
        ASSERT_GE(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 101) << "the catching shot";
        const bool counted = r.caught && (r.loseIn < 0 || r.loseIn == 8);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], counted ? 1u : 0u);
        EXPECT_EQ(CountOf(run.effects, 374), 1u) << "the aura";
        if (!r.caught) {
            EXPECT_EQ(deepest, 2);
            EXPECT_LE(run.seconds, 0.6f + 0.5f + 3.0f + 0.05f);
            EXPECT_EQ(CountOf(run.effects, 361), 1u) << "the circle vanishes";
            continue;
        }
        EXPECT_EQ(t->owner.Get(), nullptr);
        if (r.loseIn >= 0) {
            EXPECT_EQ(deepest, r.loseIn);
            if (r.loseIn == 8) {
                EXPECT_NEAR(ending, 0.6f, 0.04f);
            }
            continue;
        }
        EXPECT_EQ(deepest, 8);
        EXPECT_NEAR(ending, 0.6f, 0.04f) << "the ending after the final hit";
        EXPECT_NEAR(gap, HeldGuardSize(t) + 5.3f, 0.01f) << "the rush stops at the held guard";
        const std::vector<SentEvent> back = ShotsBy(t);
        if (r.returned < 0) {
            EXPECT_TRUE(back.empty());
            EXPECT_FALSE(dodged);
        } else {
            ASSERT_GE(back.size(), 1u);
            EXPECT_EQ(back[0].codes[0], r.returned);
            EXPECT_EQ(back[0].target, f->GetFighterIndex());
            EXPECT_TRUE(dodged) << "the side-step";
            EXPECT_EQ(CountOf(run.effects, 370 + r.colour), 1u) << "the hat of its colour";
        }
        EXPECT_EQ(CountOf(run.effects, 16), 1u) << "the guard broken";
        EXPECT_EQ(t->state, CHARA_BLOWN_AWAY);
    }
}
