// The per-frame status update and the lighter gauge update: MP, skill, escape and burst gauges
// at their rates, what the down state and the hit stop hold back, the battle rules, the power
// level, the HP shown, the guard's clean-up, the weapon held, timed forms, the pitch and the
// looped sounds.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
struct Status : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter();
        f->mp = 50;
    }
    // Seconds of status updates in frames of ms milliseconds.
    void Run(float seconds, uint32_t ms = 17, bool gaugesOnly = false, uint32_t regenerate = 1) {
        SetFrameTime(ms);
        for (float t = 0; t < seconds - 1e-4f; t += ms * 0.001f)
            gaugesOnly ? f->UpdateGauges(regenerate) : f->UpdateStatus();
        SetFrameTime(17);
    }
};
} // namespace

TEST_F(Status, MpRegeneratesFasterWhenLowAndWithPower) {
    const struct {
        const char* row;
        float mp;
        uint8_t level;
        float factor;
        bool gaugesOnly;
        float perSecond;
    } rows[] = {
        {"at 30", 30, 0, 1, false, 4},
        {"above 30", 30.5f, 0, 1, false, 1},
        {"power level 1", 50, 1, 1, false, 1.5f},
        {"power level 2, low", 20, 2, 1, false, 8},
        {"half rate rule", 20, 0, 0.5f, false, 2},
        {"gauge update, power level 3", 50, 3, 1, true, 1 + 0.33f * 3},
    };
    for (const auto& r : rows) {
        f->mp = r.mp;
        f->powerLevel = r.level;
        f->powerTime = 100;
        f->mpRegenFactor = r.factor;
        Run(0.1f, 100, r.gaugesOnly);
        EXPECT_NEAR(f->mp, r.mp + r.perSecond * 0.1f, 1e-4) << r.row;
    }
    // MP stops at 100; with no regeneration at all the rule keeps it full.
    f->powerLevel = 0;
    f->mpRegenFactor = 1;
    f->mp = 99.99f;
    Run(1);
    EXPECT_EQ(f->mp, 100);
    f->mpRegenFactor = 0;
    f->mp = 10;
    Run(0.017f);
    EXPECT_EQ(f->mp, 100);
}

// The burst drains in 100 / (6 + 4 x hp / maxHp) seconds, MP full all along.
TEST_F(Status, BurstLastsLongerAtLowHp) {
    const struct { float hpShare, seconds; } rows[] = {{1, 10}, {0.5f, 12.5f}, {0, 100.0f / 6}};
    for (const auto& r : rows) {
        f->hp = f->maxHp * r.hpShare;
        f->burst = 1;
        f->burstGauge = 100;
        float t = 0;
        while (f->burst && t < 30) {
            f->mp = 40;
            f->UpdateStatus();
            EXPECT_EQ(f->mp, 100);
            t += 0.017f;
        }
        EXPECT_NEAR(t, r.seconds, 0.02f) << r.hpShare;
        EXPECT_EQ(f->burstGauge, 0);
    }
}

// The escape gauge fills in escapeFillTime at full HP, 5 s sooner at none; without escapes
// (rule byte 1 at 0) it never fills but stays within 1.
TEST_F(Status, EscapeGaugeFillsFasterAtLowHp) {
    const struct {
        uint8_t rule;
        float hpShare, burst, seconds;
    } rows[] = {{1, 1, 0, 10}, {1, 0, 0, 5}, {1, 0.5f, 0, 7.5f}, {1, 1, 1, 10 / 1.8f}};
    for (const auto& r : rows) {
        f->ruleBytes[1] = r.rule;
        f->hp = f->maxHp * r.hpShare;
        f->burst = uint8_t(r.burst);
        f->burstGauge = 100;
        f->escapeGauge = 0;
        float t = 0;
        while (f->escapeGauge < 1 && t < 30) {
            f->UpdateStatus();
            t += 0.017f;
        }
        EXPECT_NEAR(t, r.seconds, 0.02f) << r.hpShare << " burst " << r.burst;
    }
    f->burst = 0;
    f->ruleBytes[1] = 0;
    f->escapeGauge = 0.5f;
    Run(5);
    EXPECT_EQ(f->escapeGauge, 0.5f);
    f->escapeGauge = 1.5f;
    Run(0.017f);
    EXPECT_EQ(f->escapeGauge, 1.0f);
}

