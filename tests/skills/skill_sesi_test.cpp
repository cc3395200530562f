// Sesi's skills in a battle on the sample data: the lunge that catches and throws twice with a
// banish move after each throw, the scatter by its charge, the counter stance that catches an
// attacker (thrown, or launched at full charge), the ring of held shots launched together, and
// the final skill caught, missed and with the hold lost.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_effects.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const uint32_t kSesi = 8;
const float kFrame = 0.017f;

using SesiSkills = CharacterSkills<kSesi>;

float FlatDistance(const CChara* a, const CChara* b) {
    CkldVector3 d = a->position - b->position;
    d.y = 0;
    return d.Length();
}
} // namespace

// The lunge: nothing caught ends 0.6 s after it began, uncounted; a catch throws the held
// fighter twice, each throw followed by a banish move that lands the fighter 102 units beyond
// the thrown one's radius behind or before it (by the side it was hit from), and ends with the
// final blow. The fighter's own radius is kept; a hold lost during a fade ends the skill with
// the fighter shown whole again. A guard repels the grab.
TEST_F(SesiSkills, LungeThrowsAndBanishMoves) {
    const struct {
        const char* name;
        SkillOpponent against;
        float distance;
        bool loseHold; // the hold ends halfway through the first fade
        bool counted;
        uint8_t deepest;
    } rows[] = {
        {"no target", OPPONENT_NONE, 0, false, false, 1},
        {"target out of reach", OPPONENT_STANDING, 150, false, false, 1},
        {"caught", OPPONENT_STANDING, 6, false, true, 6},
        {"a guard repels the grab", OPPONENT_GUARDING, 6, false, false, 1},
        {"hold lost in the fade", OPPONENT_STANDING, 6, true, false, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, r.distance);
        const float hp = t ? t->hp : 0, radius = f->radius;
        float lunge = 0;
        uint8_t deepest = 0;
        std::vector<float> angles, gaps;
        float lastAngle = -1;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (f->skillPhase == 1 && f->state == CHARA_SKILL) lunge += kFrame;
            if ((f->skillPhase == 3 || f->skillPhase == 5) && f->dashAngle >= 0 && lastAngle < 0)
                angles.push_back(f->dashAngle);
            if ((f->skillPhase == 3 || f->skillPhase == 5) && f->dashAngle < 0 && lastAngle >= 0 && t)
                gaps.push_back(FlatDistance(f, t) - t->radius);
            lastAngle = f->skillPhase == 3 || f->skillPhase == 5 ? f->dashAngle : -1;
            if (r.loseHold && f->skillPhase == 3 && f->alpha < 0.5f && t->owner) EndSkill(t);
        };
        const SkillRun run = RunSkill(f, {0, 0, 0}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(deepest, r.deepest);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], r.counted ? 1u : 0u);
        EXPECT_FLOAT_EQ(f->alpha, 1);
        EXPECT_FLOAT_EQ(f->radius, radius) << "the fighter's own radius is kept";
        if (!r.counted && !r.loseHold) {
            if (r.against != OPPONENT_GUARDING) {
                EXPECT_NEAR(lunge, 0.6f, kFrame + 1e-3f);
            }
            if (t) {
                EXPECT_EQ(t->hp, hp);
            }
            continue;
        }
        EXPECT_TRUE(run.darkness > 0);
        if (r.loseHold) continue;
        ASSERT_EQ(angles.size(), 2u) << "two throws";
        for (float a : angles)
            EXPECT_TRUE(a == 0 || a == 180) << a;
        ASSERT_EQ(gaps.size(), 2u) << "two banish moves";
        for (float g : gaps)
            EXPECT_NEAR(g, 102, 4) << "beyond the thrown fighter's radius";
        EXPECT_GE(CountOf(run.effects, 207), 3u) << "two throws and the final blow";
        EXPECT_LT(t->hp, hp);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_NE(t->state, CHARA_HELD);
    }
}

