// Orvela's skills as a player sees them in a battle on the sample data: what each one fires,
// for how long, how the charge changes it, where it aims with and without a target, and that
// it counts its end.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const uint32_t kOrvela = 0;

struct OrvelaSkills : SkillBattle {
    CPlayerChara* f = nullptr;
    CChara* t = nullptr;
    void Begin(SkillOpponent against) {
        BeginBattle(kOrvela, against);
        f = user;
        t = opponent;
    }
    std::vector<SentEvent> Shots() const { return ShotsBy(f); }
};

float Angle(const CkldVector3& a, const CkldVector3& b) {
    return a.AngleTo(&b);
}
} // namespace

// The ring: 6 shots below a full charge, 12 at exactly full; with a target the ring stands
// across the facing and its last shot points up, without one it leans forward.
TEST_F(OrvelaSkills, RingByChargeAndTarget) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        size_t shots;
        float seconds; // the motion (1.2 s) or the hold and the 0.6 s aim, then 0.3 s
    } rows[] = {
        {"tapped", 0, OPPONENT_STANDING, 6, 1.5f},
        {"half charged", 0.6f, OPPONENT_STANDING, 6, 1.5f},
        {"fully charged", 1.5f, OPPONENT_STANDING, 12, 2.4f},
        {"no target", 0, OPPONENT_NONE, 6, 1.5f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        bool armouredAfterRing = false;
        eachFrame = [&] { armouredAfterRing = armouredAfterRing || (f->skillPhase == 2 && f->skillArmour); };
        const SkillRun run = RunSkill(f, {0, 0, r.hold}, 8);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, r.seconds, 0.06f);
        const std::vector<SentEvent> shots = Shots();
        ASSERT_EQ(shots.size(), r.shots);
        const CkldVector3 flat = FlatForward(f);
        for (const SentEvent& s : shots) {
            EXPECT_EQ(s.codes[0], 3);
            EXPECT_NEAR(s.direction.Length(), 1, 1e-4);
            EXPECT_NEAR(s.direction.Dot(&flat), t ? 0.0f : 0.7071f, 2e-3) << "lean";
            EXPECT_EQ(s.target, t ? t->GetFighterIndex() : 0xFF);
        }
        if (t) {
            EXPECT_NEAR(shots.back().direction.y, 1, 1e-4);
        }
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
        EXPECT_FALSE(armouredAfterRing) << "weak hits interrupt once the ring has left";
        EXPECT_EQ(CountOf(run.effects, 49), 1u) << "the circle appears once";
        EXPECT_EQ(CountOf(run.effects, 51), 1u) << "and vanishes once";
    }
}

// The beam: strength and length from the charge (1 + 2 x charge seconds), aimed at a target
// it has turned to, forward without one; the full charge adds its glow and a longer aim.
TEST_F(OrvelaSkills, BeamByCharge) {
    const struct {
        const char* name;
        float hold;
        SkillOpponent against;
        float strength;
        float seconds; // hold or draw, aim, beam, 0.6 s closing
    } rows[] = {
        {"tapped", 0, OPPONENT_STANDING, 0, 0.03f + 0.45f + 1 + 0.6f},
        {"half charged", 0.6f, OPPONENT_GUARDING, 0.49f, 0.63f + 0.45f + 1.98f + 0.6f},
        {"fully charged", 2.0f, OPPONENT_STANDING, 1, 2.02f + 0.8f + 3 + 0.6f},
        {"no target", 0, OPPONENT_NONE, 0, 0.03f + 0.45f + 1 + 0.6f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        CkldVector3 aimedAt; // the target's body sphere when the beam left
        bool fired = false;
        eachFrame = [&] {
            if (fired || !f->shots[0]) return;
            fired = true;
            if (t) t->GetBodySphereCentre(&aimedAt);
        };
        const SkillRun run = RunSkill(f, {0, 1, r.hold}, 10);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, r.seconds, 0.08f);
        const std::vector<SentEvent> shots = Shots();
        ASSERT_GE(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 4);
        EXPECT_NEAR(shots[0].value, r.strength, 0.02f);
        EXPECT_EQ(shots[0].target, 0xFF) << "a beam has no target";
        if (t) {
            EXPECT_LT(Angle(shots[0].direction, aimedAt - shots[0].position), 2);
        } else {
            EXPECT_LT(Angle(shots[0].direction, Forward(f)), 0.01f);
        }
        EXPECT_FLOAT_EQ(run.quake, 0.08f);
        EXPECT_EQ(run.darkness, 192);
        EXPECT_EQ(CountOf(run.effects, 316), r.strength >= 1 ? 1u : 0u) << "the full glow";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 1u);
        EXPECT_EQ(f->shots[0], nullptr);
    }
}

