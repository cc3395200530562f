// Sample fighters acting against each other on a sample stage, each frame in the battle order:
// a combo that lands and ends in its finisher hold, chained shots that reach their target, a
// guard that keeps them off until MP runs out, a homing boost dash, a banish move behind the
// target, the magic burst with its form change, an escape from hit stun, an aborted hold, and
// every action under seeded random commands without leaving the fighters unsound.
#include "battle/shot_list.h"
#include "fighter/player_chara.h"
#include "platform/sys/sys.h"
#include "tests/support/battle_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
class ActionsBattle : public TwoFighterBattle {
  protected:
    // a at the centre facing -z, b `distance` ahead of it facing a.
    void FaceOff(float distance) {
        a->position.Set(0, 0, 0);
        a->facing.Set(0, 0, 0);
        b->position.Set(0, 0, -distance);
        b->facing.Set(0, 180, 0);
        Step(17);
    }
    // Frames until done() or the limit; the frames run.
    template <class Done> int RunUntil(Done done, int limit) {
        int frames = 0;
        while (!done() && frames < limit) {
            Step(17);
            EXPECT_EQ(Violations(a), "") << "frame " << frames;
            EXPECT_EQ(Violations(b), "") << "frame " << frames;
            ++frames;
        }
        return frames;
    }
};
} // namespace

TEST_F(ActionsBattle, ComboLandsAndEndsInTheFinisherHold) {
    FaceOff(6);
    const float hp = b->hp;
    ASSERT_EQ(a->StartMeleeAttack(0, 0), 1u);
    const uint8_t length = a->comboLength;
    int hits = 0;
    uint8_t lastIndex = 0;
    const int frames = RunUntil(
        [&] {
            if (a->comboIndex != lastIndex) {
                lastIndex = a->comboIndex;
                ++hits;
            }
            if (a->state == CHARA_MELEE)
                a->request = a->comboIndex < length ? REQUEST_MELEE : REQUEST_FINISHER_62;
            return a->state != CHARA_MELEE;
        },
        600);
    EXPECT_LT(frames, 600);
    EXPECT_EQ(a->state, CHARA_FINISHER_HOLD);
    EXPECT_EQ(a->motion, a->motionTable[MOTION_FINISHER_62]);
    EXPECT_EQ(hits, length);
    EXPECT_LT(b->hp, hp) << "the blows landed";
    EXPECT_GT(a->stats.counters[STAT_DAMAGE_DEALT], 0u);
}

TEST_F(ActionsBattle, ChainedShotsReachTheirTarget) {
    FaceOff(60);
    const float hp = b->hp;
    ASSERT_EQ(a->StartShot(0), 1u);
    int shotsSeen = 0;
    RunUntil(
        [&] {
            if (a->state == CHARA_SHOT) a->request = REQUEST_SHOT;
            shotsSeen += int(sent.Count(SENT_SHOT_CREATE)) > shotsSeen ? 1 : 0;
            return a->state == CHARA_FREE && CountLiveShots() == 0;
        },
        1200);
    EXPECT_EQ(sent.Count(SENT_SHOT_CREATE), size_t(a->shotLimit));
    EXPECT_LT(b->hp, hp);
    EXPECT_EQ(a->state, CHARA_FREE);
}

// A guarding fighter keeps the shots off its front while MP lasts; the guard breaks at MP 0.
TEST_F(ActionsBattle, GuardHoldsThenBreaksAtMpZero) {
    FaceOff(60);
    const float hp = b->hp;
    b->mpRegenFactor = 0.0001f;
    ASSERT_EQ(b->StartGuard(nullptr, 0, 0), 1u);
    control = [this](CChara* f, uint8_t slot) {
        if (f == b && b->state == CHARA_GUARD) b->HoldGuard(b->guardArc);
        f->RunState(&cameras[slot], fighters, count);
        f->UpdateStatus();
        f->UpdateAnimRate();
    };
    ASSERT_EQ(a->StartShot(0), 1u);
    RunUntil([&] { return a->state == CHARA_FREE && CountLiveShots() == 0; }, 600);
    EXPECT_EQ(b->hp, hp) << "the guard held";
    EXPECT_EQ(b->state, CHARA_GUARD);
    EXPECT_LT(b->mp, 100);
    const int frames = RunUntil([&] { return b->state != CHARA_GUARD; }, 1200);
    EXPECT_NEAR(frames * 0.017f, b->mp / b->guardDrain, 8.0f);
    EXPECT_EQ(b->state, CHARA_FREE);
    EXPECT_NEAR(b->mp, 0, 0.01f);
}

