// Melee attacks: combos chained hit by hit to the finisher hold, the starts of the combo and the
// special slots with their costs and refusals, the approach and the lunge, the swing shown by the
// first hit only, the recovery, the fixed melee attack with its vanish, and the guard counter.
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
struct Melee : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        CCharaRecord* r = kit.record;
        r->comboLength = 3;
        r->comboLengthBurst = 4;
        for (int m = 0; m < CHARA_MELEE_SLOTS; ++m) {
            r->meleeDamage[m] = int16_t(10 + m);
            r->meleeKnockback[m] = 20;
            r->meleeWindowStart[m] = 0.1f;
            r->meleeRecovery[m] = 0.2f;
            r->meleeMpCost[m] = 5;
            r->meleeHitMask[m] = 2; // the kit's attack sphere 3
            r->meleeMaxHits[m] = 1;
            r->meleeRehitTime[m] = 0.3f;
            r->meleeAttackKind[m] = uint8_t(m);
            r->meleeWeapon[m] = 255;
            r->meleeHitSound[m] = 21;
            r->meleeHitEffect[m] = 7;
            r->meleeSwingEffect[m] = 0xFFFF;
            r->meleeSwingSound[m] = 0xFFFF;
            r->meleeTrail[m] = 1;
        }
        f = kit.Fighter(1);
        t = kit.Fighter(2, 1);
    }
    // The target `distance` ahead of f (f faces -z), turned by yaw.
    void PlaceTarget(float distance, float yaw = 0) {
        f->target = t;
        t->position.Set(0, 0, -distance);
        t->facing.y = yaw;
    }
    // One frame of the attack without the gauges, so MP changes only by what the attack pays.
    static void Frame(CChara* g) {
        g->displacement = CkldVector3();
        g->RunState(nullptr, nullptr, 0);
        g->UpdateAnimRate();
    }
    uint8_t LastVoice() const {
        const std::vector<SentEvent> v = sent.Of(SENT_VOICE);
        return v.empty() ? 0xFF : uint8_t(v.back().id);
    }
};
} // namespace

// Requests kept waiting chain the combo hit by hit; after the last one a finisher request
// takes the hold.
TEST_F(Melee, ComboChainsToItsLengthThenTheFinisherHold) {
    for (uint8_t burst : {0, 1}) {
        SCOPED_TRACE(burst ? "in the burst" : "without the burst");
        f->burst = burst;
        f->mp = 100;
        PlaceTarget(10);
        ASSERT_EQ(f->StartMeleeAttack(0, 0), 1u);
        EXPECT_EQ(f->state, CHARA_MELEE);
        EXPECT_EQ(f->motion, f->motionTable[MOTION_WALK_FRONT]); // the approach
        const uint8_t length = burst ? 4 : 3;
        std::vector<uint8_t> slots;
        std::vector<float> mpBefore;
        uint8_t reactionOfLast = 0;
        float knockbackOfLast = 0;
        for (int frame = 0; frame < 1000 && f->state == CHARA_MELEE; ++frame) {
            const uint8_t before = f->comboIndex;
            const float mp = f->mp;
            f->request = f->comboIndex < length ? REQUEST_MELEE : REQUEST_FINISHER_62;
            Frame(f);
            if (f->state == CHARA_MELEE && f->comboIndex != before && before > 0) {
                slots.push_back(f->meleeSlot);
                mpBefore.push_back(mp);
                EXPECT_FLOAT_EQ(f->mp, mp - 5) << "hit " << int(f->comboIndex);
                EXPECT_EQ(f->motion, f->motionTable[51 + f->meleeSlot]);
                if (f->comboIndex < length) {
                    EXPECT_EQ(f->attackReaction, 4);
                }
                reactionOfLast = f->attackReaction;
                knockbackOfLast = f->attackKnockback;
            }
        }
        ASSERT_EQ(slots.size(), size_t(length - 1)) << "hits chained after the first";
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(slots[i], i + 1);
        EXPECT_EQ(reactionOfLast, 5);
        EXPECT_FLOAT_EQ(knockbackOfLast, 20 * 2.5f);
        EXPECT_EQ(f->attackHitEffect, 8);
        EXPECT_EQ(f->attackHitSound, 22);
        EXPECT_EQ(f->state, CHARA_FINISHER_HOLD);
        EXPECT_EQ(f->motion, f->motionTable[MOTION_FINISHER_62]);
        EXPECT_FLOAT_EQ(f->finisherHoldTime, 0.4f);
        f->state = CHARA_FREE;
        f->SetMotion(f->motionTable[MOTION_NEUTRAL], 1, 1);
    }
}

