// Brynkesh's skills in a battle on the sample data: the volleys and their spacing by the
// charge, the triple shot and its launch at the target, the counter that catches an attacker
// and strikes it, the dash strike and its growing spheres, and the final skill with a catch,
// without one and with the hold lost during its flight.
#include "battle/effect_table.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const uint32_t kBrynkesh = 16;
const float kFrame = 0.017f;

struct BrynkeshSkills : SkillBattle {
    CPlayerChara* f = nullptr;
    CChara* t = nullptr;
    void Begin(SkillOpponent against) {
        BeginBattle(kBrynkesh, against);
        f = user;
        t = opponent;
        ASSERT_NE(f, nullptr);
    }
    void PlaceOpponent(float distance, bool facingAway = false) {
        ASSERT_NE(t, nullptr);
        PlaceAhead(f, t, distance, facingAway);
    }
    std::vector<SentEvent> Shots() const { return ShotsBy(f); }
};
struct BrynkeshWithoutCircle : BrynkeshSkills {};
} // namespace

// The volley: two below a full charge 0.24 s apart, four at full 0.12 s apart; each of a shot
// straight ahead and fifteen turned on at random, the first five large; the flash at the
// casting point is not told to the peers.
TEST_F(BrynkeshSkills, VolleysByCharge) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        size_t volleys;
        float gap;
    } rows[] = {
        {"tapped", 0, OPPONENT_STANDING, 2, 0.24f},
        {"half charged", 0.6f, OPPONENT_GUARDING, 2, 0.24f},
        {"fully charged", 1.5f, OPPONENT_STANDING, 4, 0.12f},
        {"no target", 0, OPPONENT_NONE, 2, 0.24f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        std::vector<float> volleyAt;
        float clock = 0;
        size_t seen = 0;
        uint8_t weapon = 0;
        eachFrame = [&] {
            if (f->skillPhase == 1) weapon = f->weapon;
            clock += kFrame;
            const size_t n = Shots().size();
            if (n > seen) volleyAt.push_back(clock);
            seen = n;
        };
        const SkillRun run = RunSkill(f, {0, 0, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = Shots();
        ASSERT_EQ(shots.size(), 16 * r.volleys);
        ASSERT_EQ(volleyAt.size(), r.volleys);
        for (size_t v = 1; v < volleyAt.size(); ++v) {
            EXPECT_GE(volleyAt[v] - volleyAt[v - 1], r.gap - 1e-3f) << "volley " << v;
            EXPECT_LE(volleyAt[v] - volleyAt[v - 1], r.gap + kFrame + 1e-3f) << "volley " << v;
        }
        for (size_t i = 0; i < shots.size(); ++i) {
            const size_t k = i % 16;
            EXPECT_EQ(shots[i].codes[0], k < 5 ? 113 : 112) << "shot " << i;
            EXPECT_GE(shots[i].value, 0);
            EXPECT_LT(shots[i].value, 1);
            EXPECT_EQ(shots[i].target, t ? t->GetFighterIndex() : 0xFF);
            if (k == 0) {
                EXPECT_FLOAT_EQ(shots[i].value, 0) << "the straight shot";
                EXPECT_NEAR(shots[i].direction.y, 0, 1e-4) << "level";
            }
        }
        EXPECT_EQ(CountOf(run.effects, 149), 0u) << "the muzzle flash stays local";
        EXPECT_EQ(CountOf(run.effects, 140), 1u);
        EXPECT_EQ(CountOf(run.effects, 142), 1u) << "the circle vanishes";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
        EXPECT_EQ(weapon, 1) << "the volleys' form";
    }
}

// A pack without the magic circle (neither its first play nor its loop can be shown): the
// volleys still end with the circle's vanish where the fighter stands.
TEST_F(BrynkeshWithoutCircle, TheVolleysEndWithTheVanishAllTheSame) {
    FreeEffectDefinition(140);
    FreeEffectDefinition(141);
    Begin(OPPONENT_STANDING);
    const SkillRun run = RunSkill(f, {0, 0, 0}, 10);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(CountOf(run.effects, 140) + CountOf(run.effects, 141), 0u);
    EXPECT_EQ(CountOf(run.effects, 142), 1u);
    EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
}

// The triple shot: three shots of types 114 to 116 at pitches 0, +30 and -30 of the strength
// of the charge; launched together when the first has come within 60 units of its target;
// without a target none is launched and the shield vanishes once the first is gone.
TEST_F(BrynkeshSkills, TripleShotAndItsLaunch) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        float strength;
    } rows[] = {
        {"tapped", 0, OPPONENT_STANDING, 0},
        {"half charged", 0.6f, OPPONENT_STANDING, 0.49f},
        {"fully charged", 2.0f, OPPONENT_STANDING, 1},
        {"no target", 0, OPPONENT_NONE, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceOpponent(150);
        const SkillRun run = RunSkill(f, {0, 1, r.hold}, 10);
        ASSERT_TRUE(run.ended);
        std::vector<SentEvent> shots = Shots();
        shots.erase(std::remove_if(shots.begin(), shots.end(),
                                   [](const SentEvent& e) { return e.codes[0] < 114 || e.codes[0] > 116; }),
                    shots.end());
        ASSERT_EQ(shots.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(shots[i].codes[0], 114 + i);
            EXPECT_NEAR(shots[i].value, r.strength, 0.02f);
        }
        EXPECT_NEAR(shots[0].direction.AngleTo(&shots[1].direction), 30, 0.01f);
        EXPECT_NEAR(shots[0].direction.AngleTo(&shots[2].direction), 30, 0.01f);
        EXPECT_NEAR(shots[1].direction.AngleTo(&shots[2].direction), 60, 0.01f);
        EXPECT_EQ(sent.Count(SENT_SHOT_LAUNCH), t ? 3u : 0u);
        EXPECT_EQ(CountOf(run.effects, 139), 1u) << "the shield vanishes once";
        EXPECT_EQ(CountOf(run.effects, 158), 0u) << "the flash stays local";
        EXPECT_GE(run.quake, 0.1f);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
        for (CShot* s : f->shots)
            EXPECT_EQ(s, nullptr);
    }
}

// The counter: nothing runs into the stance and it ends at 0.7 s uncounted; a shot into it
// catches the shooter, the fighter dashes behind it, grabs it and strikes it five times.
TEST_F(BrynkeshSkills, CounterCatchesAndStrikes) {
    const struct {
        const char* name;
        bool attack;
        float distance;
        bool behind; // the fighter stands behind its opponent
        bool counted;
        float seconds;
    } rows[] = {
        {"nothing attacks", false, 4.5f, true, false, 0.7f},
        {"a shot from behind its back", true, 4.5f, true, true, 0},
        {"a shot from in front", true, 30, false, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        PlaceOpponent(r.distance, r.behind);
        const float hp = t->hp;
        uint8_t deepest = 0;
        uint32_t frames = 0;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (r.attack && ++frames == 3) {
                // The opponent's shot flies into the catching guard.
                const CkldVector3 at = f->position + FlatForward(f) * 20 + CkldVector3::Make(0, 5, 0);
                const CkldVector3 d = (f->position + CkldVector3::Make(0, 5, 0) - at).Normalized();
                ASSERT_NE(CreateShot(&at, &d, 0, 3, t, f, 0xFFFF), nullptr);
            }
        };
        const SkillRun run = RunSkill(f, {0, 2, 0}, 6);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(CountOf(run.effects, 413), 1u) << "the stance flash";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], r.counted ? 1u : 0u);
        if (!r.attack) {
            EXPECT_NEAR(run.seconds, r.seconds, 0.03f);
            EXPECT_EQ(deepest, 0);
            EXPECT_EQ(t->hp, hp);
            continue;
        }
        EXPECT_EQ(deepest, 4) << "caught, behind, grabbed, struck";
        EXPECT_EQ(CountOf(run.effects, 416), 5u) << "five strikes";
        EXPECT_LT(t->hp, hp);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_NE(t->state, CHARA_HELD);
    }
}

