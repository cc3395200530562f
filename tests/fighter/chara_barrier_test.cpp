// A guarding fighter's barrier meeting a blow or a shot, by barrier kind and attack kind: held
// (with its sound and spark), broken, catching, holding, healing, countering, worn down, or
// let through; and the finisher turned by a guard held at its height.
#include "battle/shot_effects.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>
#include <string>

namespace {
const uint8_t kMelee = 255;
const uint16_t kSpark = 14;

struct Barrier : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* t = nullptr; // the guard
    CChara* a = nullptr; // the attacker, in front of it
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        for (uint16_t e : {10, 14, 16, 17})
            kit.DefineEffect(e);
        t = kit.Fighter(1, 0);
        a = kit.Fighter(2, 1);
    }
    // t faces -z at the origin behind a barrier of that kind; a stands 6 in front.
    void Raise(uint8_t kind) {
        for (CChara* f : {t, a}) {
            f->hp = f->shownHp = 500;
            f->damageFactor = 1;
            f->burstGainFactor = 1;
            f->burstGauge = 0;
            f->state = CHARA_FREE;
            f->owner = nullptr;
            f->target = nullptr;
            f->hitMask = 0;
            f->reactionType = 0;
            f->heavyReactionCount = f->lightReactionCount = 0;
        }
        t->position = V(0, 0, 0);
        a->position = V(0, 0, -6);
        t->state = CHARA_SKILL;
        t->skillKind = 2; // a skill that holds up a barrier
        t->barrierType = kind;
        t->barrierArc = 360;
        t->stateTimer = 5; // long after the guard went up
        t->guardRepelTime = 0.2f;
        t->swingValue = 0;
        t->guardPoints = 100;
        t->inputFlag = 0;
        const bool disc = kind == 0 || (kind >= 5 && kind <= 7);
        t->barrierRadius = disc ? 4 : 5;
        t->barrierOffset = disc ? V(0, 4, -4) : V(0, 4, 0);
        sent.Clear();
    }
    // The blow's sphere: from 6.5 in front, moving 1.5 toward the guard.
    uint32_t Strike(uint8_t kind, uint8_t source, uint16_t damage, CkldVector3* contact = nullptr) {
        const CkldVector3 c = V(0, 4, -6.5f), step = V(0, 0, 1.5f);
        return t->ResolveAttack(&c, &step, 1, kind, kSpark, a, source, damage, contact);
    }
    std::string Effects() const {
        std::string out;
        for (const SentEvent& e : sent.Of(SENT_EFFECT))
            out += std::to_string(e.id) + " ";
        return out;
    }
    std::string Sounds() const {
        std::string out;
        for (const SentEvent& e : sent.Of(SENT_SOUND))
            out += std::to_string(e.id) + " ";
        return out;
    }
};
} // namespace

TEST_F(Barrier, MeleeBlowsByBarrierKindAndAttackKind) {
    const struct {
        const char* row;
        uint8_t kind, attack;
        uint32_t result;
        const char* effects;
        const char* sounds;
        uint8_t guardState, attackerState; // after
        bool marked;                       // the attacker may not hit the guard again
    } rows[] = {
        {"sphere holds", 1, 1, 1, "14 ", "19 ", CHARA_SKILL, CHARA_FREE, false},
        {"sphere breaks", 1, 2, 1, "16 ", "", CHARA_HIT_STUN, CHARA_FREE, true},
        {"boost guard breaks with its own splinter", 3, 4, 1, "17 ", "", CHARA_HIT_STUN, CHARA_FREE, true},
        {"counter barrier steps back", 4, 4, 1, "10 ", "18 ", CHARA_STEP, CHARA_HIT_STUN, false},
        {"catching barrier knocks back", 8, 2, 1, "", "", CHARA_SKILL, CHARA_HIT_STUN, false},
        {"catching barrier", 9, 2, 1, "", "", CHARA_SKILL, CHARA_FREE, false},
        {"no barrier kind", 11, 0, 0, "", "", CHARA_SKILL, CHARA_FREE, false},
        {"disc holds", 0, 0, 1, "14 ", "19 ", CHARA_SKILL, CHARA_FREE, false},
        {"disc breaks", 0, 1, 1, "16 ", "", CHARA_HIT_STUN, CHARA_FREE, false},
        {"holding disc", 6, 6, 1, "", "", CHARA_SKILL, CHARA_HELD, false},
        {"catching disc", 7, 7, 1, "", "", CHARA_SKILL, CHARA_HIT_STUN, false},
    };
    for (const auto& r : rows) {
        Raise(r.kind);
        EXPECT_EQ(Strike(r.attack, kMelee, 30), r.result) << r.row;
        EXPECT_EQ(Effects(), r.effects) << r.row;
        EXPECT_EQ(Sounds(), r.sounds) << r.row;
        EXPECT_EQ(t->state, r.guardState) << r.row;
        EXPECT_EQ(a->state, r.attackerState) << r.row;
        EXPECT_EQ((a->hitMask & t->fighterBit) != 0, r.marked) << r.row;
    }
}

