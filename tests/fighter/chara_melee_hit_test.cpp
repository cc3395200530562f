// A melee attack's live spheres against another fighter: swept between frames, at most so
// many hits spaced by the rehit time, the full reaction only with the last hit, the push by
// the attack's slot, and the magic wall worn down from behind.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
struct MeleeHit : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* a = nullptr; // the attacker
    CChara* b = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        a = kit.Fighter(1, 0);
        b = kit.Fighter(2, 1);
        a->alpha = b->alpha = 1;
        b->hp = 600;
        b->damageFactor = 1;
        a->position = V(0, 0, 0); // facing -z
        b->position = V(0, 0, -5);
        a->state = CHARA_MELEE;
        a->SetMotion(a->motionTable[51], 1, 1);
        a->motionTime = 0.2f;
        a->attackWindowStart = 0.1f;
        a->activeHitMask = 2; // sphere 3
        a->attackDamage = 30;
        a->attackKnockback = 10;
        a->attackReaction = 4;
        a->attackMaxHits = 1;
        a->attackRehitTime = 0.2f;
        a->attackHitEffect = 0xFFFF;
        a->attackHitSound = 21;
        for (uint8_t i = 0; i < b->hitSphereCount; ++i)
            if (b->hitSpheres[i].mask == 0) b->hitSphereCentres[i] = b->prevHitSphereCentres[i] = V(0, 4, -5);
        SwingThrough();
    }
    // Sphere 3 of the attacker from the attacker into the defender's body this frame.
    void SwingThrough() {
        a->prevHitSphereCentres[3] = V(0, 4, -1);
        a->hitSphereCentres[3] = V(0, 4, -4);
    }
    void Reset() {
        a->hitMask = 0;
        for (uint8_t n = 0; n < 32; ++n) {
            a->attackHitCounts[n] = 0;
            a->attackRehitTimers[n] = 0;
        }
        b->state = CHARA_FREE;
        b->hp = 600;
        b->heavyReactionCount = 0;
    }
};
} // namespace

TEST_F(MeleeHit, AttackHitsAtMostItsCountSpacedByTheRehitTime) {
    a->attackMaxHits = 3;
    const uint32_t frameMs = 17;
    SetFrameTime(frameMs);
    std::vector<uint32_t> hitAt;
    const uint8_t n = b->GetFighterIndex();
    for (uint32_t frame = 0; frame < 120; ++frame) {
        // The rehit timers run down as the gauges step counts them.
        if (a->attackRehitTimers[n] > 0) a->attackRehitTimers[n] -= 0.017f;
        b->state = CHARA_FREE;
        if (a->MeleeHitTest(b)) hitAt.push_back(frame * frameMs);
    }
    ASSERT_EQ(hitAt.size(), 3u);
    for (size_t k = 1; k < hitAt.size(); ++k)
        EXPECT_GE(hitAt[k] - hitAt[k - 1], 200u);
    EXPECT_EQ(a->hitMask, b->fighterBit);
    EXPECT_FLOAT_EQ(b->hp, 600 - 3 * 30);
    // The hit's sound was played at the contact.
    EXPECT_EQ(sent.Count(SENT_SOUND), 3u);
}

TEST_F(MeleeHit, AFullReactionComesOnlyWithTheLastHit) {
    a->attackMaxHits = 3;
    a->attackReaction = 10;
    a->attackKnockback = 40;
    a->attackRehitTime = 0;
    std::vector<uint8_t> types;
    std::vector<float> speeds;
    for (int k = 0; k < 3; ++k) {
        b->state = CHARA_FREE;
        a->hitCount = 0;
        ASSERT_EQ(a->MeleeHitTest(b), 1u);
        types.push_back(b->reactionType);
        speeds.push_back(b->blowSpeed);
    }
    EXPECT_LE(types[0], 4);
    EXPECT_LE(types[1], 4);
    EXPECT_FLOAT_EQ(speeds[0], 0);
    EXPECT_FLOAT_EQ(speeds[1], 0);
    EXPECT_TRUE(types[2] == 10 || types[2] == 11);
    EXPECT_FLOAT_EQ(speeds[2], 40);
    EXPECT_EQ(a->MeleeHitTest(b), 0u); // all hits landed
}

