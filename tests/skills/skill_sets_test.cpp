// Every skill routine in the table, from the sample character that stands for its roster entry,
// against a standing opponent, a guarding one and none: it ends within its bound and its end
// leaves nothing behind (the skill's effect slots, the looped sound, the darkness, the skill
// camera), and nothing becomes non-finite; a strong hit while it runs ends it as cleanly; the
// same run offline and as a network host plays the same; against a computer opponent and in
// a computer's own hands the skills end as cleanly; and in a training battle the skills start
// from the sample characters' skill buttons and run to their ends. Each skill issue adds its
// routines' rows here.
#include "battle/com_chara.h"
#include "battle/effect_table.h"
#include "engine/game_profile.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "fighter/player_chara.h"
#include "fighter/skill_routines.h"
#include "modes/versus_state.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"
#include "tests/support/versus_fixture.h"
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
    {17, 9, {0, 2, 3}, 10},               // bind, fully charged
    {17, 9, {0, 2, 0}, 6},                // bind, released short
    {18, 9, {1, 0, 0}, 16},               // pillars
    {19, 9, {1, 1, 0}, 25},               // final skill
    {20, 2, {0, 0, 0}, 8},                // torven: grab rush
    {21, 2, {0, 1, 1.5f}, 8},             // staff shot, fully charged
    {22, 2, {0, 2, 0}, 8},                // form copy
    {23, 2, {1, 0, 0}, 14},               // circle and rain
    {24, 2, {1, 1, 0}, 30},               // final skill
    {25, 1, {0, 0, 1.5f}, 8},             // bryn: bullets, fully charged
    {26, 1, {0, 1, 0.6f}, 8},             // charged shot
    {27, 1, {0, 2, 0}, 4},                // form change
    {28, 1, {1, 0, 0}, 14},               // beam
    {29, 1, {1, 1, 0}, 30},               // final skill
    {30, 3, {0, 0, 0}, 8},                // dulvey: the catching lunge
    {31, 3, {0, 1, 1.5f}, 8},             // charged shot, fully charged
    {31, 3, {0, 1, 0}, 8},                // tapped
    {32, 3, {0, 2, 1.5f}, 8},             // counter stance, fully charged
    {33, 3, {1, 0, 0}, 12},               // the summoning
    {34, 3, {1, 1, 0}, 40},               // final skill
    {35, 4, {0, 0, 0}, 4},                // hopsin: the shot pose
    {36, 4, {0, 1, 1.5f}, 10},            // charged beam, fully charged
    {37, 4, {0, 2, 1.5f}, 12},            // shield, fully charged
    {38, 4, {1, 0, 0}, 14},               // bit barrage
    {39, 4, {1, 1, 0}, 30},               // final skill, with its partner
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
    {68, 7, {0, 0, 0}, 8},                // quillan: the shot and the one after it
    {69, 7, {0, 1, 0}, 10},               // the rain of 24
    {70, 7, {0, 2, 0}, 4},                // the vanish behind the target
    {71, 7, {1, 0, 0}, 16},               // the great shot
    {72, 7, {1, 1, 0}, 20},               // final skill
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
    {83, 15, {0, 0, 1.5f}, 8},            // ty: brenna's shot, fully charged
    {83, 15, {0, 0, 0}, 8},               // brenna's shot, tapped
    {84, 15, {0, 1, 1.5f}, 8},            // oss's shot, fully charged
    {85, 15, {0, 2, 1.5f}, 8},            // kee's bind, fully charged
    {85, 15, {0, 2, 0}, 4},               // kee's bind, released short
    {86, 15, {1, 0, 0}, 20},              // the summoned figure
    {87, 15, {1, 1, 0}, 30},              // final skill
};

