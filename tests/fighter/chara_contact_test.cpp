// Two fighters after both have moved: overlapping bodies pushed apart, coincident ones
// separated, guards and barriers pushing, two melee attacks clashing, and who may hit whom.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>

namespace {
struct Contact : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* a = nullptr;
    CChara* b = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        a = kit.Fighter(1, 0);
        b = kit.Fighter(2, 1);
        a->alpha = b->alpha = 1;
        a->hp = b->hp = 600;
        a->damageFactor = b->damageFactor = 1;
    }
    // A live melee attack whose sphere 3 (mask 2) sweeps from `from` to `to` this frame.
    static void Swing(CChara* f, const CkldVector3& from, const CkldVector3& to) {
        f->state = CHARA_MELEE;
        f->SetMotion(f->motionTable[51], 1, 1);
        f->motionTime = 0.2f;
        f->attackWindowStart = 0.1f;
        f->activeHitMask = 2;
        f->attackMaxHits = 1;
        f->attackDamage = 50;
        f->attackKnockback = 10;
        f->attackReaction = 4;
        f->attackHitEffect = f->attackHitSound = 0xFFFF;
        f->prevHitSphereCentres[3] = from;
        f->hitSphereCentres[3] = to;
    }
    // Every hurt sphere of f on one point.
    static void HurtSpheresAt(CChara* f, const CkldVector3& p) {
        for (uint8_t i = 0; i < f->hitSphereCount; ++i)
            if (f->hitSpheres[i].mask == 0) f->hitSphereCentres[i] = f->prevHitSphereCentres[i] = p;
    }
    // Guarding behind a barrier of that kind (a skill that holds one).
    static void Guard(CChara* f, uint8_t kind, float arc, float radius, const CkldVector3& offset) {
        f->state = CHARA_SKILL;
        f->skillKind = 2;
        f->barrierType = kind;
        f->barrierArc = arc;
        f->barrierRadius = radius;
        f->barrierOffset = offset;
    }
};
} // namespace

TEST_F(Contact, OverlappingBodiesArePushedApartByWhoCanBePushed) {
    a->radius = b->radius = 1;
    const struct {
        const char* row;
        uint8_t stateA, stateB;
        float ax, bx; // after
    } rows[] = {
        {"both pushable share the depth", CHARA_FREE, CHARA_FREE, -0.3f, 1.8f},
        {"only the first", CHARA_FREE, CHARA_SKILL, -0.6f, 1.5f},
        {"only the second", CHARA_HELD, CHARA_FREE, 0, 2.1f},
        {"neither", CHARA_MAGIC_BURST, CHARA_PROTECTED_SKILL, 0, 1.5f},
    };
    for (const auto& r : rows) {
        a->position = V(0, 0, 0);
        b->position = V(1.5f, 0, 0); // overlapping by 0.5
        a->state = r.stateA;
        b->state = r.stateB;
        a->ResolveContact(b);
        EXPECT_NEAR(a->position.x, r.ax, 1e-5f) << r.row;
        EXPECT_NEAR(b->position.x, r.bx, 1e-5f) << r.row;
    }
    // Level capsules: a body standing higher is still pushed sideways only.
    a->state = b->state = CHARA_FREE;
    a->position = V(0, 0, 0);
    b->position = V(1.5f, 2.5f, 0);
    a->ResolveContact(b);
    EXPECT_FLOAT_EQ(b->position.y, 2.5f);
    EXPECT_NEAR(b->position.x - a->position.x, 2.1f, 1e-5f);
}

TEST_F(Contact, FightersOnOneSpotSeparateAlongTheLineFromTheCentre) {
    const float s = a->radius + b->radius + 0.1f;
    a->position = b->position = V(10, 0, 0);
    a->ResolveContact(b);
    EXPECT_NEAR(a->position.x, 10 - s / 2, 1e-5f);
    EXPECT_NEAR(b->position.x, 10 + s / 2, 1e-5f);
    // A fighter in a banish move puts the other ahead of itself.
    a->position = b->position = V(0, 0, 10);
    a->state = CHARA_BANISH_MOVE;
    a->facing.y = 0;
    a->ResolveContact(b);
    ExpectNear(b->position, V(0, 0, 10 - s), 1e-5f);
    ExpectNear(a->position, V(0, 0, 10));
    // Only one pushable: it goes the whole way.
    a->state = CHARA_SKILL;
    a->position = b->position = V(0, 0, 10);
    a->ResolveContact(b);
    ExpectNear(b->position, V(0, 0, 10 - s), 1e-5f);
}