// A homing dash from afar arrives in front of its target and ends there.
TEST_F(ActionsBattle, HomingBoostDashArrivesAtItsTarget) {
    FaceOff(100);
    ASSERT_EQ(a->StartBoostDash(nullptr, -1), 1u);
    RunUntil([&] { return a->state != CHARA_BOOST_DASH; }, 300);
    EXPECT_EQ(a->state, CHARA_FREE);
    const CkldVector3 gap = b->position - a->position;
    EXPECT_LT(gap.Length(), a->radius + b->radius + 12 + 25) << "close in front of it";
    EXPECT_LT(gap.Length(), 60.0f);
    EXPECT_LE(a->mp, 100 - a->GetBoostDashCost() + 1);
}

TEST_F(ActionsBattle, BanishMoveLandsBehindTheTarget) {
    FaceOff(40);
    ASSERT_EQ(a->StartBanishMove(0), 1u);
    RunUntil([&] { return a->state != CHARA_BANISH_MOVE; }, 120);
    EXPECT_EQ(a->state, CHARA_FREE);
    EXPECT_EQ(a->alpha, 1);
    // b faces +z (yaw 180): behind it is -z.
    EXPECT_LT(a->position.z, b->position.z);
    EXPECT_NEAR(std::fabs(a->position.z - b->position.z), a->radius + b->radius + 2, 1.0f);
    EXPECT_NEAR(a->mp, 90, 0.5f) << "10 MP, and a quarter second of regeneration";
}

// The burst darkens the stage, changes the fighter into its burst form and lasts about 10 s
// at full HP, MP full all along.
TEST_F(ActionsBattle, BurstTimelineWithItsFormChange) {
    FaceOff(60);
    a->burstForm = 2;
    a->burstGauge = 100;
    ASSERT_EQ(a->MagicBurst(), 0u);
    const int frames = RunUntil([&] { return a->burst != 0; }, 300);
    EXPECT_NEAR(frames * 0.017f, 12 * 0.017f + 1.5f, 0.1f);
    EXPECT_EQ(a->formId, 2);
    const std::vector<SentEvent> models = sent.Of(SENT_MODEL);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].id, 2);
    EXPECT_EQ(a->state, CHARA_FREE);
    EXPECT_EQ(a->stageDarkness, 0);
    a->mp = 10;
    const int lasted = RunUntil([&] { return a->burst == 0; }, 1000);
    EXPECT_NEAR(lasted * 0.017f, 10, 0.2f);
    EXPECT_EQ(a->mp, 100);
}

TEST_F(ActionsBattle, EscapeFromHitStun) {
    FaceOff(20);
    b->ruleBytes[1] = 1;
    b->escapeGauge = 1;
    b->burstGauge = 100;
    const CkldVector3 away = CkldVector3::Make(0, 0, -1);
    ASSERT_NE(b->ApplyHitReaction(10, 20, &away, 4, a, 0, 1), 0u);
    ASSERT_EQ(b->state, CHARA_HIT_STUN);
    const size_t shots = sent.Count(SENT_SHOT_CREATE);
    ASSERT_EQ(b->StartEscape(), 1u);
    EXPECT_EQ(b->state, CHARA_ESCAPE);
    EXPECT_EQ(sent.Count(SENT_SHOT_CREATE), shots + 1);
    EXPECT_EQ(sent.Of(SENT_SHOT_CREATE).back().codes[0], 143);
    RunUntil([&] { return b->state != CHARA_ESCAPE; }, 300);
    EXPECT_EQ(b->state, CHARA_FREE);
    EXPECT_GT(b->invincibleTime, 0.5f);
}

// A hit on a fighter that holds another ends its skill: the held fighter goes free, the
// skill's effects and shots end.
TEST_F(ActionsBattle, HitOnAHolderFreesTheHeld) {
    FaceOff(6);
    a->state = CHARA_SKILL;
    a->skillId = 200; // no routine
    a->owner = b;
    b->owner = a;
    b->state = CHARA_HELD;
    a->shots[0] = CreateShot(&a->position, nullptr, 0, 0, a, b, 0xFFFF);
    ASSERT_NE(a->shots[0], nullptr);
    const CkldVector3 back = CkldVector3::Make(0, 0, 1);
    a->ApplyHitReaction(10, 40, &back, 6, b, 0, 1);
    EXPECT_EQ(b->state, CHARA_FREE);
    EXPECT_EQ(b->owner.Get(), nullptr);
    EXPECT_EQ(a->owner.Get(), nullptr);
    EXPECT_EQ(a->shots[0], nullptr);
    StepFrames(5, 17);
    EXPECT_EQ(Violations(a), "");
}