// A hit that ends with no request waiting frees the fighter after its recovery, which runs 1.8
// times as fast in the burst.
TEST_F(Melee, RecoveryAfterTheMotionEndsTheHit) {
    for (uint8_t burst : {0, 1}) {
        f->burst = burst;
        ASSERT_EQ(f->StartMeleeAttack(0, 0), 1u); // no target: the first hit at once
        f->motionTime = f->GetMotionLength();
        int frames = 0;
        while (f->state == CHARA_MELEE && frames < 100) {
            Frame(f);
            ++frames;
        }
        // 0.2 s of recovery in frames of 17 ms (12), or of 17 x 1.8 ms (7).
        EXPECT_EQ(frames, burst ? 7 : 12) << int(burst);
        EXPECT_EQ(f->state, CHARA_FREE);
    }
}

TEST_F(Melee, StartsRefusedByMpLocksAndTypeChangeNothing) {
    const struct {
        const char* row;
        uint8_t slot;
        float mp;
        uint32_t locks;
        uint8_t type;
        uint32_t result;
        uint8_t reaction;
        uint8_t voice; // 0xFF none
    } rows[] = {
        {"combo", 0, 100, 0, 1, 1, 4, 17},
        {"combo at its cost", 0, 5, 0, 1, 1, 4, 17},
        {"combo below its cost", 0, 4.9f, 0, 1, 0, 0, 0xFF},
        {"combo locked", 0, 100, LOCK_COMBO_MELEE, 1, 0, 0, 0xFF},
        {"combo under the special lock", 0, 100, LOCK_SPECIAL_MELEE, 1, 1, 4, 17},
        {"no combo for type 5", 0, 100, 0, 5, 0, 0, 0xFF},
        {"first finisher", 10, 100, 0, 1, 1, 8, 20},
        {"second finisher", 11, 100, 0, 1, 1, 8, 18},
        {"third finisher", 12, 100, 0, 1, 1, 8, 19},
        {"dash attack", 13, 100, 0, 1, 1, 5, 21},
        {"finisher locked", 11, 100, LOCK_SPECIAL_MELEE, 1, 0, 0, 0xFF},
        {"finisher under the combo lock", 11, 100, LOCK_COMBO_MELEE, 1, 1, 8, 18},
        {"no finisher for type 4", 10, 100, 0, 4, 0, 0, 0xFF},
        {"type 4 combos", 0, 100, 0, 4, 1, 4, 17},
        {"no such slot", 14, 100, 0, 1, 0, 0, 0xFF},
    };
    for (const auto& r : rows) {
        SysSrand(1); // the first draw (41 of 100) brings the combo's call
        sent.Clear();
        f->state = CHARA_FREE;
        f->SetMotion(f->motionTable[MOTION_NEUTRAL], 1, 1);
        f->mp = r.mp;
        f->actionLocks = r.locks;
        f->charaType = r.type;
        f->velocity.Set(5, 0, 0);
        f->attackReaction = 0;
        EXPECT_EQ(f->StartMeleeAttack(r.slot, 0), r.result) << r.row;
        EXPECT_EQ(LastVoice(), r.voice) << r.row;
        if (!r.result) {
            EXPECT_EQ(f->state, CHARA_FREE) << r.row;
            EXPECT_FLOAT_EQ(f->mp, r.mp) << r.row;
            EXPECT_FLOAT_EQ(f->velocity.x, 5) << r.row;
            continue;
        }
        EXPECT_EQ(f->state, CHARA_MELEE) << r.row;
        EXPECT_EQ(f->attackReaction, r.reaction) << r.row;
        EXPECT_FLOAT_EQ(f->mp, r.mp - 5) << r.row;
        EXPECT_FLOAT_EQ(f->velocity.x, 0) << r.row;
        EXPECT_EQ(f->meleeSlot, r.slot < 10 ? 0 : r.slot) << r.row;
        EXPECT_EQ(f->attackKind, r.slot < 10 ? 0 : r.slot) << r.row;
        EXPECT_EQ(f->comboIndex, r.slot == 13 || r.slot == 0 ? 1 : 0) << r.row; // no target: swings at once
    }
}

// A negative cost is a gain, scaled by the battle's MP rule and kept within the gauge.
TEST_F(Melee, NegativeCostGainsMpByTheMpRule) {
    const struct {
        float factor, mp, after;
    } rows[] = {{1, 60, 70}, {0.5f, 60, 65}, {0, 60, 60}, {1, 95, 100}};
    for (const auto& r : rows) {
        f->meleeMpCost[0] = -10;
        f->mpRegenFactor = r.factor;
        f->mp = r.mp;
        ASSERT_EQ(f->StartMeleeAttack(0, 0), 1u);
        EXPECT_FLOAT_EQ(f->mp, r.after) << r.factor << " from " << r.mp;
    }
}

