// Dulvey's skills in a battle on the sample data: the lunge that catches, vanishes, cuts its
// catch behind it and hits it (or ends uncounted when it catches nobody or loses its hold), the
// charged shot by its charge, the counter stance by its charge and whether it is attacked, and
// the summoning with its gate shown or gone.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_effects.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
const uint32_t kDulvey = 3;
const float kFrame = 0.017f;

using DulveySkills = CharacterSkills<kDulvey>;

float FlatDistance(const CChara* a, const CChara* b) {
    CkldVector3 d = a->position - b->position;
    d.y = 0;
    return d.Length();
}

// The angle in degrees between two directions.
float Degrees(const CkldVector3& a, const CkldVector3& b) {
    const float c = a.Dot(&b) / (a.Length() * b.Length());
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 180 / 3.14159265f;
}
} // namespace

// The lunge: nothing caught ends after 0.6 s of lunging, uncounted; a catch fades the fighter
// out, puts it behind its catch, cuts it every 0.08 s while the flurry's 0.96 s run (each cut
// one more on the combo) and ends with the heavy hit as it is shown whole again. A hold lost
// before that hit ends the skill uncounted with the fighter shown whole.
TEST_F(DulveySkills, LungeCatchesAndCuts) {
    const struct {
        const char* name;
        SkillOpponent against;
        float distance;
        bool loseHold; // the hold is broken halfway through the fade-out
        bool counted;
    } rows[] = {
        {"no target", OPPONENT_NONE, 0, false, false},
        {"target out of reach", OPPONENT_STANDING, 150, false, false},
        {"caught", OPPONENT_STANDING, 6, false, true},
        {"hold lost in the fade", OPPONENT_STANDING, 6, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, r.distance);
        const float hp = t ? t->hp : 0;
        float lunge = 0, minAlpha = 1, behind = -1;
        uint8_t deepest = 0, combo = 0;
        bool hiddenAtTheHit = false;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            minAlpha = std::min(minAlpha, f->alpha);
            combo = std::max(combo, f->hitCount);
            if (f->skillPhase == 1 && f->state == CHARA_SKILL && !f->owner) lunge += kFrame;
            if (f->skillPhase == 3 && behind < 0 && t) {
                // Behind the caught fighter: on its back side, both radii and 2 apart.
                const CkldVector3 back = TurnedByFacing(t, CkldVector3::Make(0, 0, 1));
                CkldVector3 d = f->position - t->position;
                d.y = 0;
                behind = Degrees(d, back) < 1 ? FlatDistance(f, t) : 0;
            }
            if (t && t->hp < hp && f->alpha < 1) hiddenAtTheHit = true;
            if (r.loseHold && f->skillPhase == 2 && f->alpha < 0.5f) BreakHold(f);
        };
        const SkillRun run = RunSkill(f, {0, 0, 0}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], r.counted ? 1u : 0u);
        EXPECT_FLOAT_EQ(f->alpha, 1);
        if (!r.counted && !r.loseHold) {
            EXPECT_EQ(deepest, 1);
            EXPECT_NEAR(lunge, 0.6f, kFrame + 1e-3f);
            if (t) {
                EXPECT_EQ(t->hp, hp);
            }
            continue;
        }
        EXPECT_FLOAT_EQ(minAlpha, 0) << "vanished";
        if (r.loseHold) {
            EXPECT_EQ(CountBy(t, SENT_EFFECT, 172), 0u) << "no cut without a catch";
            EXPECT_EQ(t->hp, hp);
            continue;
        }
        EXPECT_NEAR(behind, t->radius + f->radius + 2, 0.05f);
        // 0.96 s of 17 ms frames: 57 frames, a cut every fifth (shown as the caught fighter's).
        EXPECT_EQ(CountBy(t, SENT_EFFECT, 172), 11u);
        EXPECT_GE(combo, 11);
        EXPECT_LT(t->hp, hp) << "the heavy hit";
        EXPECT_FALSE(hiddenAtTheHit);
        EXPECT_EQ(f->owner.Get(), nullptr);
        EXPECT_NE(t->state, CHARA_HELD);
    }
}

