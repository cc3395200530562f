// One shot against one fighter: which contacts count (team rule, inert shots, the owner, the
// ring, type 73's wait), the bookkeeping of a counted hit and what follows it by type, the
// drains, the markers that push fighters out and wear down, and the plain touch test.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/shot_kit.h"

#include <gtest/gtest.h>

namespace {
struct ShotOnFighter : ShotTest {
    CChara* shooter = nullptr;
    CChara* mate = nullptr;
    CChara* foe = nullptr; // fighter 2 at the origin, its body sphere 8 across at y = 4
    void SetUp() override {
        ShotTest::SetUp();
        shooter = FighterAt(0, 0, -200, 0, 0);
        mate = FighterAt(200, 0, 0, 1, 0);
        foe = FighterAt(0, 0, 0, 2, 1);
        kit.DefineEffect(9); // the hit effects of the shots below
        kit.DefineEffect(10);
    }
    // A shot coming at the foe's chest along +z, 25 units this frame.
    CShot* Incoming(uint8_t type, CChara* owner) {
        CShot* s = Make(type, V(0, 4, -20), V(0, 0, 1), 0, owner);
        s->step = V(0, 0, 25);
        return s;
    }
    size_t EffectsSentFor(uint8_t fighter, uint16_t effect) const {
        size_t n = 0;
        for (const SentEvent& e : sent.Of(SENT_EFFECT))
            n += e.fighter == fighter && e.id == effect;
        return n;
    }
};
} // namespace

TEST_F(ShotOnFighter, WhichContactsCount) {
    struct Row {
        const char* name;
        uint8_t type;
        int owner; // 0 shooter, 1 team-mate of the foe... see below
        uint8_t teamRule;
        CkldVector3 from, step;
        float lifetime; // < 0: the row's own
        uint32_t counts;
    } rows[] = {
        {"a shot at the chest", 0, 0, 0, V(0, 4, -20), V(0, 0, 25), -1, 1},
        {"passes beside", 0, 0, 0, V(12, 4, -20), V(0, 0, 25), -1, 0},
        {"falls short", 0, 0, 0, V(0, 4, -40), V(0, 0, 25), -1, 0},
        {"an inert twin", 2, 0, 0, V(0, 4, -20), V(0, 0, 25), -1, 0},
        {"the foe's own shot", 0, 2, 0, V(0, 4, -20), V(0, 0, 25), -1, 0},
        {"a team-mate's shot", 0, 3, 0, V(0, 4, -20), V(0, 0, 25), -1, 0},
        {"a team-mate's shot, team hits on", 0, 3, 1, V(0, 4, -20), V(0, 0, 25), -1, 1},
        {"an ownerless shot", 0, -1, 0, V(0, 4, -20), V(0, 0, 25), -1, 1},
        {"a shot that never hits", 77, 0, 0, V(0, 4, -20), V(0, 0, 25), -1, 0},
        {"type 73 at 2 s", 73, 0, 0, V(0, 1.5f, -20), V(0, 0, 25), 2.0f, 0},
        {"type 73 below 2 s, raised by its radius", 73, 0, 0, V(0, 1.5f, -3), V(0, 0, 3), 1.9f, 1},
        {"a ring met edge on", 32, 0, 0, V(0, 4, -20), V(0, 0, 25), -1, 0},
    };
    CChara* other = FighterAt(-300, 0, 0, 3, 1); // the foe's team-mate
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CChara* by = r.owner == 0 ? shooter : r.owner == 2 ? foe : r.owner == 3 ? other : nullptr;
        if (by) by->ruleBytes[0] = r.teamRule;
        CShot* s = Make(r.type, r.from, V(0, 0, 1), 0, by);
        s->step = r.step;
        if (r.type == 32) {
            s->direction.Set(1, 0, 0); // the fighter would pass along the ring's plane
            s->param.radius = 5;
        }
        if (r.lifetime >= 0) s->param.lifetime = r.lifetime;
        const uint32_t k = 2;
        s->HitChara(foe);
        // A counted hit of a vanishing shot ends it; the others keep their count.
        const bool gone = LiveShots().empty();
        EXPECT_EQ(gone ? 1u : uint32_t(s->hitCounts[k]), r.counts);
        if (!gone) s->Destroy();
        ClearShots();
    }
}