TEST_F(Barrier, WhatAHoldingBarrierDoesToItsAttacker) {
    // The counter: the guard steps back and the attacker takes 60.
    Raise(4);
    Strike(4, kMelee, 30);
    EXPECT_FLOAT_EQ(a->hp, 440);
    EXPECT_EQ(a->reactionType, 7);
    EXPECT_EQ(t->reactionType, 6);
    EXPECT_FLOAT_EQ(t->hp, 500);
    // Catches link the guard to the attacker.
    for (uint8_t kind : {8, 9}) {
        Raise(kind);
        Strike(2, kMelee, 30);
        EXPECT_EQ(t->owner.Get(), a) << int(kind);
        EXPECT_EQ(t->target.Get(), a) << int(kind);
        // One already linked is not caught again.
        a->state = CHARA_FREE;
        sent.Clear();
        Strike(2, kMelee, 30);
        EXPECT_EQ(Sounds(), "19 ") << int(kind);
    }
    // The holding disc holds both.
    Raise(6);
    CkldVector3 contact = V(7, 7, 7);
    Strike(6, kMelee, 30, &contact);
    EXPECT_EQ(a->owner.Get(), t);
    EXPECT_EQ(t->owner.Get(), a);
    EXPECT_EQ(a->target.Get(), t);
    ExpectNear(contact, V(7, 7, 7)); // left unwritten
    // The healing disc gives back 0.6 of the blow, up to the maximum.
    Raise(5);
    t->hp = t->shownHp = 500;
    Strike(5, kMelee, 50);
    EXPECT_FLOAT_EQ(t->hp, 530);
    EXPECT_FLOAT_EQ(t->shownHp, 530);
    t->hp = float(t->maxHp) - 5;
    Strike(5, kMelee, 50);
    EXPECT_FLOAT_EQ(t->hp, float(t->maxHp));
    // A disc that holds fills the guard's burst gauge.
    Raise(0);
    t->damageFactor = 2;
    Strike(0, kMelee, 30);
    EXPECT_FLOAT_EQ(t->burstGauge, 2 * 30 * 0.1f);
}

TEST_F(Barrier, ABlowRightAfterTheGuardWentUpIsKnockedBack) {
    for (uint8_t kind : {1, 0}) {
        Raise(kind);
        t->stateTimer = 0.1f;
        EXPECT_EQ(Strike(kind, kMelee, 30), 1u);
        EXPECT_EQ(a->state, CHARA_HIT_STUN) << int(kind);
        EXPECT_EQ(a->reactionType, 7) << int(kind);
        EXPECT_FLOAT_EQ(a->hp, 500) << int(kind);
    }
    // The magic wall never knocks back.
    Raise(10);
    t->stateTimer = 0.1f;
    Strike(10, kMelee, 30);
    EXPECT_EQ(a->state, CHARA_FREE);
}

TEST_F(Barrier, AMagicWallHoldsWhileItsPointsLast) {
    Raise(10);
    t->SpawnEffect(&t->position, nullptr, 0, 17, 1, 0, 0, 0, 0, 0);
    a->attackDamage = 40;
    for (int16_t left : {60, 20}) {
        EXPECT_EQ(Strike(10, kMelee, 40), 1u);
        EXPECT_EQ(t->guardPoints, left);
        EXPECT_EQ(Effects().find("17"), std::string::npos);
    }
    sent.Clear();
    EXPECT_EQ(Strike(10, kMelee, 40), 1u); // the third hit is still stopped
    EXPECT_EQ(Effects(), "17 ");
    EXPECT_EQ(t->GetEffectSlot(0), nullptr);
    EXPECT_EQ(t->state, CHARA_SKILL); // the guard takes no reaction
    EXPECT_TRUE(a->hitMask & t->fighterBit);
}

TEST_F(Barrier, AFinisherMeetsAGuardHeldAtItsHeight) {
    const struct {
        const char* row;
        uint8_t slot;
        float swing;
        bool turned;
    } rows[] = {
        {"second finisher against a raised guard", 11, 25, true},
        {"second finisher against a level guard", 11, 0, false},
        {"first finisher against a level guard", 10, 0, true},
        {"third finisher against a lowered guard", 12, -20, true},
        {"third finisher against a level guard", 12, 0, false},
    };
    for (const auto& r : rows) {
        Raise(0);
        t->swingValue = r.swing;
        a->meleeSlot = r.slot;
        EXPECT_EQ(Strike(3, kMelee, 30), 1u) << r.row;
        if (r.turned) {
            EXPECT_EQ(a->reactionType, 7) << r.row;
            EXPECT_EQ(t->state, CHARA_SKILL) << r.row;
            EXPECT_EQ(Effects(), "14 ") << r.row;
        } else {
            EXPECT_EQ(a->state, CHARA_FREE) << r.row;
            EXPECT_EQ(t->state, CHARA_HIT_STUN) << r.row;
            EXPECT_EQ(Effects(), "16 ") << r.row;
        }
    }
    // A skill breaks through the weaker disc onto the hurt spheres.
    Raise(0);
    a->state = CHARA_SKILL;
    a->meleeSlot = 0;
    EXPECT_EQ(Strike(3, kMelee, 30), 0u);
    EXPECT_EQ(Effects(), "16 ");
}