// The charged shot: one shot of type 30 as strong as the charge, aimed at a target in front (or
// along the forward without one) and carrying no target; a full charge adds the flash once and a
// second full-strength shot at least 0.4 s after the first.
TEST_F(DulveySkills, ChargedShotByCharge) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        size_t shots;
    } rows[] = {
        {"tapped", 0, OPPONENT_STANDING, 1},
        {"half charged", 0.6f, OPPONENT_STANDING, 1},
        {"fully charged", 2, OPPONENT_STANDING, 2},
        {"fully charged, no target", 2, OPPONENT_NONE, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 80);
        float meter = 0, clock = 0;
        std::vector<float> times;
        std::vector<CkldVector3> centres; // the target's body centre as each shot left
        eachFrame = [&] {
            clock += kFrame;
            meter = std::max(meter, f->skillMeter);
            if (Shots(30).size() == times.size()) return;
            times.push_back(clock);
            CkldVector3 c;
            if (t) t->GetBodySphereCentre(&c);
            centres.push_back(c);
        };
        const SkillRun run = RunSkill(f, {0, 1, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = Shots(30);
        ASSERT_EQ(shots.size(), r.shots);
        ASSERT_EQ(times.size(), r.shots);
        EXPECT_EQ(CountOf(run.effects, 44), meter >= 1 ? 1u : 0u) << "the full-charge flash";
        for (size_t k = 0; k < shots.size(); ++k) {
            const SentEvent& s = shots[k];
            EXPECT_FLOAT_EQ(s.value, meter);
            EXPECT_EQ(s.target, 0xFF);
            if (t) {
                EXPECT_LT(Degrees(s.direction, centres[k] - s.position), 0.5f) << "aimed at the target";
            } else {
                EXPECT_LT(Degrees(s.direction, Forward(f)), 0.5f) << "along the forward";
            }
        }
        if (r.hold == 0) {
            EXPECT_FLOAT_EQ(meter, 0);
        }
        if (r.shots == 2) {
            EXPECT_FLOAT_EQ(meter, 1);
            EXPECT_GE(times[1] - times[0], 0.4f);
        }
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
        EXPECT_EQ(f->loopSoundId, 0xFFFF) << "the charging sound stopped";
    }
}

// The counter stance: unattacked it ends 1.0 s after the release, uncounted, with the shield in
// front (partial charge) or the sphere all round (full); a blow into it catches the attacker and
// the answer is one shot of type 31.
TEST_F(DulveySkills, CounterStanceAnswersAnAttacker) {
    const struct {
        const char* name;
        float hold;
        bool attack;
        uint8_t guard;
    } rows[] = {
        {"partial, nobody attacks", 0.5f, false, 7},
        {"full, nobody attacks", 2, false, 8},
        {"partial, a blow", 0.5f, true, 7},
        {"full, a blow", 2, true, 8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(OPPONENT_STANDING);
        PlaceAhead(f, t, 6);
        float stance = 0;
        uint8_t guard = 0;
        bool attacked = false, caught = false;
        eachFrame = [&] {
            if (f->state != CHARA_SKILL) return;
            if (f->skillPhase == 1) {
                stance += kFrame;
                guard = f->barrierType;
                if (r.attack && !attacked) attacked = t->StartMeleeAttack(0, 0) == 1;
            }
            caught = caught || f->owner;
        };
        const SkillRun run = RunSkill(f, {0, 2, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(guard, r.guard);
        if (!r.attack) {
            EXPECT_NEAR(stance, 1, kFrame + 1e-3f);
            EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], 0u);
            EXPECT_TRUE(Shots(31).empty());
            continue;
        }
        ASSERT_TRUE(attacked);
        EXPECT_TRUE(caught);
        ASSERT_EQ(Shots(31).size(), 1u);
        EXPECT_EQ(Shots(31)[0].value, r.hold >= 1 ? 1.0f : f->skillMeter);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], 1u);
        EXPECT_EQ(f->owner.Get(), nullptr);
        EXPECT_GT(run.darkness, 0);
    }
}

// The summoning: its two staged effects in slots 5 and 6 and one shot of type 32 from before
// the fighter at the motion's end, 2.0 s before the end; a gate gone from slot 6 (as when its
// effect cannot be shown) does not hold the skill up.
TEST_F(DulveySkills, SummoningLaunchesOneShot) {
    const struct {
        const char* name;
        SkillOpponent against;
        bool gateGone;
    } rows[] = {
        {"target", OPPONENT_STANDING, false},
        {"no target", OPPONENT_NONE, false},
        {"the gate gone", OPPONENT_STANDING, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 80);
        float afterShot = 0;
        eachFrame = [&] {
            if (r.gateGone && f->skillPhase == 1) f->ReleaseEffectSlot(6);
            if (f->skillPhase == 3 && f->state == CHARA_SKILL) afterShot += kFrame;
        };
        const SkillRun run = RunSkill(f, {1, 0, 0}, 12);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = Shots(32);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].target, 0xFF);
        EXPECT_LT((shots[0].position - Ahead(f, 0, 5, -7)).Length(), 0.01f) << "before the fighter";
        EXPECT_NEAR(afterShot, 2, 2 * kFrame);
        for (uint16_t e : {180, 182, 183})
            EXPECT_EQ(CountOf(run.effects, e), 1u) << "effect " << e;
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
        EXPECT_TRUE(run.camera);
    }
}

