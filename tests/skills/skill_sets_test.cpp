// Every skill routine in the table, from the sample character that stands for its roster entry,
// against a standing opponent, a guarding one and none: it ends within its bound and its end
// leaves nothing behind (the skill's effect slots, the looped sound, the darkness, the skill
// camera), and nothing becomes non-finite. Each skill issue adds its routines' rows here.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "fighter/skill_routines.h"
#include "tests/support/skill_battle.h"

#include <gtest/gtest.h>

namespace {
struct RoutineRow {
    uint8_t id;
    uint8_t record; // the sample character
    SkillStart start;
    float bound;          // seconds it may take at most
    bool recoils = false; // its last blow knocks its user away too
};

const RoutineRow kRoutineRows[] = {
    {0, 0, {0, 0, 1.5f}, 8},     // orvela: ring, fully charged
    {1, 0, {0, 1, 0.6f}, 10},    // beam, half charged
    {2, 0, {0, 2, 0}, 6},        // barrier, uncharged
    {3, 0, {1, 0, 0}, 14},       // big beam
    {5, 8, {0, 0, 0}, 10},       // sesi: the catching lunge
    {6, 8, {0, 1, 0.6f}, 10},    // scatter, half charged
    {7, 8, {0, 2, 1.5f}, 10},    // counter stance, fully charged
    {8, 8, {1, 0, 0}, 12},       // ring of held shots
    {9, 8, {1, 1, 0}, 20, true}, // final skill
    {10, 5, {0, 0, 1.5f}, 8},    // yrsa: aimed shot, fully charged
    {10, 5, {0, 0, 0.5f}, 8},    // released short
    {11, 5, {0, 1, 1.5f}, 8},    // blast, fully charged
    {12, 5, {0, 2, 1.5f}, 8},    // close strike, fully charged
    {13, 5, {1, 0, 0}, 22},      // incantation
    {14, 5, {1, 1, 0}, 30},      // final skill
    {40, 18, {0, 0, 0}, 16},     // zamiro: the companion and its stream
    {41, 18, {0, 1, 0}, 8},      // the shot at the motion's end
    {42, 18, {0, 2, 0}, 8},      // the shot a second after it
    {43, 18, {1, 0, 0}, 20},     // the rise over the ring
    {44, 18, {1, 1, 0}, 30},     // final skill
    {46, 17, {0, 0, 1.5f}, 8},   // pwyn: the shot, fully charged
    {47, 17, {0, 1, 1.5f}, 8},   // the beam, fully charged
    {48, 17, {0, 2, 1.5f}, 8},   // the strike on the target, fully charged
    {49, 17, {1, 0, 0}, 20},     // the summoning
    {50, 17, {1, 1, 0}, 25},     // final skill
    {51, 10, {0, 0, 0}, 8},      // vorpe1: grab and beating
    {52, 10, {0, 1, 1.5f}, 10},  // wind blast, fully charged
    {73, 14, {0, 0, 0}, 14},     // mardo: the summoning and its chant
    {74, 14, {0, 1, 1.5f}, 8},   // the volley, fully charged
    {75, 14, {0, 2, 0}, 5},      // the heal
    {76, 14, {1, 0, 0}, 16},     // the larger summoning
    {77, 14, {1, 1, 0}, 20},     // final skill
    {78, 16, {0, 0, 1.5f}, 10},  // brynkesh: volley, fully charged
    {79, 16, {0, 1, 0.6f}, 10},  // triple shot, half charged
    {80, 16, {0, 2, 0}, 6},      // counter
    {81, 16, {1, 0, 0}, 10},     // dash strike
    {82, 16, {1, 1, 0}, 20},     // final skill
};

struct AllRoutines : SkillBattle {};
} // namespace

TEST_F(AllRoutines, EveryRoutineEndsCleanly) {
    for (const RoutineRow& row : kRoutineRows) {
        for (SkillOpponent against : {OPPONENT_STANDING, OPPONENT_GUARDING, OPPONENT_NONE}) {
            SCOPED_TRACE("routine " + std::to_string(row.id) + " against " + std::to_string(against));
            NewBattle();
            CPlayerChara* f = AddSkillUser(row.record);
            ASSERT_NE(f, nullptr);
            AddOpponent(against);
            const tag_KLDSKILLSLOT& slot =
                row.start.table == 0 ? f->skillTableA[row.start.slot] : f->skillTableB[row.start.slot];
            ASSERT_EQ(slot.routineId, row.id) << "the sample character's slot";
            ASSERT_NE(GetSkillRoutine(row.id), nullptr) << "no routine installed";
            const SkillRun run = RunSkill(f, row.start, row.bound);
            EXPECT_TRUE(run.started);
            EXPECT_TRUE(run.ended) << "still running after " << row.bound << " s";
            EXPECT_EQ(CleanEnd(f), "");
            // A skill whose last blow costs its user ends in that recoil.
            if (!row.recoils || f->state != CHARA_BLOWN_AWAY) {
                EXPECT_EQ(f->state, CHARA_FREE);
            }
            for (uint8_t i = 0; i < count; ++i)
                if (fighters[i] && fighters[i] != f) {
                    EXPECT_EQ(Violations(fighters[i]), "");
                }
        }
    }
}