// A counted hit: the count and the re-hit timer, the hit effect at the contact, the shot stopped
// at the fighter or ended, and nothing more for that fighter until the timer has run out or
// once its hits are all landed.
TEST_F(ShotOnFighter, CountedHitsAndTheirRehitTimers) {
    CShot* beam = Incoming(4, shooter); // six hits 0.2 s apart, a beam: never cut short by a hit
    ASSERT_EQ(beam->HitChara(foe), 1u);
    EXPECT_EQ(beam->hitCounts[2], 1);
    EXPECT_FLOAT_EQ(beam->hitTimers[2], 0.2f);
    EXPECT_EQ(EffectsSentFor(2, 10), 1u);
    EXPECT_EQ(beam->step.z, 25.0f);
    EXPECT_EQ(beam->HitChara(foe), 0u);
    beam->hitTimers[2] = 0;
    beam->hitCounts[2] = 6;
    EXPECT_EQ(beam->HitChara(foe), 0u);

    // A shot that does not vanish stops at the fighter this frame.
    CShot* net = Incoming(92, shooter);
    ASSERT_EQ(net->HitChara(foe), 1u);
    EXPECT_NEAR(net->position.z + net->step.z, -1.25f, 0.5f);
    EXPECT_EQ(net->GetRadius(), 0.0f); // its follow-up stops it there

    CShot* ball = Incoming(0, shooter);
    ASSERT_EQ(ball->HitChara(foe), 1u);
    EXPECT_TRUE(LiveShotsOfType(0).empty());
    EXPECT_EQ(EffectsSentFor(2, 9), 1u);
}

// What follows a hit by type: the blinding shot's white-out, the sway shot taking its victim,
// the heavy beam pinning it, the drains at their interval.
TEST_F(ShotOnFighter, WhatFollowsAHitByType) {
    foe->target = shooter;
    CShot* blind = Incoming(100, shooter);
    blind->param.radius = 3;
    ASSERT_EQ(blind->HitChara(foe), 1u);
    EXPECT_EQ(foe->displayTime, 5.0f);
    EXPECT_EQ(foe->GetTarget(), nullptr);

    foe->displacement.Set(1, 0, 0);
    CShot* sway = Incoming(124, shooter);
    ASSERT_EQ(sway->HitChara(foe), 1u);
    EXPECT_EQ(sway->param.speed, 0.0f);
    EXPECT_EQ(sway->param.turnRate, 0.0f);
    EXPECT_EQ(sway->GetTarget(), foe);
    EXPECT_EQ(foe->displacement.x, 0.0f);
    EXPECT_EQ(sway->step.z, 25.0f); // stopped, it is not cut back

    foe->displacement.Set(1, 0, 0);
    foe->velocity.Set(2, 0, 0);
    CShot* heavy = Incoming(126, shooter);
    ASSERT_EQ(heavy->HitChara(foe), 1u);
    EXPECT_EQ(foe->displacement.x, 0.0f);
    EXPECT_EQ(foe->velocity.x, 0.0f);

    foe->mp = 50;
    foe->displacement = CkldVector3();
    CShot* drain = Make(84, V(0, 4, -300), V(0, 0, 1), 0, shooter);
    ASSERT_EQ(drain->HitChara(foe), 1u);
    EXPECT_FLOAT_EQ(drain->hitTimers[2], 0.04f);
    EXPECT_LT(foe->mp, 50.0f);
    const float mp = foe->mp;
    EXPECT_EQ(drain->HitChara(foe), 1u); // still in contact, but no drain until the timer runs out
    EXPECT_EQ(foe->mp, mp);
}

// A fighter touching a marker is pushed out of it; a live melee attack wears the marker down
// once per its interval and a spent marker breaks and is counted.
TEST_F(ShotOnFighter, MarkersPushOutAndWearDown) {
    CShot* marker = Make(146, V(0, 4, -30), V(0, 0, 1)); // radius 50, power 20
    ASSERT_EQ(marker->HitChara(foe), 1u);
    CkldVector3 body;
    PoseFighter(foe);
    foe->GetBodySphereCentre(&body);
    EXPECT_NEAR((body - marker->position).Length(), 2.0f + 50.0f + 0.1f, 1e-3f);
    EXPECT_EQ(marker->param.power, 20);

    foe->state = CHARA_MELEE;
    foe->motionTime = 0.1f;
    foe->attackWindowStart = 0;
    foe->attackDamage = 12;
    ASSERT_TRUE(foe->IsAttackActive());
    foe->position.Set(0, 0, -30);
    PoseFighter(foe);
    ASSERT_EQ(marker->HitChara(foe), 1u);
    EXPECT_EQ(marker->param.power, 8);
    foe->position.Set(0, 0, -30);
    PoseFighter(foe);
    marker->HitChara(foe);
    EXPECT_EQ(marker->param.power, 8); // its re-hit timer runs
    marker->hitTimers[2] = 0;
    foe->position.Set(0, 0, -30);
    PoseFighter(foe);
    marker->HitChara(foe);
    EXPECT_TRUE(LiveShotsOfType(146).empty());
    EXPECT_EQ(foe->stats.counters[2], 1u);
    // Spent, it leaves its burst behind with no owner.
    ASSERT_EQ(LiveShotsOfType(129).size(), 1u);
    EXPECT_EQ(LiveShotsOfType(129)[0]->owner.Get(), nullptr);
}