TEST_F(Barrier, ShotsByBarrierKind) {
    const uint8_t shot = 5;
    const struct {
        const char* row;
        uint8_t kind, attack;
        uint32_t result;
        const char* effects;
    } rows[] = {
        {"sphere stops it", 2, 1, 1, "14 "},
        {"sphere breaks and stops it", 1, 2, 1, "16 "},
        {"a strong shot breaks the sphere and flies on", 1, 3, 0, "16 "},
        {"disc stops it", 0, 0, 1, "14 "},
        {"a strong shot breaks the disc and flies on", 0, 3, IsShotReflectable(shot), "16 "},
        {"the holding disc never stops shots", 6, 0, 0, ""},
        {"the catching disc never stops shots", 7, 0, 0, ""},
    };
    for (const auto& r : rows) {
        Raise(r.kind);
        CkldVector3 contact = V(99, 99, 99);
        EXPECT_EQ(Strike(r.attack, shot, 30, &contact), r.result) << r.row;
        EXPECT_EQ(Effects(), r.effects) << r.row;
        if (std::string(r.effects) == "14 ") {
            EXPECT_EQ(Sounds(), "20 ") << r.row;
            EXPECT_LT(contact.Length(), 10) << r.row;
        }
    }
    // Catching barriers take the shot's owner.
    Raise(9);
    Strike(9, shot, 30);
    EXPECT_EQ(t->owner.Get(), a);
    // A shot that may not hit the guard again shows nothing.
    Raise(2);
    const CkldVector3 c = V(0, 4, -6.5f), step = V(0, 0, 1.5f);
    EXPECT_EQ(t->ResolveAttack(&c, &step, 1, 1, 0xFFFF, a, shot, 0, nullptr), 1u);
    EXPECT_EQ(Effects(), "");
    EXPECT_EQ(Sounds(), "");
}

TEST_F(Barrier, AReflectingBarrierSendsTheShotBack) {
    uint8_t reflectable = 0;
    while (reflectable < 149 && !IsShotReflectable(reflectable))
        ++reflectable;
    if (reflectable == 149) GTEST_SKIP() << "no shot type reflects yet";
    ASSERT_EQ(InitShots(), 1);
    for (uint8_t kind : {2, 4}) {
        Raise(kind);
        a->hitSphereCentres[1] = V(0, 4, -6); // the attacker's body sphere
        t->stats.counters[STAT_REFLECTIONS] = 2;
        t->stats.counters[STAT_BEST_REFLECTIONS] = 2;
        EXPECT_EQ(Strike(1, reflectable, 30), 1u);
        EXPECT_EQ(t->stats.counters[STAT_REFLECTIONS], 3u);
        EXPECT_EQ(t->stats.counters[STAT_BEST_REFLECTIONS], 3u);
        // The new shot is the guard's, of the same type, flying back toward the attacker.
        CShot* back = GetShotListTail()->prev;
        ASSERT_NE(back, GetShotListHead()) << int(kind);
        EXPECT_EQ(back->GetType(), reflectable);
        EXPECT_EQ(back->owner.Get(), t);
        EXPECT_EQ(back->target.Get(), a);
        EXPECT_LT(back->direction.z, 0);
        ClearShots();
    }
    // An unreflectable shot is only stopped.
    uint8_t plain = 0;
    while (IsShotReflectable(plain))
        ++plain;
    Raise(2);
    t->stats.counters[STAT_REFLECTIONS] = 0;
    Strike(1, plain, 30);
    EXPECT_EQ(GetShotListTail()->prev, GetShotListHead());
    EXPECT_EQ(t->stats.counters[STAT_REFLECTIONS], 0u);
    ReleaseShots();
}

TEST_F(Barrier, OnlyAnAttackInsideTheArcIsTaken) {
    Raise(1);
    t->barrierArc = 60;
    EXPECT_EQ(Strike(1, kMelee, 30), 1u);
    // The same blow from behind.
    Raise(1);
    t->barrierArc = 60;
    t->facing.y = 180;
    EXPECT_EQ(Strike(1, kMelee, 30), 0u);
    EXPECT_EQ(Effects(), "");
    t->facing.y = 0;
    // Not guarding, or no blow: nothing.
    Raise(1);
    t->state = CHARA_FREE;
    EXPECT_EQ(Strike(1, kMelee, 30), 0u);
    Raise(1);
    EXPECT_EQ(t->ResolveAttack(nullptr, nullptr, 1, 1, kSpark, a, kMelee, 30, nullptr), 0u);
}