// Near its target a fighter steps aside and walks along the chase camera.
TEST_F(ActionsBattle, StepAndWalkNearTheTarget) {
    FaceOff(20);
    a->nearTarget = b;
    const float x = a->position.x;
    ASSERT_EQ(a->StartStep(90), 1u);
    RunUntil([&] { return a->state != CHARA_STEP; }, 120);
    EXPECT_EQ(a->state, CHARA_FREE);
    EXPECT_GT(std::fabs(a->position.x - x), 2.0f) << "stepped aside";
    a->nearTarget = nullptr;
    const float gap = (b->position - a->position).Length();
    control = [this](CChara* f, uint8_t slot) {
        if (f == a) a->MoveInDirection(&cameras[slot], 0, 0, 0);
        f->RunState(&cameras[slot], fighters, count);
        f->UpdateStatus();
        f->UpdateAnimRate();
    };
    StepFrames(30, 17);
    EXPECT_LT((b->position - a->position).Length(), gap - 5) << "walked toward the target";
    EXPECT_EQ(a->motion, a->motionTable[MOTION_WALK_FRONT]);
}

TEST_F(ActionsBattle, NormalAttackHitsADistantTarget) {
    FaceOff(80);
    const float hp = b->hp;
    ASSERT_EQ(a->StartNormalAttack(), 1u);
    RunUntil([&] { return sent.Count(SENT_SHOT_CREATE) > 0 && CountLiveShots() == 0; }, 600);
    EXPECT_EQ(sent.Count(SENT_SHOT_CREATE), 1u);
    EXPECT_LT(b->hp, hp);
    EXPECT_EQ(a->state, CHARA_FREE);
}

// The fixed melee attack's vanish puts the fighter behind its target for 10 MP more.
TEST_F(ActionsBattle, FixedMeleeVanishesBehindTheTarget) {
    FaceOff(10);
    a->mpRegenFactor = 0.0001f;
    ASSERT_EQ(a->StartFixedMeleeAttack(0), 1u);
    StepFrames(3, 17);
    a->dashAngle = 0;
    RunUntil([&] { return a->dashAngle < 0; }, 60);
    EXPECT_LT(a->position.z, b->position.z) << "behind b, which faces +z";
    EXPECT_NEAR(a->mp, 80, 0.1f);
    RunUntil([&] { return a->state != CHARA_MELEE; }, 300);
    EXPECT_EQ(a->alpha, 1);
}

// A blow that meets a guard just raised is repelled, and a guard ready to answer counters.
TEST_F(ActionsBattle, GuardCounterAnswersAGuardedBlow) {
    FaceOff(5);
    b->inputFlag = 1;
    ASSERT_EQ(b->StartGuard(nullptr, 0, 0), 1u);
    control = [this](CChara* f, uint8_t slot) {
        if (f == b && b->state == CHARA_GUARD) b->HoldGuard(0);
        f->RunState(&cameras[slot], fighters, count);
        f->UpdateStatus();
        f->UpdateAnimRate();
    };
    const float mp = b->mp;
    ASSERT_EQ(a->StartMeleeAttack(10, 0), 1u);
    a->SetMotion(a->motionTable[MOTION_FINISHER_61], 0, 0);
    RunUntil([&] { return b->state == CHARA_GUARD_COUNTER; }, 120);
    EXPECT_EQ(b->state, CHARA_GUARD_COUNTER);
    EXPECT_EQ(b->target.Get(), a);
    EXPECT_LT(b->mp, mp - 19);
}