// The touch test changes no count and deals nothing: the hit effect, the cut and the shot's own end.
TEST_F(ShotOnFighter, TouchTestOnlyTouches) {
    CShot* beam = Incoming(94, shooter);
    ASSERT_EQ(beam->HitTestChara(foe, 0), 1u);
    EXPECT_EQ(beam->step.z, 25.0f);
    ASSERT_EQ(beam->HitTestChara(foe, 1), 1u);
    EXPECT_NEAR(beam->position.z + beam->step.z, -1.25f, 0.6f);
    EXPECT_EQ(beam->hitCounts[2], 0);
    CShot* sway = Incoming(124, shooter);
    ASSERT_EQ(sway->HitTestChara(foe, 0), 1u);
    EXPECT_EQ(sway->GetTarget(), foe);
    EXPECT_EQ(sway->param.speed, 0.0f);
    CShot* wide = Make(94, V(30, 4, -20), V(0, 0, 1), 0, shooter);
    wide->step = V(0, 0, 25);
    EXPECT_EQ(wide->HitTestChara(foe, 1), 0u);
    CShot* ball = Incoming(0, shooter);
    EXPECT_EQ(ball->HitTestChara(foe, 0), 1u);
    EXPECT_TRUE(LiveShotsOfType(0).empty());
}

// A guard or barrier that takes the shot: the follow-up of a guarded hit, the re-hit timer
// started but no hit counted and no damage, the reflection of the reflectable types only, and
// the barrier that catches its holder's shot.
TEST_F(ShotOnFighter, GuardsTakeShotsFirst) {
    foe->ApplyBattleRules(0, 5, 1, 1, 0, 0, 0, 0);
    const auto guard = [this](uint8_t barrier) {
        foe->state = CHARA_SKILL;
        foe->skillKind = 2; // a guarding skill
        foe->barrierType = barrier;
        foe->barrierRadius = 10;
        foe->barrierArc = 180;
    };
    const float hp = foe->hp;
    struct Row {
        uint8_t type;
        bool reflected;
    } rows[] = {{0, true},   {11, true}, {19, true},  {102, true},
                {12, false}, {22, true}, {42, false}, {20, false}};
    // A broken guard still took the shot, and so does the fighter's knock-back: no damage.
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        guard(4); // reflects the shots of attack levels up to 4; a stronger one breaks it
        CShot* s = Incoming(r.type, shooter);
        s->param.vanishOnHit = 0;
        ASSERT_EQ(s->HitChara(foe), 1u);
        EXPECT_EQ(s->hitCounts[2], 0);
        EXPECT_EQ(s->hitTimers[2], s->param.hitInterval);
        std::vector<CShot*> back;
        for (CShot* x : LiveShotsOfType(r.type))
            if (x->owner.Get() == foe) back.push_back(x);
        ASSERT_EQ(back.size(), r.reflected ? 1u : 0u);
        if (r.reflected) {
            EXPECT_EQ(back[0]->GetTarget(), shooter);
        }
        if (r.type == 19) {
            // Its blast spares the fighter that guarded.
            ASSERT_EQ(LiveShotsOfType(131).size(), 1u);
            EXPECT_EQ(LiveShotsOfType(131)[0]->GetTarget(), foe);
        }
        ClearShots();
    }
    EXPECT_EQ(foe->hp, hp);

    // A catching barrier holding the shot's owner keeps the shot.
    guard(8);
    foe->owner = nullptr;
    shooter->owner = nullptr;
    CShot* net = Incoming(92, shooter);
    ASSERT_EQ(net->HitChara(foe), 1u);
    EXPECT_EQ(foe->owner.Get(), shooter);
    EXPECT_EQ(foe->shots[0], net);
    EXPECT_EQ(net->GetTarget(), foe);
    // The slot is cleared at the shot's end even when the shot has turned to another target.
    net->target = mate;
    net->Destroy();
    EXPECT_EQ(foe->shots[0], nullptr);
}

// A hit that no guard takes deals its damage through the fighter's reaction.
TEST_F(ShotOnFighter, HitsDealDamage) {
    foe->ApplyBattleRules(0, 5, 1, 1, 0, 0, 0, 0);
    const float hp = foe->hp;
    CShot* s = Incoming(4, shooter);
    ASSERT_EQ(s->HitChara(foe), 1u);
    EXPECT_LT(foe->hp, hp);
    EXPECT_GT(foe->hp, hp - 30.0f);
}