// The barrier: kind 2 of radius 4.5 below a full charge, kind 4 of radius 6 at full, held 2 s,
// and gone with the skill.
TEST_F(OrvelaSkills, BarrierByCharge) {
    const struct {
        float hold;
        uint8_t kind;
        float radius;
        uint16_t appear;
        float seconds;
    } rows[] = {{0, 2, 4.5f, 57, 2.04f}, {0.5f, 2, 4.5f, 57, 2.55f}, {1.4f, 4, 6, 60, 3.45f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hold);
        Begin(OPPONENT_STANDING);
        uint8_t kind = 0;
        float radius = 0;
        bool guarding = false;
        eachFrame = [&] {
            if (f->state != CHARA_SKILL) return;
            kind = std::max(kind, f->barrierType);
            radius = std::max(radius, f->barrierRadius);
            guarding = guarding || f->IsGuarding();
        };
        const SkillRun run = RunSkill(f, {0, 2, r.hold}, 6);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, r.seconds, 0.06f);
        EXPECT_EQ(kind, r.kind);
        EXPECT_FLOAT_EQ(radius, r.radius);
        EXPECT_TRUE(guarding) << "a guard skill";
        EXPECT_FALSE(f->IsGuarding());
        EXPECT_EQ(CountOf(run.effects, r.appear), 1u);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_THIRD], 1u);
    }
}

// The big beam: up to six cartridges while it charges, then one beam of type 5 for 2.2 s with
// the stage quaking, the closing, and its count.
TEST_F(OrvelaSkills, BigBeam) {
    for (SkillOpponent against : {OPPONENT_STANDING, OPPONENT_NONE}) {
        SCOPED_TRACE(int(against));
        Begin(against);
        const SkillRun run = RunSkill(f, {1, 0, 0}, 14);
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, 1.2f + 2.2f + 1.0f, 0.12f);
        const std::vector<SentEvent> shots = Shots();
        ASSERT_GE(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 5);
        if (!t) {
            EXPECT_LT(Angle(shots[0].direction, Forward(f)), 0.01f);
        }
        const size_t cartridges = CountOf(run.effects, 52);
        EXPECT_GE(cartridges, 1u);
        EXPECT_LE(cartridges, 6u);
        EXPECT_GE(run.quake, 0.1f);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FOURTH], 1u);
    }
}

// Offline (not hosting) the skill plays the same and tells nobody.
TEST_F(OrvelaSkills, OfflineRunsTheSameAndSendsNothing) {
    Begin(OPPONENT_STANDING);
    SetNetSenderHooks(nullptr);
    uint32_t liveShots = 0;
    eachFrame = [&] { liveShots = std::max(liveShots, CountLiveShots()); };
    const SkillRun run = RunSkill(f, {0, 0, 0}, 8);
    eachFrame = nullptr;
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(liveShots, 6u);
    EXPECT_TRUE(sent.Events().empty());
    EXPECT_EQ(f->stats.counters[SKILL_DONE_FIRST], 1u);
}