// The dash strike: the dash stops at 0.8 s or within 80 units of the target (at once without
// one), the weapon's second form is taken, and the strike's spheres come on 0x04, 0x08, 0x40 in
// that order as its motion runs, all off once it has ended.
TEST_F(BrynkeshSkills, DashStrike) {
    const struct {
        const char* name;
        SkillOpponent against;
        float distance;
        bool computer; // no player's camera
        float dash;    // seconds of the dash
    } rows[] = {
        {"far target", OPPONENT_STANDING, 230, false, 0.8f},
        {"near target", OPPONENT_STANDING, 60, false, kFrame},
        {"no target", OPPONENT_NONE, 0, false, kFrame},
        {"computer", OPPONENT_STANDING, 230, true, 0.8f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceOpponent(r.distance);
        if (r.computer)
            control = [this](CChara* c, uint8_t) {
                c->RunState(nullptr, fighters, count);
                c->UpdateStatus();
                c->UpdateAnimRate();
            };
        float dash = 0;
        std::vector<uint8_t> masks;
        uint8_t weapon = 0;
        eachFrame = [&] {
            if (f->skillPhase == 1) dash += kFrame;
            if (f->skillPhase == 3 && f->state == CHARA_SKILL) weapon = f->weapon;
            if (f->skillPhase == 3 && (masks.empty() || masks.back() != f->activeHitMask))
                masks.push_back(f->activeHitMask);
        };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(dash, r.dash, 0.02f);
        const std::vector<uint8_t> grown = {1, 1 | 4, 1 | 4 | 8, 1 | 4 | 8 | 0x40, 0};
        EXPECT_EQ(masks, grown);
        EXPECT_EQ(weapon, 2) << "the strike's form";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_EQ(f->afterimageOn, 0);
    }
}

// The final skill: nothing caught ends after the recovery uncounted; a catch runs the five
// passes about the centre with both fighters faded out, brings them back and ends with the
// heavy strike (a rush the stage holds up arriving after 10 s); a hold lost during the passes
// ends the skill with the fighter seen again.
TEST_F(BrynkeshSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        bool loseHold;
        bool counted;
    } rows[] = {
        {"nothing caught", OPPONENT_NONE, false, false},
        {"caught", OPPONENT_STANDING, false, true},
        {"hold lost in the passes", OPPONENT_STANDING, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceOpponent(12);
        const float hp = t ? t->hp : 0;
        float passes = 0, rush = 0, minAlpha = 1;
        uint8_t deepest = 0;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (f->skillPhase == 5) rush += kFrame;
            if (f->skillPhase == 3) {
                passes += kFrame;
                minAlpha = std::min(minAlpha, f->alpha);
                if (r.loseHold && passes > 1.5f && t->owner) EndSkill(t);
            }
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 30);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        EXPECT_FLOAT_EQ(f->alpha, 1);
        EXPECT_EQ(f->afterimageOn, 0);
        EXPECT_EQ(CountOf(run.effects, 32), 1u) << "the flash when the stage is dark";
        if (!t) {
            EXPECT_EQ(deepest, 1);
            EXPECT_NEAR(run.seconds, 0.4f + 1.2f + 1.8f, 0.06f);
            continue;
        }
        EXPECT_FLOAT_EQ(minAlpha, 0);
        if (r.loseHold) {
            EXPECT_EQ(deepest, 3);
            continue;
        }
        EXPECT_EQ(deepest, 9);
        EXPECT_NEAR(passes, 0.3f + 5 * 0.8f, 0.03f);
        // The return arc leaves the fighter behind a pillar of the sample stage: the rush is held
        // up and arrives at its limit.
        EXPECT_NEAR(rush, 10, 0.03f);
        EXPECT_EQ(CountOf(run.effects, 411), 6u) << "the crashes";
        EXPECT_FLOAT_EQ(t->alpha, 1);
        EXPECT_LT(t->hp, hp);
        EXPECT_EQ(t->state, CHARA_BLOWN_AWAY);
    }
}