// Every row against each kind of opponent: it ends within its bound and its end leaves
// nothing behind.
struct RoutineRuns : SkillBattle {
    void RunEveryRoutine(std::initializer_list<SkillOpponent> opponents) {
        for (const RoutineRow& row : kRoutineRows) {
            for (SkillOpponent against : opponents) {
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
                EXPECT_TRUE(run.ended)
                    << "still running after " << row.bound << " s in phase " << int(f->skillPhase);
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
};
struct AllRoutines : RoutineRuns {};
struct WithoutEffects : RoutineRuns {};

bool InSkill(const CChara* f) {
    return f->state == CHARA_SKILL || f->state == CHARA_PROTECTED_SKILL || f->skillStateFlag;
}

const RoutineRow* Row(uint8_t id) {
    for (const RoutineRow& row : kRoutineRows)
        if (row.id == id) return &row;
    return nullptr;
}

uint32_t SkillCounts(const CChara* f) {
    uint32_t n = 0;
    for (uint8_t c :
         {SKILL_DONE_FIRST, SKILL_DONE_SECOND, SKILL_DONE_THIRD, SKILL_DONE_FOURTH, SKILL_DONE_FINAL})
        n += f->stats.counters[c];
    return n;
}

// What a player sees of a run, whether anyone is told of it or not.
struct Outcome {
    bool ended;
    float seconds;
    uint32_t counts;
    float opponentHp;
    CkldVector3 position;
    uint32_t mostShots;
    float quake;
    uint8_t darkness;
    uint8_t state;
};
} // namespace

TEST_F(AllRoutines, EveryRoutineEndsCleanly) {
    RunEveryRoutine({OPPONENT_STANDING, OPPONENT_GUARDING, OPPONENT_NONE});
}

// A pack that lacks effects (a missing or damaged file leaves its definition empty, so its
// spawns make nothing): with none at all, every routine still ends within its bound and
// cleanly, each wait on an effect that was never made taking it as ended.
TEST_F(WithoutEffects, EveryRoutineEndsCleanly) {
    FreeAllEffectDefinitions();
    RunEveryRoutine({OPPONENT_STANDING, OPPONENT_NONE});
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

// Offline the routine plays exactly as it does for a network host (the end, the counters, the
// damage, where the fighter ends, the shots in flight, the quake and darkness), and tells
// nobody.
TEST_F(AllRoutines, HostingOrNotPlaysTheSame) {
    size_t told = 0;
    for (const RoutineRow& row : kRoutineRows) {
        SCOPED_TRACE("routine " + std::to_string(row.id));
        auto play = [&] {
            NewBattle();
            CPlayerChara* f = AddSkillUser(row.record);
            CChara* t = AddOpponent(OPPONENT_STANDING);
            uint32_t most = 0;
            eachFrame = [&] {
                if (row.command && f->state == CHARA_SKILL && f->skillPhase == 1) f->skillPhase = row.command;
                most = std::max(most, CountLiveShots());
            };
            const SkillRun run = RunSkill(f, row.start, row.bound);
            eachFrame = nullptr;
            return Outcome{run.ended, run.seconds, SkillCounts(f), t->hp,   f->position,
                           most,      run.quake,   run.darkness,   f->state};
        };
        Outcome host{};
        {
            SendRecorder hosting;
            host = play();
            told += sent.Events().size();
        }
        SetNetSenderHooks(nullptr);
        const Outcome offline = play();
        EXPECT_TRUE(sent.Events().empty()) << "offline nobody is told";
        EXPECT_EQ(offline.ended, host.ended);
        EXPECT_FLOAT_EQ(offline.seconds, host.seconds);
        EXPECT_EQ(offline.counts, host.counts);
        EXPECT_FLOAT_EQ(offline.opponentHp, host.opponentHp);
        EXPECT_LT((offline.position - host.position).Length(), 1e-4f);
        EXPECT_EQ(offline.mostShots, host.mostShots);
        EXPECT_FLOAT_EQ(offline.quake, host.quake);
        EXPECT_EQ(offline.darkness, host.darkness);
        EXPECT_EQ(offline.state, host.state);
    }
    EXPECT_GT(told, 0u) << "a host tells its peers";
}

// Against a computer opponent that moves, guards, shoots and strikes back, a few routines of
// each kind (a charged beam, catching finals, the partners, a dash strike, the trap, the
// commanded volley, the passes about the arena) end within their bounds and leave nothing
// behind, and the computer is never left held: it fights on afterwards.
TEST_F(AllRoutines, AgainstAComputer) {
    const uint8_t ids[] = {1, 4, 29, 54, 57, 62, 63, 67, 82};
    uint32_t level = 1;
    for (uint8_t id : ids) {
        const RoutineRow* row = Row(id);
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE("routine " + std::to_string(id) + " against level " + std::to_string(level));
        NewBattle();
        CPlayerChara* f = AddSkillUser(row->record);
        ASSERT_NE(f, nullptr);
        CComChara* c = AddComputer(2, 1, 1, level);
        ASSERT_NE(c, nullptr);
        f->SetTarget(c);
        c->SetTarget(f);
        level = level % 4 + 1; // level 5 is the passive one
        if (row->command)
            eachFrame = [&] {
                if (f->state == CHARA_SKILL && f->skillPhase == 1) f->skillPhase = row->command;
            };
        const SkillRun run = RunSkill(f, row->start, row->bound);
        eachFrame = nullptr;
        EXPECT_TRUE(run.started);
        EXPECT_TRUE(run.ended) << "still running after " << row->bound << " s";
        EXPECT_EQ(CleanEnd(f), "");
        EXPECT_EQ(f->owner.Get(), nullptr);
        StepFrames(120, 17);
        EXPECT_NE(c->state, CHARA_HELD) << "the computer is free again";
        EXPECT_EQ(c->owner.Get(), nullptr);
        EXPECT_EQ(Violations(c), "");
        EXPECT_EQ(Violations(f), "");
        EXPECT_EQ(f->children[0], nullptr);
        EXPECT_EQ(f->children[1], nullptr);
    }
}

// A computer of each sample character with skills, in a training battle against a standing
// player, starts its own skills as it sees fit; every one it starts ends within the longest
// bound of its routines and leaves nothing behind.
TEST_F(AllRoutines, AComputerUsesItsSkillsAndEachEndsCleanly) {
    uint32_t started = 0;
    for (uint8_t record : {0, 1, 11, 12, 13, 16}) {
        SCOPED_TRACE("character " + std::to_string(record));
        NewBattle();
        CComChara* c = AddComputer(record, 0, 0, 4);
        ASSERT_NE(c, nullptr);
        CChara* p = AddOpponent(OPPONENT_STANDING);
        ASSERT_NE(p, nullptr);
        float longest = 0;
        for (const RoutineRow& row : kRoutineRows)
            if (row.record == record) longest = std::max(longest, row.bound);
        bool busy = false;
        float since = 0;
        for (uint32_t k = 0; k < 60 * 59; ++k) {
            Step(17);
            since += 0.017f;
            if (InSkill(c) && !busy) {
                busy = true;
                since = 0;
                ++started;
            } else if (!InSkill(c) && busy) {
                busy = false;
                EXPECT_EQ(CleanEnd(c), "") << "skill " << int(c->skillId);
            }
            if (busy && since > longest) {
                ADD_FAILURE() << "skill " << int(c->skillId) << " still running after " << longest << " s";
                break;
            }
        }
        EXPECT_EQ(Violations(c), "");
        EXPECT_EQ(Violations(p), "");
    }
    EXPECT_GT(started, 0u) << "the computers used no skill at all";
}

namespace {
// The training variant of the versus battle on the sample data, the skill routines installed
// as the game installs them at start-up.
class TrainingSkills : public VersusTest {
  protected:
    void SetUp() override {
        VersusTest::SetUp();
        Start(1);
        InstallSkillRoutines();
    }
    void TearDown() override {
        ClearSkillRoutines();
        VersusTest::TearDown();
    }
    // The place of the character in the selectable list.
    static uint8_t RosterPlace(uint8_t record) {
        const CGameProfile* p = GetGameProfile();
        for (uint8_t k = 0; k < p->SelectableCharaCount; ++k)
            if (p->SelectableCharaList[k] == record) return k;
        return 0xFF;
    }
    static std::string LeftBehind(CChara* f) {
        std::string out = Violations(f);
        for (uint8_t s = EFFECT_SLOT_SKILL_FIRST; s < EFFECT_SLOT_SKILL_FIRST + EFFECT_SLOT_SKILL_COUNT; ++s)
            if (!IsSlotEmpty(f, s)) out += " effect slot " + std::to_string(s);
        if (HasLoopSound(f)) out += " looped sound";
        if (f->stageDarkness != 0) out += " darkness";
        if (f->skillCamera.active) out += " skill camera";
        return out;
    }
};
} // namespace

// In a training battle a player starts each of a sample character's five skills from the pad
// (the skill modifier with melee, shot or guard; in a magic burst with the dash held, melee or
// shot), holding the charged ones, and each runs to its end: counted, nothing left behind, the
// fighter free again; the opponent is the second pad, standing before it. (Bryn's form change
// makes its last two buttons brynkesh's.)
TEST_F(TrainingSkills, EverySkillRunsFromItsButtons) {
    // The versus stage is larger than the harness's: the passes about its centre take longer.
    const float kBoundFactor = 1.5f;
    const uint8_t kSkillKey = KEY_BUTTON5, kMeleeKey = KEY_BUTTON4, kShotKey = KEY_CONFIRM,
                  kGuardKey = KEY_CANCEL, kDashKey = KEY_BUTTON3;
    const struct {
        uint8_t key;
        bool tableB;
        uint8_t counter;
    } buttons[5] = {{kMeleeKey, false, SKILL_DONE_FIRST},
                    {kShotKey, false, SKILL_DONE_SECOND},
                    {kGuardKey, false, SKILL_DONE_THIRD},
                    {kMeleeKey, true, SKILL_DONE_FOURTH},
                    {kShotKey, true, SKILL_DONE_FINAL}};
    for (uint8_t record : {0, 1, 11, 12, 13}) {
        SCOPED_TRACE("character " + std::to_string(record));
        const uint8_t place = RosterPlace(record);
        ASSERT_NE(place, 0xFF);
        VersusState.Setup.Slots[0].rosterPosition = place;
        VersusState.Setup.Slots[1].rosterPosition = RosterPlace(2);
        ASSERT_TRUE(LoadBattle({SLOT_PAD1, SLOT_PAD2}));
        ASSERT_TRUE(RunIntro());
        CChara* f = VersusState.Fighters[0];
        for (uint8_t b = 0; b < 5; ++b) {
            SCOPED_TRACE("button " + std::to_string(b));
            const tag_KLDSKILLSLOT& slot = buttons[b].tableB ? f->skillTableB[b - 3] : f->skillTableA[b];
            const RoutineRow* row = Row(slot.routineId);
            ASSERT_NE(row, nullptr) << "routine " << int(slot.routineId);
            ASSERT_TRUE(RunUntil([&] { return f->state == CHARA_FREE && !f->skillStateFlag; }, 600));
            // The opponent back on its feet 20 units before the fighter, facing it
            CChara* o = VersusState.Fighters[1];
            // (a player blown away recovers only on its own pad: it is stood up).
            if (!RunUntil([&] { return o->state == CHARA_FREE; }, 120)) {
                o->state = CHARA_FREE;
                o->velocity = CkldVector3{};
                o->SetMotion(o->motionTable[MOTION_NEUTRAL], 1, 1);
            }
            o->position = f->position + FlatForward(f) * 20;
            o->facing = f->facing;
            o->facing.y += 180;
            const uint32_t before = f->stats.counters[buttons[b].counter];
            if (buttons[b].tableB) {
                // The magic burst first (the training fills its gauge), then the dash held
                // with the skill's button.
                if (!f->burst) {
                    Frame({kSkillKey});
                    Frame({kSkillKey, kDashKey});
                    ASSERT_TRUE(RunUntil([&] { return f->burst && f->state == CHARA_FREE; }, 600))
                        << "the magic burst";
                }
                Frame({kSkillKey, kDashKey});
                Frame({kSkillKey, kDashKey, buttons[b].key});
            } else {
                // The skill's gauge fills first.
                ASSERT_TRUE(RunUntil([&] { return f->skillGauges[b] >= 1.0f; }, 1200)) << "the gauge";
                Frame({kSkillKey});
                Frame({kSkillKey, buttons[b].key});
                // A charged skill is held on the modifier for as long as its row holds it.
                for (int k = 0; k < int(row->start.holdSeconds / 0.017f); ++k)
                    Frame({kSkillKey});
            }
            EXPECT_EQ(f->skillId, slot.routineId);
            bool began = InSkill(f);
            const bool ended = RunUntil(
                [&] {
                    began = began || InSkill(f);
                    return began && !InSkill(f);
                },
                int(kBoundFactor * row->bound / 0.017f));
            EXPECT_TRUE(began) << "the skill started";
            EXPECT_TRUE(ended) << "still running after " << kBoundFactor * row->bound << " s";
            EXPECT_EQ(f->stats.counters[buttons[b].counter], before + 1) << "run to its end";
            EXPECT_EQ(LeftBehind(f), "");
        }
        VersusReleaseBattle();
    }
}
