// The action-state machine: which requests a finished state takes, the shot and combo chains,
// the finisher holds, the requests dropped after hits, skills and the respawn drop, and the
// escape, respawn-drop and knock-out handlers.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
struct StateMachine : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* target = nullptr;
    void SetUp() override {
        TestChara c = FighterKit::Chara();
        SetCharaU16(&c, 840, 3);  // shots in a chain
        SetCharaU16(&c, 842, 5);  // ... in the burst
        SetCharaF32(&c, 844, 10); // MP per shot
        SetCharaU8(&c, 860, 1);   // alternating shot motions
        SetCharaU8(&c, 344, 3);   // combo length
        SetCharaU8(&c, 345, 4);   // ... in the burst
        c.motionTable[49] = 7;    // a third shot motion
        ASSERT_TRUE(kit.Load(c));
        f = kit.Fighter();
        target = kit.Fighter(2);
    }
    int32_t Run() { return f->RunState(nullptr, nullptr, 0); }
    // A shot action whose last cooldown runs out this frame.
    static void EndingShot(CChara* g) {
        g->state = CHARA_SHOT;
        g->shotCooldown = 0.001f;
    }
    // A melee hit whose motion has ended and whose recovery runs out this frame.
    static void EndingHit(CChara* g, uint8_t slot, uint8_t comboIndex) {
        g->state = CHARA_MELEE;
        g->meleeSlot = slot;
        g->comboIndex = comboIndex;
        g->motionTime = g->GetMotionLength();
        g->attackRecovery = 0;
    }
};
} // namespace

// States without a handler never end by themselves: a request waits.
TEST_F(StateMachine, StatesWithoutAHandlerKeepTheirRequest) {
    for (uint8_t s :
         {CHARA_FREE, CHARA_HELD, CHARA_CHARGE, CHARA_FINISHER_HOLD, CHARA_GUARD, CHARA_NORMAL_ATTACK}) {
        f->state = s;
        f->request = REQUEST_MELEE;
        EXPECT_EQ(Run(), 0) << int(s);
        EXPECT_EQ(f->state, s);
        EXPECT_EQ(f->request, REQUEST_MELEE);
    }
}

TEST_F(StateMachine, ShotChainGoesOnBelowTheLimitWhileMpLasts) {
    const struct {
        const char* row;
        int16_t count;
        float mp;
        uint8_t burst;
        uint8_t state;
        float mpAfter;
    } rows[] = {
        {"next shot", 1, 50, 0, CHARA_SHOT, 40},
        {"at the limit", 3, 50, 0, CHARA_FREE, 50},
        {"burst limit", 3, 50, 1, CHARA_SHOT, 40},
        {"too little MP", 1, 9.9f, 0, CHARA_FREE, 9.9f},
    };
    for (const auto& r : rows) {
        EndingShot(f);
        f->request = REQUEST_SHOT;
        f->shotCount = r.count;
        f->mp = r.mp;
        f->burst = r.burst;
        EXPECT_EQ(Run(), 1) << r.row;
        EXPECT_EQ(f->state, r.state) << r.row;
        EXPECT_EQ(f->request, REQUEST_NONE) << r.row;
        EXPECT_FLOAT_EQ(f->mp, r.mpAfter) << r.row;
    }
}

TEST_F(StateMachine, ChainedShotsAlternateTheirMotions) {
    const uint8_t* t = f->motionTable;
    const struct {
        uint8_t from, to;
    } rows[] = {{t[47], t[48]}, {t[49], t[48]}, {t[48], t[49]}, {t[0], t[49]}};
    for (const auto& r : rows) {
        f->SetMotion(r.from, 1, 1);
        EndingShot(f);
        f->request = REQUEST_SHOT;
        f->shotCount = 0;
        f->mp = 100;
        Run();
        EXPECT_EQ(f->motion, r.to) << int(r.from);
    }
    // Without a third motion the chain goes back to the first.
    f->motionTable[49] = 0;
    f->SetMotion(t[48], 1, 1);
    EndingShot(f);
    f->request = REQUEST_SHOT;
    Run();
    EXPECT_EQ(f->motion, t[47]);
}