// The scatter: 10 shots of type 9 and one more for each tenth of the charge (20 at full), the
// full-charge flash once, every shot at the target; the charging sound gives way to a looped
// sound already playing, which the release stops.
TEST_F(SesiSkills, ScatterByCharge) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        bool otherLoop; // another looped sound plays when the skill starts
    } rows[] = {
        {"tapped", 0, OPPONENT_STANDING, false},
        {"half charged", 1.9f, OPPONENT_GUARDING, false},
        {"fully charged", 3, OPPONENT_STANDING, false},
        {"no target", 0.7f, OPPONENT_NONE, false},
        {"another looped sound", 0.7f, OPPONENT_STANDING, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (r.otherLoop) LoopSoundAt(f, 16, &f->position);
        const uint16_t other = f->loopSoundId;
        float meter = 0;
        bool charging = false, otherKept = true;
        eachFrame = [&] {
            if (f->skillPhase == 1) {
                meter = f->skillMeter;
                charging = charging || f->loopSoundId == 45;
                if (r.otherLoop && f->loopSoundId != other) otherKept = false;
            }
        };
        const SkillRun run = RunSkill(f, {0, 1, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = Shots(9);
        EXPECT_EQ(shots.size(), size_t(10 + int(10 * meter))) << "charge " << meter;
        if (r.hold >= 3) {
            EXPECT_EQ(shots.size(), 20u);
        }
        if (r.hold == 0) {
            EXPECT_EQ(shots.size(), 10u);
        }
        EXPECT_EQ(CountOf(run.effects, 44), meter >= 1 ? 1u : 0u) << "the full-charge flash";
        for (const SentEvent& s : shots)
            EXPECT_EQ(s.target, t ? t->GetFighterIndex() : 0xFF);
        EXPECT_EQ(charging, !r.otherLoop);
        EXPECT_TRUE(otherKept);
        EXPECT_EQ(f->loopSoundId, 0xFFFF) << "stopped at the release";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
    }
}

// The counter stance: nobody attacking ends it 1.0 s after the release, uncounted; a blow into
// it catches the attacker, who is spun overhead under a blow every 0.1 s for 1.5 s and then
// thrown, or, fully charged, launched and struck from the air after a banish move.
TEST_F(SesiSkills, CounterStanceCatchesAnAttacker) {
    const struct {
        const char* name;
        float hold;
        bool attack;
        bool launched;
    } rows[] = {
        {"nobody attacks", 0, false, false},
        {"a blow, uncharged", 0, true, false},
        {"a blow, fully charged", 2, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        PlaceAhead(f, t, 6);
        const float hp = t->hp;
        float stance = 0, spin = 0, minAlpha = 1;
        uint8_t deepest = 0;
        bool attacked = false;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (f->state != CHARA_SKILL) return;
            if (f->skillPhase == 1) stance += kFrame;
            if (f->skillPhase == 2 && f->IsMotionNearEnd(0.15f)) spin += kFrame;
            minAlpha = std::min(minAlpha, f->alpha);
            if (r.attack && f->skillPhase == 1 && !attacked) attacked = t->StartMeleeAttack(0, 0) == 1;
        };
        const SkillRun run = RunSkill(f, {0, 2, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        if (!r.attack) {
            EXPECT_EQ(deepest, 1);
            EXPECT_NEAR(stance, 1, kFrame + 1e-3f);
            EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], 0u);
            EXPECT_EQ(t->hp, hp);
            continue;
        }
        ASSERT_TRUE(attacked);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], 1u);
        EXPECT_EQ(deepest, r.launched ? 4 : 3);
        EXPECT_NEAR(spin, 1.5f, 2 * kFrame);
        const size_t blows = CountOf(run.effects, 7);
        EXPECT_GE(blows, 13u) << "a blow every 0.1 s of the spin";
        EXPECT_LE(blows, 15u);
        EXPECT_LT(t->hp, hp);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_NE(t->state, CHARA_HELD);
        EXPECT_FLOAT_EQ(f->alpha, 1);
        if (r.launched) {
            EXPECT_FLOAT_EQ(minAlpha, 0) << "the banish move";
            EXPECT_EQ(CountOf(run.effects, 207), 1u) << "the finishing blow";
            EXPECT_EQ(f->dashAngle, -1);
        } else {
            EXPECT_EQ(CountOf(run.effects, 207), 0u);
        }
    }
}