// A strong hit while the beam fires ends the skill: the beam ends with it, nothing is left
// behind and nothing is counted.
TEST_F(OrvelaSkills, HitDuringTheBeamEndsIt) {
    Begin(OPPONENT_STANDING);
    bool hit = false;
    CShot* beam = nullptr;
    eachFrame = [&] {
        if (hit || f->skillPhase != 3) return;
        beam = f->shots[0];
        const CkldVector3 d = CkldVector3::Make(0, 0, 1);
        f->ApplyHitReaction(50, 30, &d, 10, t, 0, 1);
        hit = true;
    };
    const SkillRun run = RunSkill(f, {0, 1, 0}, 6);
    eachFrame = nullptr;
    ASSERT_TRUE(hit);
    EXPECT_TRUE(run.ended);
    EXPECT_LT(run.seconds, 1.6f);
    EXPECT_NE(beam, nullptr);
    EXPECT_EQ(f->shots[0], nullptr);
    EXPECT_EQ(CleanEnd(f), "");
    EXPECT_EQ(f->stats.counters[SKILL_DONE_SECOND], 0u);
}

// The final skill: the catching shot flies at the target (straight ahead without one); a miss
// waits out the shot's 3 s with the diffusion at the weapon and the circle vanishing, uncounted;
// a catch runs through the charge, the dash into the guard and the strikes to the final hit,
// whose recoil on the fighter is one less than its whole HP and never more than 25; a hold lost
// during the strikes ends the skill uncounted.
TEST_F(OrvelaSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        float hp;      // the fighter's own at the final hit
        bool loseHold; // the held fighter let go in the second strike
        bool caught;
        float recoil; // damage the held fighter deals it
    } rows[] = {
        {"no target", OPPONENT_NONE, 1000, false, false, 0},
        {"caught", OPPONENT_STANDING, 1000, false, true, 25},
        {"caught with little HP", OPPONENT_STANDING, 10.7f, false, true, 9},
        {"caught on the last HP", OPPONENT_STANDING, 1, false, true, 0},
        {"hold lost in the strikes", OPPONENT_STANDING, 1000, true, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Begin(r.against);
        if (t) PlaceAhead(f, t, 40);
        const float targetHp = t ? t->hp : 0;
        uint8_t deepest = 0, cartridges = 0;
        eachFrame = [&] {
            deepest = std::max(deepest, f->skillPhase);
            // The fighter's HP when the final hit lands (training fills it again every frame).
            if (f->skillPhase == 9 && f->state == CHARA_PROTECTED_SKILL) f->hp = r.hp;
            if (f->skillPhase == 6) cartridges = std::max(cartridges, f->skillCounter);
            if (r.loseHold && f->skillPhase == 6 && t->owner) EndSkill(t);
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 40);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = Shots();
        ASSERT_GE(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 6) << "the catching shot";
        EXPECT_EQ(CountOf(run.effects, 49), 1u);
        if (!r.caught) {
            EXPECT_EQ(deepest, 1);
            // The shot ends on the stage, or the wait runs out.
            EXPECT_LE(run.seconds, 1.2f - 0.4f + 3.0f + 0.06f);
            EXPECT_LT(Angle(shots[0].direction, FlatForward(f)), 0.01f);
            EXPECT_GE(CountOf(run.effects, 25), size_t((run.seconds - 0.85f) / 0.17f))
                << "the diffusion every 0.15 s";
            EXPECT_EQ(CountOf(run.effects, 51), 1u) << "the circle vanishes";
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 0u);
            continue;
        }
        EXPECT_EQ(shots[0].target, t->GetFighterIndex());
        if (r.loseHold) {
            EXPECT_EQ(deepest, 6);
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 0u);
            continue;
        }
        EXPECT_EQ(deepest, 9);
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 1u);
        // After the shield broke, up to four cartridges as the weapon comes back to rest.
        EXPECT_GE(cartridges, 2);
        EXPECT_LE(cartridges, 5);
        EXPECT_EQ(CountOf(run.effects, 52), cartridges - 1u);
        size_t explosions = 0;
        for (const SentEvent& s : shots)
            explosions += s.codes[0] == 131 ? 1 : 0;
        EXPECT_EQ(explosions, 2u) << "after the last strike and at the final hit";
        EXPECT_EQ(t->stats.counters[STAT_DAMAGE_DEALT], uint32_t(r.recoil)) << "the recoil";
        EXPECT_LT(t->hp, targetHp);
        EXPECT_EQ(t->owner.Get(), nullptr);
        EXPECT_EQ(t->state, CHARA_BLOWN_AWAY);
    }
}