TEST_F(MeleeHit, AFastBlowPassingThroughAThinTargetStillHits) {
    b->radius = 0.5f;
    for (uint8_t i = 0; i < b->hitSphereCount; ++i)
        b->hitSpheres[i].radius = 0.3f;
    // Last frame in front of it, this frame behind it: neither end touches.
    a->prevHitSphereCentres[3] = V(-5, 4, -5);
    a->hitSphereCentres[3] = V(5, 4, -5);
    a->hitSpheres[3].radius = 0.3f;
    EXPECT_EQ(a->MeleeHitTest(b), 1u);
    EXPECT_LT(b->hp, 600);
    // A blow that stays short of it misses.
    Reset();
    a->prevHitSphereCentres[3] = V(-5, 4, -5);
    a->hitSphereCentres[3] = V(-1.5f, 4, -5);
    EXPECT_EQ(a->MeleeHitTest(b), 0u);
    EXPECT_FLOAT_EQ(b->hp, 600);
}

TEST_F(MeleeHit, TheAttacksSlotDecidesThePush) {
    const float s = 0.70710678f;
    const struct {
        uint8_t slot, reaction;
        CkldVector3 push;
    } rows[] = {
        {0, 4, V(0, 0, -1)},
        {10, 4, V(0, 0, -1)},
        {13, 5, V(0, 0, -1)},
        {15, 5, V(0, 0, -1)},
        {11, 8, V(0, s, -s)},
        {12, 8, V(0, -s, -s)},
        // Slot 14 keeps the direction of the blow: from the attacker's body for 8 and 9.
        {14, 8, V(0, 0, -1)},
    };
    a->facing.y = 0;
    for (const auto& r : rows) {
        Reset();
        a->meleeSlot = r.slot;
        a->attackReaction = r.reaction;
        b->position = V(0, 0, -5);
        ASSERT_EQ(a->MeleeHitTest(b), 1u) << int(r.slot);
        SCOPED_TRACE(int(r.slot));
        ExpectNear(b->velocity, r.push, 1e-5f);
    }
    // The same slot turned with the attacker's facing.
    Reset();
    a->facing.y = 90;
    a->meleeSlot = 0;
    a->MeleeHitTest(b);
    EXPECT_NEAR(b->velocity.z, 0, 1e-5f);
    EXPECT_NEAR(std::fabs(b->velocity.x), 1, 1e-5f);
}

TEST_F(MeleeHit, NoHitOutsideTheAttack) {
    const struct {
        const char* row;
        void (*set)(CChara* a, CChara* b);
    } rows[] = {
        {"before the window", [](CChara* x, CChara*) { x->motionTime = 0.05f; }},
        {"not in a melee state", [](CChara* x, CChara*) { x->state = CHARA_FREE; }},
        {"no live sphere", [](CChara* x, CChara*) { x->activeHitMask = 0x40; }},
        {"already hit", [](CChara* x, CChara* y) { x->hitMask = y->fighterBit; }},
        {"waiting to hit again",
         [](CChara* x, CChara* y) { x->attackRehitTimers[y->GetFighterIndex()] = 0.1f; }},
        {"no centres", [](CChara*, CChara* y) { y->prevHitSphereCentres = nullptr; }},
    };
    for (const auto& r : rows) {
        Reset();
        a->state = CHARA_MELEE;
        a->motionTime = 0.2f;
        a->activeHitMask = 2;
        CkldVector3* kept = b->prevHitSphereCentres;
        r.set(a, b);
        EXPECT_EQ(a->MeleeHitTest(b), 0u) << r.row;
        EXPECT_FLOAT_EQ(b->hp, 600) << r.row;
        b->prevHitSphereCentres = kept;
    }
    EXPECT_EQ(a->MeleeHitTest(nullptr), 0u);
}

TEST_F(MeleeHit, AMagicWallStruckFromBehindWearsDown) {
    kit.DefineEffect(17);
    // The wall covers only the front; the blow comes from behind it.
    b->state = CHARA_SKILL;
    b->wallRaised = 1;
    b->barrierType = 10;
    b->barrierArc = 60;
    b->barrierRadius = 10;
    b->barrierOffset = V(0, 4, 0);
    b->guardPoints = 100;
    b->facing.y = 0; // its back to the attacker
    b->SpawnEffect(&b->position, nullptr, 0, 17, 1, 0, 0, 0, 0, 0);
    a->attackDamage = 40;
    a->attackRehitTime = 0;
    a->attackMaxHits = 5;
    const int16_t left[] = {60, 20};
    for (int16_t points : left) {
        ASSERT_EQ(a->MeleeHitTest(b), 1u);
        EXPECT_EQ(b->guardPoints, points);
        EXPECT_EQ(b->state, CHARA_SKILL);
        EXPECT_FLOAT_EQ(b->hp, 600);
    }
    sent.Clear();
    ASSERT_EQ(a->MeleeHitTest(b), 1u);
    EXPECT_LE(b->guardPoints, 0);
    EXPECT_FLOAT_EQ(b->hp, 600); // the third hit is still stopped
    EXPECT_EQ(b->GetEffectSlot(0), nullptr);
    const std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].id, 17);
}