// Skill gauges fill by their rates (1.8 times in the burst), none in a skill; the first only
// while the bits rest.
TEST_F(Status, SkillGaugesFillByTheirRates) {
    for (int s = 0; s < 3; ++s)
        f->skillGaugeRates[s] = 0.5f * (s + 1);
    Run(0.5f, 100);
    EXPECT_NEAR(f->skillGauges[0], 0.25f, 1e-5);
    EXPECT_NEAR(f->skillGauges[1], 0.5f, 1e-5);
    EXPECT_NEAR(f->skillGauges[2], 0.75f, 1e-5);
    Run(1, 100);
    EXPECT_EQ(f->skillGauges[2], 1.0f);
    const float before[3] = {f->skillGauges[0], f->skillGauges[1], f->skillGauges[2]};
    f->state = CHARA_SKILL;
    Run(0.5f, 100);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(f->skillGauges[s], before[s]) << "in a skill, slot " << s;
    f->state = CHARA_FREE;
    f->skillGauges[0] = f->skillGauges[1] = 0;
    f->bits[1].type = 5; // out on an attack
    f->burst = 1;
    f->burstGauge = 100;
    Run(0.1f, 100);
    EXPECT_EQ(f->skillGauges[0], 0);
    EXPECT_NEAR(f->skillGauges[1], 1.0f * 1.8f * 0.1f, 1e-5);
}

// A fighter that is down regenerates nothing and the rules wait until it is up, while its
// burst drains; a hit stop holds everything but the millisecond counter.
TEST_F(Status, DownAndHitStopHoldTheGauges) {
    f->state = CHARA_DOWN;
    f->mp = 20;
    f->escapeGauge = 0.2f;
    f->ruleBytes[1] = 1;
    f->burst = 1;
    f->burstGauge = 50;
    f->burstGainFactor = 0; // the rule that keeps the gauge full
    Run(1, 100);
    EXPECT_EQ(f->mp, 100); // held full while the burst lasts
    EXPECT_EQ(f->escapeGauge, 0.2f);
    EXPECT_EQ(f->skillGauges[1], 0);
    EXPECT_NEAR(f->burstGauge, 50 - 10, 1e-3) << "the burst drains, the rule waits";
    f->state = CHARA_FREE;
    Run(0.017f);
    EXPECT_EQ(f->burstGauge, 100);

    f->burst = 0;
    f->mp = 20;
    f->hitStopTime = 0.05f;
    const uint16_t ms = f->msCounter;
    Run(0.034f);
    EXPECT_EQ(f->mp, 20);
    EXPECT_EQ(f->msCounter, uint16_t(ms + 34));
    EXPECT_NEAR(f->hitStopTime, 0.05f - 0.034f, 1e-6);
}

// The HP the HUD shows falls toward hp at a sixth of the bar per 2.5 s and never rises, except
// in training, where HP heals at that rate and the shown HP follows.
TEST_F(Status, ShownHpFallsTowardHp) {
    f->hp = 300;
    f->shownHp = 600;
    Run(1, 100);
    EXPECT_NEAR(f->shownHp, 600 - 100 * 0.4f, 1e-3);
    Run(20, 100);
    EXPECT_EQ(f->shownHp, 300);
    f->hp = 310;
    Run(0.1f, 100);
    EXPECT_EQ(f->shownHp, 300) << "shown HP does not rise";
    f->training = 1;
    Run(1, 100);
    EXPECT_NEAR(f->hp, 310 + 40, 1e-3);
    EXPECT_EQ(f->shownHp, f->hp);
}

TEST_F(Status, PowerLevelEndsWhenFreeOrDown) {
    kit.DefineEffect(390);
    f->powerLevel = 2;
    f->powerTime = 0.1f;
    f->state = CHARA_MELEE;
    Run(0.6f);
    EXPECT_EQ(f->powerLevel, 2) << "run out, but busy";
    EXPECT_EQ(FighterKit::CountLiveEffects(390), 2u) << "its aura every 0.25 s, shown here only";
    EXPECT_EQ(sent.Count(SENT_EFFECT, 390), 0u);
    f->state = CHARA_FREE;
    Run(0.017f);
    EXPECT_EQ(f->powerLevel, 0);
    f->powerLevel = 1;
    f->powerTime = 10;
    f->state = CHARA_DOWN;
    Run(0.017f);
    EXPECT_EQ(f->powerLevel, 0) << "down";
}