TEST_F(StateMachine, MeleeRequestAtTheLastComboHitEndsTheCombo) {
    EndingHit(f, 2, 3);
    f->request = REQUEST_MELEE;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(f->state, CHARA_FREE);
    EXPECT_EQ(f->request, REQUEST_NONE);
}

TEST_F(StateMachine, FinisherHoldsFromARequest) {
    const struct {
        const char* row;
        uint8_t finished, request;
        uint8_t state;
        uint8_t role; // 0: the motion stays
        float holdAfterMotion;
    } rows[] = {
        {"after the last combo hit", CHARA_MELEE, REQUEST_FINISHER_62, CHARA_FINISHER_HOLD, 62, 0.4f},
        {"third hold", CHARA_MELEE, REQUEST_FINISHER_63, CHARA_FINISHER_HOLD, 63, 0.4f},
        {"from a step", CHARA_STEP, REQUEST_FINISHER_61, CHARA_FINISHER_HOLD, 0, 0.4f},
        {"ending a guard counter", CHARA_GUARD_COUNTER, REQUEST_FINISHER_61, CHARA_MELEE, 0, 0.4f},
        {"second hold ending a guard counter", CHARA_GUARD_COUNTER, REQUEST_FINISHER_62, CHARA_FINISHER_HOLD,
         62, 0.4f},
    };
    for (const auto& r : rows) {
        f->SetMotion(5, 1, 1);
        f->motionTime = 0.3f;
        f->state = r.finished;
        if (r.finished == CHARA_MELEE) EndingHit(f, 2, 3);
        f->request = r.request;
        // The step at its last frame; the guard counter's last shot cooling down.
        f->target = target;
        f->stateTimer = r.finished == CHARA_STEP ? 0.49f : 1.0f;
        f->charaType = 2;
        f->counterShooting = 1;
        f->shotCooldown = 0.001f;
        EXPECT_EQ(Run(), 1) << r.row;
        EXPECT_EQ(f->state, r.state) << r.row;
        EXPECT_EQ(f->request, REQUEST_NONE) << r.row;
        if (r.role) {
            EXPECT_EQ(f->motion, f->motionTable[r.role]) << r.row;
            EXPECT_FLOAT_EQ(f->finisherHoldTime, r.holdAfterMotion) << r.row;
        } else {
            EXPECT_EQ(f->motion, 5) << r.row;
            EXPECT_FLOAT_EQ(f->finisherHoldTime, 0.3f + r.holdAfterMotion) << r.row;
        }
    }
}

TEST_F(StateMachine, Form13MarksItsFinisherHold) {
    TestChara c = FighterKit::Chara();
    ASSERT_TRUE(kit.Load(c, 13));
    CChara* g = kit.Fighter();
    kit.DefineEffect(376);
    EndingHit(g, 11, 1);
    g->request = REQUEST_FINISHER_62;
    g->RunState(nullptr, nullptr, 0);
    const std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].id, 376);
}

TEST_F(StateMachine, RequestsWaitingWhenAHitSkillOrDropEndsAreDropped) {
    for (uint8_t s :
         {CHARA_HIT_STUN, CHARA_BLOWN_AWAY, CHARA_SKILL, CHARA_PROTECTED_SKILL, CHARA_RESPAWN_DROP}) {
        f->state = s;
        f->request = REQUEST_SHOT;
        f->reactionType = 0; // a light reaction whose motion has ended
        f->motionTime = f->GetMotionLength();
        f->position.y = -1; // the drop has landed
        f->expression[0] = f->expression[1] = f->expression[2] = 4;
        f->extraTargets[0] = target;
        EXPECT_NE(Run(), 0) << int(s);
        EXPECT_EQ(f->state, CHARA_FREE) << int(s);
        EXPECT_EQ(f->request, REQUEST_NONE) << int(s);
        EXPECT_EQ(f->expression[0], 0) << int(s);
        EXPECT_EQ(f->expression[1], 4) << int(s);
        EXPECT_EQ(f->expression[2], 0) << int(s);
        EXPECT_EQ(f->extraTargets[0].Get(), nullptr) << int(s);
    }
    // The down state never ends by itself: its request waits.
    f->state = CHARA_DOWN;
    f->request = REQUEST_SHOT;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(f->state, CHARA_DOWN);
    EXPECT_EQ(f->request, REQUEST_SHOT);
}