// The boost guard keeps shots off from every side for its price and drain.
TEST_F(ActionsBattle, BoostGuardKeepsShotsOffAllAround) {
    FaceOff(60);
    b->facing.y = 0; // its back to the shots
    b->mpRegenFactor = 0.0001f;
    const float hp = b->hp;
    ASSERT_EQ(b->StartBoostGuard(), 1u);
    EXPECT_NEAR(b->mp, 70, 0.01f);
    control = [this](CChara* f, uint8_t slot) {
        if (f == b && b->state == CHARA_BOOST_GUARD) b->HoldBoostGuard();
        f->RunState(&cameras[slot], fighters, count);
        f->UpdateStatus();
        f->UpdateAnimRate();
    };
    ASSERT_EQ(a->StartShot(0), 1u);
    const int frames = RunUntil([&] { return a->state == CHARA_FREE && CountLiveShots() == 0; }, 600);
    EXPECT_EQ(b->hp, hp);
    EXPECT_EQ(b->state, CHARA_BOOST_GUARD);
    EXPECT_NEAR(b->mp, 70 - b->guardDrain * 2.4f * frames * 0.017f, 1.0f);
}

// Holding the charge refills MP at 20 per second once its motion has run 0.2 s.
TEST_F(ActionsBattle, ChargeRefillsMp) {
    FaceOff(60);
    a->mp = 20;
    control = [this](CChara* f, uint8_t slot) {
        if (f == a) a->ChargeMp();
        f->RunState(&cameras[slot], fighters, count);
        f->UpdateStatus();
        f->UpdateAnimRate();
    };
    StepFrames(60, 17);
    EXPECT_EQ(a->state, CHARA_CHARGE);
    EXPECT_EQ(a->motion, a->motionTable[16]);
    // 20 per second for 0.8 s, and the regeneration (four times as fast up to 30).
    EXPECT_GT(a->mp, 20 + 20 * 0.8f);
    EXPECT_LT(a->mp, 20 + 20 * 0.9f + 4 * 1.02f);
}

// Seeded random commands of every action for both fighters at 1, 17 and 34 ms frames: the
// fighters stay sound (finite places, gauges in range, known states, live effect slots).
TEST_F(ActionsBattle, RandomActionsKeepTheFightersSound) {
    FaceOff(20);
    for (CChara* f : {static_cast<CChara*>(a), static_cast<CChara*>(b)})
        for (int k = 0; k < 3; ++k)
            f->skillTableA[k] = tag_KLDSKILLSLOT{uint8_t(86 + k), uint8_t(k), 0, 0, 0, 0};
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    control = [&](CChara* f, uint8_t slot) {
        CBattleCamera* camera = &cameras[slot];
        switch (next(24)) {
        case 0:
            f->StartMeleeAttack(uint8_t(next(2) ? 0 : 10 + next(4)), next(2));
            break;
        case 1:
            f->StartFixedMeleeAttack(0);
            break;
        case 2:
            f->StartShot(next(2));
            break;
        case 3:
            f->StartNormalAttack();
            break;
        case 4:
            f->StartGuard(camera, 0, float(next(360)));
            break;
        case 5:
            f->HoldGuard(float(next(90)));
            break;
        case 6:
            f->StartBoostGuard();
            break;
        case 7:
            f->HoldBoostGuard();
            break;
        case 8:
            f->ChargeMp();
            break;
        case 9:
            f->MoveInDirection(next(2) ? camera : nullptr, float(next(360)), next(2), 0);
            break;
        case 10:
            f->StartStep(float(next(360)));
            break;
        case 11:
            f->StartBoostDash(next(2) ? camera : nullptr, next(2) ? -1.0f : float(next(360)));
            break;
        case 12:
            f->StartBanishMove(float(next(360)));
            break;
        case 13:
            f->MagicBurst();
            break;
        case 14:
            f->StartEscape();
            break;
        case 15:
            f->StartSkillA(uint8_t(next(3)), uint8_t(next(2)), 1, 0);
            break;
        case 16:
            f->StartSkillB(uint8_t(next(2)));
            break;
        case 17:
            f->request = uint8_t(next(10));
            break;
        case 18:
            f->shotHoldTime = float(next(20)) * 0.1f;
            break;
        case 19:
            f->burstGauge = 100;
            break;
        case 20:
            EndSkill(f);
            break;
        default:
            break;
        }
        f->RunState(camera, fighters, count);
        f->UpdateStatus();
        f->UpdateAnimRate();
    };
    for (uint32_t ms : {1u, 17u, 34u})
        for (int i = 0; i < 400; ++i) {
            Step(ms);
            ASSERT_EQ(Violations(a), "") << ms << " ms, frame " << i;
            ASSERT_EQ(Violations(b), "") << ms << " ms, frame " << i;
        }
}