TEST_F(Melee, WithoutATargetTheHitLungesUntilItsWindow) {
    ASSERT_EQ(f->StartMeleeAttack(0, 1), 1u);
    EXPECT_EQ(f->motion, f->motionTable[51]);
    Frame(f);
    EXPECT_NEAR(f->displacement.z, -30 * 0.017f, 1e-5); // forward at the walking speed
    EXPECT_NEAR(f->displacement.x, 0, 1e-5);
    for (int i = 0; i < 100 && f->motionTime <= f->attackWindowStart; ++i)
        Frame(f);
    Frame(f);
    EXPECT_FLOAT_EQ(f->displacement.z, 0);
}

// With a target the fighter turns toward it first and the first hit starts once it faces it;
// up to its window the hit tracks the target at half the running speed.
TEST_F(Melee, WithATargetTheApproachTurnsThenTheHitTracks) {
    PlaceTarget(10);
    t->position.Set(-10, 0, 0); // to the left
    f->motionTable[51] = 5;     // a first hit apart from the approach
    ASSERT_EQ(f->StartMeleeAttack(0, 0), 1u);
    int frames = 0;
    while (f->comboIndex == 0 && frames < 100) {
        Frame(f);
        ++frames;
    }
    // 90 degrees at 500 per second in frames of 17 ms, and the frame that finds it facing.
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(f->motion, 5);
    Frame(f);
    EXPECT_NEAR(f->displacement.x, -60 * 0.5f * 0.017f, 1e-3); // toward the target
}

// Only the first hit of a combo shows its swing; the later hits load theirs and show nothing.
TEST_F(Melee, OnlyTheFirstHitShowsItsSwing) {
    kit.DefineEffect(50);
    for (int m = 0; m < 10; ++m) {
        f->meleeSwingEffect[m] = 50;
        f->meleeSwingSound[m] = 30;
    }
    PlaceTarget(10);
    ASSERT_EQ(f->StartMeleeAttack(0, 0), 1u);
    for (int frame = 0; frame < 400 && f->state == CHARA_MELEE; ++frame) {
        f->request = REQUEST_MELEE;
        Frame(f);
    }
    EXPECT_EQ(sent.Count(SENT_EFFECT, 50), 1u);
    EXPECT_EQ(sent.Count(SENT_SOUND, 30), 1u);
}

TEST_F(Melee, TheLastHitTurnsSmallHitsLarge) {
    const struct {
        uint16_t effect, sound, effectAfter, soundAfter;
    } rows[] = {{7, 21, 8, 22}, {9, 23, 9, 23}, {7, 23, 8, 23}, {0xFFFF, 21, 0xFFFF, 22}};
    for (const auto& r : rows) {
        f->meleeHitEffect[2] = r.effect;
        f->meleeHitSound[2] = r.sound;
        f->comboIndex = 2;
        f->ChainComboHit();
        EXPECT_EQ(f->attackHitEffect, r.effectAfter) << r.effect;
        EXPECT_EQ(f->attackHitSound, r.soundAfter) << r.sound;
        EXPECT_EQ(f->attackReaction, 5);
        EXPECT_FLOAT_EQ(f->attackKnockback, 50);
    }
    // A combo longer than the table's ten hits ends instead of reading past it.
    f->comboLength = 40;
    f->comboIndex = 10;
    f->state = CHARA_MELEE;
    f->ChainComboHit();
    EXPECT_EQ(f->state, CHARA_FREE);
}

TEST_F(Melee, FixedMeleeAttackCostsAndRefusals) {
    const struct {
        uint8_t type;
        float mp;
        uint32_t locks;
        uint32_t result;
    } rows[] = {{0, 100, 0, 1},
                {1, 10, 0, 1},
                {5, 100, 0, 1},
                {2, 100, 0, 0},
                {3, 100, 0, 0},
                {4, 100, 0, 0},
                {1, 9.9f, 0, 0},
                {1, 100, LOCK_SPECIAL_MELEE, 0},
                {1, 100, LOCK_COMBO_MELEE, 1}};
    for (const auto& r : rows) {
        f->state = CHARA_FREE;
        f->charaType = r.type;
        f->mp = r.mp;
        f->actionLocks = r.locks;
        EXPECT_EQ(f->StartFixedMeleeAttack(0), r.result) << int(r.type) << " " << r.mp << " " << r.locks;
        if (!r.result) {
            EXPECT_EQ(f->state, CHARA_FREE);
            continue;
        }
        EXPECT_FLOAT_EQ(f->mp, r.mp - 10); // not the slot's cost
        EXPECT_EQ(f->meleeSlot, 15);
        EXPECT_FLOAT_EQ(f->attackKnockback, 30);
        EXPECT_EQ(f->attackKind, 4);
        EXPECT_EQ(f->attackReaction, 5);
        EXPECT_EQ(f->motion, f->motionTable[61]);
        EXPECT_EQ(LastVoice(), 20);
    }
}