TEST_F(Status, GuardLetGoDropsItsBarrier) {
    kit.DefineEffect(70);
    kit.DefineEffect(71);
    kit.DefineEffect(310);
    f->guardEndEffect = 71;
    const struct {
        const char* row;
        uint8_t state;
        uint8_t role;
        uint32_t wall;
        uint16_t endEffect; // 0: the barrier stays
    } rows[] = {
        {"guard held", CHARA_GUARD, 15, 0, 0},
        {"guard let go", CHARA_GUARD, 0, 0, 71},
        {"boost guard let go", CHARA_BOOST_GUARD, 0, 0, 310},
        {"magic wall", CHARA_SKILL, 0, 1, 0},
        {"another state", CHARA_FREE, 0, 0, 0xFFFF},
    };
    for (const auto& r : rows) {
        sent.Clear();
        f->SpawnEffect(&f->position, nullptr, 0, 70, 1, 0, 0, 0, 0, 0);
        ASSERT_NE(f->GetEffectSlot(0), nullptr);
        f->state = r.state;
        f->wallRaised = r.wall;
        f->SetMotion(f->motionTable[r.role], 1, 1);
        f->UpdateStatus();
        if (r.endEffect == 0) {
            EXPECT_NE(f->GetEffectSlot(0), nullptr) << r.row;
            EXPECT_EQ(f->state, r.state) << r.row;
            continue;
        }
        EXPECT_EQ(f->GetEffectSlot(0), nullptr) << r.row;
        EXPECT_EQ(f->state, CHARA_FREE) << r.row;
        EXPECT_EQ(sent.Count(SENT_EFFECT_RELEASE), 1u) << r.row;
        EXPECT_EQ(sent.Count(SENT_EFFECT), r.endEffect == 0xFFFF ? 0u : 1u) << r.row;
        if (r.endEffect != 0xFFFF) {
            EXPECT_EQ(sent.Count(SENT_EFFECT, r.endEffect), 1u) << r.row;
        }
    }
}

TEST_F(Status, WeaponFollowsTheBurstAndTheTarget) {
    CChara* near = kit.Fighter(2);
    f->burstWeapon = 1;
    f->nearWeapon = 1;
    f->introWeapon = 0;
    const struct {
        const char* row;
        uint8_t state;
        uint8_t burst;
        bool nearTarget;
        uint8_t weapon;
    } rows[] = {
        {"burst", CHARA_FREE, 1, false, 1},
        {"near target", CHARA_FREE, 0, true, 1},
        {"far target", CHARA_FREE, 0, false, 0},
        {"shooting keeps it", CHARA_SHOT, 0, true, 0},
        {"meleeing keeps it", CHARA_MELEE, 1, true, 0},
    };
    for (const auto& r : rows) {
        f->weapon = 0;
        f->state = r.state;
        f->burst = r.burst;
        f->burstGauge = 100;
        f->target = near;
        f->nearTarget = r.nearTarget ? near : nullptr;
        f->UpdateStatus();
        EXPECT_EQ(f->weapon, r.weapon) << r.row;
    }
}

// A timed form that runs out: free, its own skill takes it back in a protected state; busy, it
// waits a little; down, it changes back at once.
TEST_F(Status, TimedFormRunsOut) {
    kit.DefineEffect(163);
    f->formTimer = 0.01f;
    f->UpdateStatus();
    EXPECT_EQ(f->state, CHARA_PROTECTED_SKILL);
    EXPECT_EQ(f->skillId, 22);
    EXPECT_EQ(f->skillSlot, 2);
    EXPECT_EQ(f->skillKind, 4);
    f->state = CHARA_MELEE;
    f->formTimer = 0.01f;
    f->UpdateStatus();
    EXPECT_FLOAT_EQ(f->formTimer, 0.1f);
    f->state = CHARA_DOWN;
    f->formTimer = 0.01f;
    f->UpdateStatus();
    EXPECT_EQ(sent.Count(SENT_EFFECT, 163), 1u);
}

TEST_F(Status, PitchLevelsOut) {
    const struct {
        float pitch;
        uint8_t state;
        float after;
    } rows[] = {{10, CHARA_FREE, 10 - 3.6f}, {2, CHARA_FREE, 0},    {350, CHARA_FREE, 353.6f},
                {358, CHARA_FREE, 0},        {10, CHARA_SKILL, 10}, {-5, CHARA_FREE, 0}};
    for (const auto& r : rows) {
        f->facing.x = r.pitch;
        f->state = r.state;
        Run(0.01f, 10);
        EXPECT_NEAR(f->facing.x, r.after, 1e-4) << r.pitch;
    }
}