TEST_F(StateMachine, HeldChargeBlocksRequests) {
    EndingShot(f);
    f->request = REQUEST_SHOT;
    f->mp = 100;
    f->skillStateFlag = 1;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(f->state, CHARA_FREE);
    EXPECT_EQ(f->request, REQUEST_NONE);
}

// Steps and banish moves need the target near; a refused start leaves the fighter free.
TEST_F(StateMachine, RequestsThatNeedANearTarget) {
    const struct {
        uint8_t request;
        bool near;
        uint32_t locks;
        uint8_t state;
    } rows[] = {{REQUEST_STEP, false, 0, CHARA_FREE},
                {REQUEST_STEP, true, 0, CHARA_STEP},
                {REQUEST_STEP, true, LOCK_STEP, CHARA_FREE},
                {REQUEST_BANISH_MOVE, false, 0, CHARA_FREE},
                {REQUEST_BANISH_MOVE, true, 0, CHARA_BANISH_MOVE},
                {REQUEST_BOOST_DASH, false, 0, CHARA_BOOST_DASH},
                {REQUEST_BOOST_DASH, false, LOCK_BOOST_DASH, CHARA_FREE},
                {REQUEST_MELEE, false, 0, CHARA_MELEE}, // after a special slot a combo starts
                {REQUEST_MELEE, false, LOCK_COMBO_MELEE, CHARA_FREE},
                {REQUEST_NONE, false, 0, CHARA_FREE}};
    for (const auto& r : rows) {
        EndingHit(f, 12, 2);
        f->mp = 100;
        f->request = r.request;
        f->actionLocks = r.locks;
        f->target = target;
        f->nearTarget = r.near ? target : nullptr;
        Run();
        EXPECT_EQ(f->request, REQUEST_NONE) << int(r.request) << " locks " << r.locks;
        EXPECT_EQ(f->state, r.state) << int(r.request) << " locks " << r.locks;
    }
    // An unknown request leaves the finished state to run again.
    f->actionLocks = 0;
    EndingHit(f, 12, 2);
    f->request = 5;
    Run();
    EXPECT_EQ(f->state, CHARA_MELEE);
    EXPECT_EQ(f->request, 5);
}

TEST_F(StateMachine, EscapeEndsAfterItsMotionWithInvincibility) {
    f->SetMotion(4, 1, 1); // 0.2 s
    f->state = CHARA_ESCAPE;
    int frames = 0;
    while (Run() == 0 && frames < 100) {
        f->AdvanceAnimation(1.0f);
        ++frames;
    }
    // 12 frames of 17 ms end the motion; from that frame on 0.05 s passes in three: 14 in all.
    EXPECT_EQ(frames, 14);
    EXPECT_FLOAT_EQ(f->invincibleTime, 0.7f);
    EXPECT_EQ(f->state, CHARA_FREE);
}

TEST_F(StateMachine, RespawnDropSpeedsUpWithItsMotion) {
    f->state = CHARA_RESPAWN_DROP;
    f->position.y = 40;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(f->motion, f->motionTable[MOTION_RESPAWN_DROP]);
    EXPECT_EQ(f->displacement.y, 0.0f); // the motion has just begun
    f->motionTime = f->GetMotionLength() * 0.5f;
    Run();
    EXPECT_NEAR(f->displacement.y, -30 * 0.5f * 0.017f, 1e-5);
    f->burst = 1;
    f->displacement.y = 0;
    Run();
    EXPECT_NEAR(f->displacement.y, -30 * 1.8f * 0.5f * 0.017f, 1e-5);
    f->position.y = 0;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(f->state, CHARA_FREE);
}

TEST_F(StateMachine, KnockedOutNeverEndsAndItsCameraStopsAfterASecond) {
    f->state = CHARA_KNOCKED_OUT;
    f->phaseTimer = 0;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Run(), 0);
    EXPECT_EQ(f->state, CHARA_KNOCKED_OUT);
    EXPECT_GE(f->phaseTimer, 1.0f);
    EXPECT_LT(f->phaseTimer, 1.0f + 0.017f);
}