// Once the player control sets an angle during the fixed melee attack, the fighter fades out in
// 1/8 s, reappears beside the target at that angle from the target's facing for another 10 MP,
// and fades back in.
TEST_F(Melee, FixedMeleeVanishesBesideTheTarget) {
    kit.DefineEffect(312);
    f->motionTable[61] = 5; // 3 s
    f->meleeWindowStart[10] = 0.6f;
    PlaceTarget(20, 30);
    ASSERT_EQ(f->StartFixedMeleeAttack(0), 1u);
    EXPECT_FLOAT_EQ(f->mp, 90);
    f->dashAngle = 90;
    int frames = 0;
    while (f->dashAngle >= 0 && frames < 100) {
        Frame(f);
        ++frames;
    }
    EXPECT_EQ(frames, 8); // 8 per second: 1/8 s in 17 ms frames
    EXPECT_FLOAT_EQ(f->mp, 80);
    CkldMatrix turn;
    turn.SetRotationY(120);
    const CkldVector3 expected = t->position + CkldVector3::Make(0, 0, 2 + 2 + 2).Transformed(turn);
    EXPECT_NEAR(f->position.x, expected.x, 1e-4);
    EXPECT_NEAR(f->position.z, expected.z, 1e-4);
    while (f->alpha < 1 && frames < 200) {
        Frame(f);
        ++frames;
    }
    EXPECT_EQ(frames, 8 + 5); // 10 per second back in, from the frame of the vanish
    while (f->motionTime <= f->attackWindowStart && frames < 200) {
        Frame(f);
        ++frames;
    }
    // Sparks every 0.24 s of the motion before the window.
    size_t sparks = 0;
    for (const SentEvent& e : sent.Of(SENT_EFFECT))
        if (e.id == 312) {
            ++sparks;
            EXPECT_EQ(e.codes[0], 22); // following the body sphere
        }
    EXPECT_EQ(sparks, 2u);
}

TEST_F(Melee, GuardCounterCostsByTypeAndFailsSilently) {
    const struct {
        uint8_t type;
        float mp;
        uint32_t locks;
        uint32_t result;
        float mpAfter;
    } rows[] = {{0, 20, 0, 1, 0},
                {1, 19.9f, 0, 0, 19.9f},
                {2, 15, 0, 1, 0},
                {5, 14.9f, 0, 0, 14.9f},
                {1, 100, LOCK_SPECIAL_MELEE, 0, 100},
                {1, 100, LOCK_SHOT, 0, 100},
                {1, 100, LOCK_COMBO_MELEE, 1, 80}};
    f->meleeWeapon[10] = 1;
    for (const auto& r : rows) {
        f->state = CHARA_FREE;
        f->charaType = r.type;
        f->mp = r.mp;
        f->actionLocks = r.locks;
        f->weapon = 0;
        f->target = nullptr;
        f->shotCount = 3;
        f->stats.counters[STAT_REFLECTIONS] = 4;
        EXPECT_EQ(f->StartGuardCounter(t), r.result) << int(r.type) << " " << r.mp;
        EXPECT_FLOAT_EQ(f->mp, r.mpAfter) << int(r.type) << " " << r.mp;
        if (!r.result) {
            EXPECT_EQ(f->state, CHARA_FREE);
            EXPECT_EQ(f->target.Get(), nullptr);
            continue;
        }
        EXPECT_EQ(f->state, CHARA_GUARD_COUNTER);
        EXPECT_EQ(f->target.Get(), t);
        EXPECT_EQ(f->meleeSlot, 10);
        EXPECT_EQ(f->attackReaction, 8);
        EXPECT_FLOAT_EQ(f->attackKnockback, 20); // the slot's own
        EXPECT_EQ(f->shotCount, 0);
        EXPECT_EQ(f->stats.counters[STAT_REFLECTIONS], 0u);
        EXPECT_EQ(f->weapon, r.type <= 1 ? 1 : 0) << "types 0 and 1 take the slot's weapon";
    }
}