// The ring: twelve held shots of type 10 placed 0.2 s apart, 6 units from the body centre at
// 30 degrees from one another, then launched together; only the ring's shots are launched and
// every held shot entry is cleared, also one holding a shot of another type.
TEST_F(SesiSkills, RingOfHeldShots) {
    const struct {
        const char* name;
        SkillOpponent against;
    } rows[] = {{"target", OPPONENT_STANDING}, {"no target", OPPONENT_NONE}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 100);
        float clock = 0;
        std::vector<float> placedAt;
        std::vector<CkldVector3> centres;
        size_t seen = 0;
        CShot* other = nullptr;
        eachFrame = [&] {
            clock += kFrame;
            const size_t n = Shots(10).size();
            if (n > seen) {
                placedAt.push_back(clock);
                CkldVector3 c;
                f->GetBodyCentre(&c);
                centres.push_back(c);
            }
            seen = n;
            if (n == 12 && !other && f->skillPhase == 0) {
                // A shot of another type kept in a held entry of its own.
                const CkldVector3 at = f->position + CkldVector3::Make(0, 30, 0),
                                  d = CkldVector3::Make(0, 1, 0);
                other = CreateShot(&at, &d, 0, 9, f, nullptr, 0xFFFF);
                f->shots[15] = other;
            }
        };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 12);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = Shots(10);
        ASSERT_EQ(shots.size(), 12u);
        ASSERT_EQ(placedAt.size(), 12u);
        for (size_t k = 1; k < 12; ++k)
            EXPECT_NEAR(placedAt[k] - placedAt[k - 1], 0.2f, kFrame + 1e-3f) << "shot " << k;
        for (size_t k = 0; k < 12; ++k) {
            EXPECT_NEAR((shots[k].position - centres[k]).Length(), 6, 0.05f) << "shot " << k;
            EXPECT_NEAR(shots[k].direction.y, 0, 1e-4f);
            EXPECT_EQ(shots[k].target, t ? t->GetFighterIndex() : 0xFF);
            if (k > 0) {
                EXPECT_NEAR(shots[k].direction.AngleTo(&shots[k - 1].direction), 30, 0.01f) << "shot " << k;
            }
        }
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(sent.Count(SENT_SHOT_LAUNCH), 12u) << "the ring's shots only";
        for (CShot* s : f->shots)
            EXPECT_EQ(s, nullptr);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_GT(run.darkness, 0);
    }
}

// The final skill: a shot that catches nothing ends it uncounted; a catch is pulled in, wound
// up, rushed and struck 32 times, then the final blow costs the user up to 25 HP (never its
// last one) and throws a blast; a hold lost during the wind-up ends it uncounted.
TEST_F(SesiSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        float hp; // the user's, at the start
        bool loseHold;
        bool counted;
    } rows[] = {
        {"nothing caught", OPPONENT_NONE, 0, false, false},
        {"caught", OPPONENT_STANDING, 0, false, true},
        {"caught on 20 HP", OPPONENT_STANDING, 20, false, true},
        {"caught on half an HP", OPPONENT_STANDING, 0.5f, false, true},
        {"hold lost in the wind-up", OPPONENT_STANDING, 0, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 30);
        if (r.hp > 0) f->hp = r.hp;
        const float hp = f->hp, targetHp = t ? t->hp : 0;
        uint8_t deepest = 0, combo = 0, weapon = 0;
        bool protectedSkill = false;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            if (f->state == CHARA_PROTECTED_SKILL) protectedSkill = true;
            if (t && t->owner) combo = std::max(combo, f->hitCount);
            if (f->skillPhase == 4 && f->state == CHARA_PROTECTED_SKILL) weapon = f->weapon;
            if (r.loseHold && f->skillPhase == 3 && t->owner) EndSkill(t);
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 20);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        EXPECT_EQ(CountOf(run.effects, 69), 1u) << "the cast";
        const std::vector<SentEvent> blast = Shots(131);
        if (!r.counted) {
            EXPECT_EQ(deepest, r.loseHold ? 3 : 1);
            EXPECT_TRUE(blast.empty());
            EXPECT_EQ(f->hp, hp);
            continue;
        }
        EXPECT_EQ(deepest, 4);
        EXPECT_TRUE(protectedSkill);
        EXPECT_EQ(combo, 32) << "blows up to a combo of 32";
        ASSERT_EQ(blast.size(), 1u);
        EXPECT_FLOAT_EQ(blast[0].value, 200);
        EXPECT_LT(t->hp, targetHp);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_GT(f->hp, 0) << "the cost never knocks the user out";
        EXPECT_LE(f->hp, hp) << "the cost is never a gain";
        EXPECT_EQ(weapon, 2) << "the form the rush takes";
    }
}