TEST_F(Status, LoopedSoundsStopWithTheirMotions) {
    kit.DefineSound(15);
    kit.DefineSound(17);
    f->motionTable[16] = 6;
    f->motionTable[7] = 7;
    const struct {
        const char* row;
        uint16_t sound;
        uint8_t motion;
        uint8_t state;
        uint8_t skill;
        bool stops;
    } rows[] = {
        {"charging", 15, 6, CHARA_CHARGE, 0, false},       {"charge let go", 15, 1, CHARA_FREE, 0, true},
        {"charging skill", 15, 1, CHARA_SKILL, 31, false}, {"running", 17, 7, CHARA_FREE, 0, false},
        {"run over", 17, 1, CHARA_FREE, 0, true},
    };
    for (const auto& r : rows) {
        f->StopLoopSound();
        sent.Clear();
        f->SetMotion(r.motion, 1, 1);
        f->state = r.state;
        f->skillId = r.skill;
        f->PlaySound(r.sound, &f->position, 1, 1);
        ASSERT_EQ(f->loopSoundId, r.sound);
        f->UpdateStatus();
        EXPECT_EQ(sent.Count(SENT_STOP_LOOP), r.stops ? 1u : 0u) << r.row;
        EXPECT_EQ(f->loopSoundId, r.stops ? CHARA_NO_SOUND : r.sound) << r.row;
    }
}

// The combo counter runs out 1.2 s after the last hit (not in a protected skill) and keeps the
// combo's damage when it is the best.
TEST_F(Status, ComboEndKeepsTheBestDamage) {
    uint32_t* c = f->stats.counters;
    const struct { uint32_t damage, best, bestAfter; } rows[] = {{50, 30, 50}, {20, 30, 30}};
    for (const auto& r : rows) {
        f->hitCount = 3;
        f->hitCountTime = 0.01f;
        c[STAT_COMBO_DAMAGE] = r.damage;
        c[STAT_BEST_COMBO_DAMAGE] = r.best;
        f->state = CHARA_PROTECTED_SKILL;
        f->UpdateStatus();
        EXPECT_EQ(f->hitCount, 3);
        f->state = CHARA_FREE;
        f->UpdateStatus();
        EXPECT_EQ(f->hitCount, 0);
        EXPECT_EQ(c[STAT_BEST_COMBO_DAMAGE], r.bestAfter);
        EXPECT_EQ(c[STAT_COMBO_DAMAGE], 0u);
    }
    // The gauge update ends the counter without the statistics.
    f->hitCount = 2;
    f->hitCountTime = 0.01f;
    c[STAT_COMBO_DAMAGE] = 90;
    f->UpdateGauges(0);
    EXPECT_EQ(f->hitCount, 0);
    EXPECT_EQ(c[STAT_COMBO_DAMAGE], 90u);
}

// A held finisher sparks its charge effect every 0.15 s; a held shot, once charged, flashes
// once and sparks every 0.24 s.
TEST_F(Status, FinisherHoldSparks) {
    kit.DefineEffect(60);
    kit.DefineEffect(44);
    kit.DefineEffect(312);
    f->finisherChargeEffect = 60;
    f->motionTable[47] = 7;
    f->state = CHARA_FINISHER_HOLD;
    f->SetMotion(f->motionTable[61], 1, 1);
    Run(0.5f, 10);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 60), 3u);
    f->SetMotion(f->motionTable[47], 1, 1);
    f->shotHoldTime = 0.8f;
    f->effectTimer = 0;
    Run(0.5f, 10);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 44), 1u);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 312), 2u);
}

// Fighters not run here (remote copies, children) show the hurt face while hit and pay for
// their dashes and guards by their motion.
TEST_F(Status, GaugeUpdateDrainsByMotion) {
    f->dashDrain = 10;
    f->guardDrain = 5;
    f->mpRegenFactor = 1;
    f->motionTable[7] = 7;
    f->motionTable[9] = 9;
    f->motionTable[15] = 5;
    const struct {
        uint8_t motion;
        float perSecond;
    } rows[] = {{7, 1 - 10}, {9, 1 - 30}, {5, 1 - 5}, {1, 1}};
    for (const auto& r : rows) {
        f->SetMotion(r.motion, 1, 1);
        f->mp = 50;
        Run(0.1f, 100, true);
        EXPECT_NEAR(f->mp, 50 + r.perSecond * 0.1f, 1e-4) << int(r.motion);
    }
    f->mp = 50;
    Run(0.1f, 100, true, 0);
    EXPECT_EQ(f->mp, 50) << "without regeneration";
    f->state = CHARA_HIT_STUN;
    f->UpdateGauges(0);
    EXPECT_EQ(f->expression[0], 1);
    EXPECT_EQ(f->expression[2], 1);
}
