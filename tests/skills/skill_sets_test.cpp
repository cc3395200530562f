// Every skill routine in the table, from the sample character that stands for its roster entry,
// against a standing opponent, a guarding one and none: it ends within its bound and its end
// leaves nothing behind (the skill's effect slots, the looped sound, the darkness, the skill
// camera), and nothing becomes non-finite; a strong hit while it runs ends it as cleanly. Each
// skill issue adds its routines' rows here.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "fighter/skill_routines.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <gtest/gtest.h>

namespace {
struct RoutineRow {
    uint8_t id;
    uint8_t record; // the sample character
    SkillStart start;
    float bound;          // seconds it may take at most
    bool recoils = false; // its last blow knocks its user away too
    uint8_t command = 0;  // the phase the skill commands take a routine waiting in phase 1 to (0 none)
};

const RoutineRow kRoutineRows[] = {
    {0, 0, {0, 0, 1.5f}, 8},              // orvela: ring, fully charged
    {1, 0, {0, 1, 0.6f}, 10},             // beam, half charged
    {2, 0, {0, 2, 0}, 6},                 // barrier, uncharged
    {3, 0, {1, 0, 0}, 14},                // big beam
    {4, 0, {1, 1, 0}, 30, true},          // final skill
    {5, 8, {0, 0, 0}, 10},                // sesi: the catching lunge
    {6, 8, {0, 1, 0.6f}, 10},             // scatter, half charged
    {7, 8, {0, 2, 1.5f}, 10},             // counter stance, fully charged
    {8, 8, {1, 0, 0}, 12},                // ring of held shots
    {9, 8, {1, 1, 0}, 20, true},          // final skill
    {10, 5, {0, 0, 1.5f}, 8},             // yrsa: aimed shot, fully charged
    {10, 5, {0, 0, 0.5f}, 8},             // released short
    {11, 5, {0, 1, 1.5f}, 8},             // blast, fully charged
    {12, 5, {0, 2, 1.5f}, 8},             // close strike, fully charged
    {13, 5, {1, 0, 0}, 22},               // incantation
    {14, 5, {1, 1, 0}, 30},               // final skill
    {15, 9, {0, 0, 3}, 8},                // garro: ring, fully charged
    {15, 9, {0, 0, 0}, 8},                // ring, tapped
    {16, 9, {0, 1, 3}, 10},               // beam, fully charged
    {25, 1, {0, 0, 1.5f}, 8},             // bryn: bullets, fully charged
    {26, 1, {0, 1, 0.6f}, 8},             // charged shot
    {27, 1, {0, 2, 0}, 4},                // form change
    {28, 1, {1, 0, 0}, 14},               // beam
    {29, 1, {1, 1, 0}, 30},               // final skill
    {40, 18, {0, 0, 0}, 16},              // zamiro: the companion and its stream
    {41, 18, {0, 1, 0}, 8},               // the shot at the motion's end
    {42, 18, {0, 2, 0}, 8},               // the shot a second after it
    {43, 18, {1, 0, 0}, 20},              // the rise over the ring
    {44, 18, {1, 1, 0}, 30},              // final skill
    {46, 17, {0, 0, 1.5f}, 8},            // pwyn: the shot, fully charged
    {47, 17, {0, 1, 1.5f}, 8},            // the beam, fully charged
    {48, 17, {0, 2, 1.5f}, 8},            // the strike on the target, fully charged
    {49, 17, {1, 0, 0}, 20},              // the summoning
    {50, 17, {1, 1, 0}, 25},              // final skill
    {51, 10, {0, 0, 0}, 8},               // vorpe1: grab and beating
    {52, 10, {0, 1, 1.5f}, 10},           // wind blast, fully charged
    {53, 11, {0, 0, 1.5f}, 8},            // colmar: four circles
    {54, 11, {0, 1, 1.5f}, 12, false, 3}, // the muzzles, as a volley
    {55, 11, {0, 2, 1.5f}, 10},           // the rain
    {56, 11, {1, 0, 0}, 14},              // the big shot
    {57, 11, {1, 1, 0}, 40},              // final skill, with its partners
    {58, 12, {0, 0, 0}, 8},               // quex: strike and catching lunge
    {59, 12, {0, 1, 1.5f}, 8},            // ring shots, two volleys
    {60, 12, {0, 2, 0}, 8},               // burst
    {61, 12, {1, 0, 0}, 14},              // weapon combo
    {62, 12, {1, 1, 0}, 30},              // final skill
    {63, 13, {0, 0, 0}, 8},               // orvelakesh: dash strike
    {64, 13, {0, 1, 0}, 8},               // beam at power level 0
    {65, 13, {0, 2, 0}, 6},               // cartridge bit
    {66, 13, {1, 0, 0}, 20},              // the bits' big beam
    {67, 13, {1, 1, 0}, 30},              // final skill
    {73, 14, {0, 0, 0}, 14},              // mardo: the summoning and its chant
    {74, 14, {0, 1, 1.5f}, 8},            // the volley, fully charged
    {75, 14, {0, 2, 0}, 5},               // the heal
    {76, 14, {1, 0, 0}, 16},              // the larger summoning
    {77, 14, {1, 1, 0}, 20},              // final skill
    {78, 16, {0, 0, 1.5f}, 10},           // brynkesh: volley, fully charged
    {79, 16, {0, 1, 0.6f}, 10},           // triple shot, half charged
    {80, 16, {0, 2, 0}, 6},               // counter
    {81, 16, {1, 0, 0}, 10},              // dash strike
    {82, 16, {1, 1, 0}, 20},              // final skill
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
            if (row.command)
                eachFrame = [&] {
                    if (f->state == CHARA_SKILL && f->skillPhase == 1) f->skillPhase = row.command;
                };
            const SkillRun run = RunSkill(f, row.start, row.bound);
            eachFrame = nullptr;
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

// A strong hit while the routine runs (early or later) ends it at once, whatever it was
// doing: the skill's effects, the looped sound, the darkness and the camera go, its held shots
// are ended and its bits out on the attack come home.
TEST_F(AllRoutines, AHitEndsEveryRoutineCleanly) {
    for (const RoutineRow& row : kRoutineRows) {
        for (float at : {0.5f, 2.0f}) {
            SCOPED_TRACE("routine " + std::to_string(row.id) + " hit at " + std::to_string(at) + " s");
            NewBattle();
            CPlayerChara* f = AddSkillUser(row.record);
            ASSERT_NE(f, nullptr);
            CChara* t = AddOpponent(OPPONENT_STANDING);
            float seconds = 0;
            bool hit = false;
            std::string left;
            eachFrame = [&] {
                seconds += 0.017f;
                if (row.command && f->state == CHARA_SKILL && f->skillPhase == 1) f->skillPhase = row.command;
                if (hit || seconds < at || f->state != CHARA_SKILL) return;
                hit = true;
                const CkldVector3 d = CkldVector3::Make(0, 0, 1);
                f->ApplyHitReaction(50, 30, &d, 10, t, 0, 1);
                left = CleanEnd(f);
                for (CShot* s : f->shots)
                    if (s) left += " held shot";
                for (uint8_t n = 0; n < f->bitCount; ++n)
                    if (f->bits[n].type == 12 || f->bits[n].type == 13) left += " bit " + std::to_string(n);
            };
            const SkillRun run = RunSkill(f, row.start, row.bound);
            eachFrame = nullptr;
            if (!hit) continue; // over before that time
            EXPECT_TRUE(run.ended);
            EXPECT_NE(f->state, CHARA_SKILL);
            EXPECT_EQ(left, "");
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST] + f->stats.counters[SKILL_DONE_SECOND] +
                          f->stats.counters[SKILL_DONE_THIRD] + f->stats.counters[SKILL_DONE_FOURTH] +
                          f->stats.counters[SKILL_DONE_FINAL],
                      0u)
                << "an interrupted skill is not counted";
            StepFrames(10, 17);
            EXPECT_EQ(CleanEnd(f), "");
        }
    }
}