TEST_F(Contact, GuardsPushAttackersInsideTheirArc) {
    const struct {
        const char* row;
        uint8_t kind;
        float arc;
        uint32_t wall;
        CkldVector3 other; // feet of the one pushed
        uint32_t pushed;
        CkldVector3 guardAfter, otherAfter;
    } rows[] = {
        {"sphere, in front", 1, 60, 0, V(0, 0, -5), 1, V(0, 0, 0.05f), V(0, 0, -5.05f)},
        {"sphere, at the side", 1, 60, 0, V(5, 0, 0), 0, V(0, 0, 0), V(5, 0, 0)},
        {"magic wall, every side", 10, 360, 0, V(5, 0, 0), 1, V(0, 0, 0.05f), V(5, 0, -0.05f)},
        {"raised wall moves only the intruder", 10, 360, 1, V(5, 0, 0), 1, V(0, 0, 0), V(5, 0, -0.1f)},
        {"out of reach", 2, 360, 0, V(0, 0, -6), 0, V(0, 0, 0), V(0, 0, -6)},
        {"no barrier kind", 11, 360, 0, V(0, 0, -5), 0, V(0, 0, 0), V(0, 0, -5)},
    };
    for (const auto& r : rows) {
        Guard(a, r.kind, r.arc, 3, V(0, 4, 0));
        a->wallRaised = r.wall;
        a->guardPoints = 100;
        a->position = V(0, 0, 0);
        b->position = r.other;
        EXPECT_EQ(a->PushFromGuard(b), r.pushed) << r.row;
        SCOPED_TRACE(r.row);
        ExpectNear(a->position, r.guardAfter, 1e-5f);
        ExpectNear(b->position, r.otherAfter, 1e-5f);
    }
    // The guard's own holder is spared, but the guard still counts as pushing.
    Guard(a, 1, 360, 3, V(0, 4, 0));
    a->wallRaised = 0;
    a->owner = b;
    a->position = V(0, 0, 0);
    b->position = V(0, 0, -5);
    EXPECT_EQ(a->PushFromGuard(b), 1u);
    ExpectNear(b->position, V(0, 0, -5));
    a->owner = nullptr;
    // A disc held in front pushes what reaches through it.
    Guard(a, 0, 60, 3, V(0, 4, -1));
    a->position = V(0, 0, 0);
    b->position = V(0, 0, -2.5f);
    EXPECT_EQ(a->PushFromGuard(b), 1u);
    ExpectNear(a->position, V(0, 0, 0.3f), 1e-5f);
    ExpectNear(b->position, V(0, 0, -2.8f), 1e-5f);
    b->position = V(0, 0, -4);
    EXPECT_EQ(a->PushFromGuard(b), 0u);
    // Not guarding: nothing.
    a->state = CHARA_FREE;
    b->position = V(0, 0, -2.5f);
    EXPECT_EQ(a->PushFromGuard(b), 0u);
}

TEST_F(Contact, TwoMeleeAttacksThatMeetClashWithoutDamage) {
    kit.DefineEffect(313);
    a->position = V(-3, 0, 0);
    b->position = V(3, 0, 0);
    Swing(a, V(0, 4, 0), V(1, 4, 0));
    Swing(b, V(3, 4, 0), V(2, 4, 0));
    EXPECT_EQ(a->ResolveContact(b), 1u);
    for (CChara* f : {a, b}) {
        EXPECT_EQ(f->state, CHARA_HIT_STUN);
        EXPECT_EQ(f->reactionType, 7);
        EXPECT_FLOAT_EQ(f->hitStopTime, 0.05f);
        EXPECT_FLOAT_EQ(f->hp, 600);
        EXPECT_EQ(f->hitCount, 0);
    }
    EXPECT_EQ(a->hitMask, b->fighterBit);
    EXPECT_EQ(b->hitMask, a->fighterBit);
    // They recoil away from each other.
    EXPECT_LT(a->velocity.x, 0);
    EXPECT_GT(b->velocity.x, 0);
    const std::vector<SentEvent> effects = sent.Of(SENT_EFFECT);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].id, 313);
    EXPECT_EQ(effects[0].fighter, a->GetFighterIndex());
    ASSERT_EQ(sent.Count(SENT_SOUND), 1u);
    EXPECT_EQ(sent.Of(SENT_SOUND)[0].id, 22);
    // The same pair does not clash again while both have marked each other.
    Swing(a, V(0, 4, 0), V(1, 4, 0));
    Swing(b, V(3, 4, 0), V(2, 4, 0));
    a->hitMask = b->fighterBit;
    b->hitMask = a->fighterBit;
    a->ResolveContact(b);
    EXPECT_EQ(a->state, CHARA_MELEE);
    EXPECT_EQ(b->state, CHARA_MELEE);
}

TEST_F(Contact, OnlyHittableOpponentsAreHit) {
    const struct {
        const char* row;
        uint8_t teamB;
        float alphaB, invincibleB;
        bool hit;
    } rows[] = {
        {"an opponent", 1, 1, 0, true},
        {"a team-mate", 0, 1, 0, false},
        {"invisible", 1, 0.05f, 0, false},
        {"invincible", 1, 1, 0.5f, false},
    };
    for (const auto& r : rows) {
        b->team = r.teamB;
        b->alpha = r.alphaB;
        b->invincibleTime = r.invincibleB;
        b->hp = 600;
        b->state = CHARA_FREE;
        a->position = V(0, 0, 0);
        b->position = V(6, 0, 0);
        Swing(a, V(2, 4, 0), V(8, 4, 0));
        a->hitMask = 0;
        a->attackHitCounts[b->GetFighterIndex()] = 0;
        a->attackRehitTimers[b->GetFighterIndex()] = 0;
        HurtSpheresAt(b, V(6, 4, 0));
        a->ResolveContact(b);
        EXPECT_EQ(b->hp < 600, r.hit) << r.row;
    }
    // A fighter without hit spheres cannot be hit at all.
    b->team = 1;
    b->alpha = 1;
    b->invincibleTime = 0;
    b->hp = 600;
    b->hitSphereCount = 0;
    Swing(a, V(2, 4, 0), V(8, 4, 0));
    a->hitMask = 0;
    a->attackRehitTimers[b->GetFighterIndex()] = 0;
    a->ResolveContact(b);
    EXPECT_FLOAT_EQ(b->hp, 600);
}