// The final skill: the partner is made on the first frame and fires the catching shot a second
// later; a catch raises the wall, the circle follows, both run to their goals 100 units either
// side of the catch, the beam fires within 70 units of the fighter and the answer's touch deals
// the heavy hit; the partner is removed and the skill counted. A miss, a lost hold or an answer
// gone without touching ends it uncounted, the partner removed too.
TEST_F(DulveySkills, FinalSkillWithThePartner) {
    const struct {
        const char* name;
        SkillOpponent against;
        bool loseHold;   // the hold is broken once the pull begins
        bool answerGone; // the answering shot is destroyed as it flies
        bool bitsInRing; // the partner's bits have reached the ring when the beam fires
        bool counted;
        uint8_t deepest;
    } rows[] = {
        {"caught", OPPONENT_STANDING, false, false, false, true, 7},
        {"caught, the bits in the ring", OPPONENT_STANDING, false, false, true, true, 7},
        {"no target", OPPONENT_NONE, false, false, false, false, 1},
        {"hold lost in the pull", OPPONENT_STANDING, true, false, false, false, 4},
        {"answer gone", OPPONENT_STANDING, false, true, false, false, 7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 40);
        const float hp = t ? t->hp : 0;
        uint8_t deepest = 0, lastPhase = 0;
        int frame = 0;
        bool partnerOnFirstFrame = false, protectedSeen = false, wall = false;
        float goalGap = -1, partnerGap = -1, beamDistance = -1;
        int beamsLeft = 0; // shots still held once the answer has begun
        size_t partnerBits = 0;
        eachFrame = [&] {
            ++frame;
            if (frame == 1) partnerOnFirstFrame = f->children[0] != nullptr;
            deepest = std::max(deepest, f->skillPhase);
            protectedSeen = protectedSeen || f->state == CHARA_PROTECTED_SKILL;
            wall = wall || f->wallRaised;
            if (f->skillPhase == 4 && lastPhase == 3 && t && f->children[0]) {
                goalGap = (f->position - (t->position - CkldVector3::Make(100, 0, 0))).Length();
                partnerGap =
                    (f->children[0]->position - (t->position + CkldVector3::Make(100, 0, 0))).Length();
            }
            if (f->skillPhase == 5 && lastPhase == 4) beamDistance = (f->position - t->position).Length();
            CChara* c = f->children[0];
            if (c) partnerBits = c->GetBitCount();
            if (r.bitsInRing && f->skillPhase == 4 && c)
                for (uint8_t i = 0; i < c->GetBitCount(); ++i)
                    if (c->bits[i].type != 8) {
                        const CkldVector3 at = c->position + CkldVector3::Make(0, 10, 0);
                        c->SetBitState(&at, nullptr, nullptr, 8, i, 0);
                    }
            if (f->skillPhase == 6 && f->skillCounter == 1) {
                for (uint8_t k = 0; k <= 12; ++k)
                    beamsLeft += f->shots[k] ? 1 : 0;
            }
            if (r.loseHold && f->skillPhase == 4) BreakHold(f);
            if (r.answerGone && f->skillPhase == 7 && f->shots[0]) {
                CShot* s = f->shots[0];
                f->shots[0] = nullptr;
                s->Destroy();
            }
            lastPhase = f->skillPhase;
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 40);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_TRUE(partnerOnFirstFrame) << "the partner appears at once";
        EXPECT_EQ(f->children[0], nullptr) << "the partner removed";
        EXPECT_EQ(deepest, r.deepest);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], r.counted ? 1u : 0u);
        ASSERT_EQ(Shots(45).size(), 1u) << "the catching shot";
        EXPECT_EQ(Shots(45)[0].target, t ? t->GetFighterIndex() : 0xFF);
        if (!t) {
            EXPECT_FALSE(run.camera) << "no hand camera without a target";
            continue;
        }
        EXPECT_TRUE(wall);
        EXPECT_TRUE(protectedSeen);
        EXPECT_NE(t->state, CHARA_HELD);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_LT(goalGap, kFrame * 200) << "the fighter at its goal";
        EXPECT_LT(partnerGap, 0.01f) << "the partner at its goal";
        if (r.loseHold) {
            EXPECT_EQ(t->hp, hp);
            continue;
        }
        EXPECT_LE(beamDistance, 70.1f) << "the beam fires within 70 units";
        EXPECT_EQ(Shots(34).size(), 1u) << "the beam";
        if (r.bitsInRing) {
            EXPECT_GT(partnerBits, 0u);
        }
        EXPECT_EQ(Shots(35).size(), r.bitsInRing ? partnerBits : 0u) << "a beam from each bit in the ring";
        EXPECT_EQ(beamsLeft, 0) << "the beams end as the answer begins";
        EXPECT_EQ(Shots(36).size(), 1u) << "the answer";
        EXPECT_GT(run.quake, 0);
        if (r.counted) {
            EXPECT_LT(t->hp, hp) << "the heavy hit";
        }
    }
}
