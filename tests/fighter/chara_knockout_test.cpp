// The end of a battle: the winning and losing poses, fighters put down by a rule, forms undone;
// and two sample fighters on a sample stage that close in, collide and hit each other through
// the damage chain to a knock-out while the chase camera follows.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Knockout : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    void SetUp() override { ASSERT_TRUE(kit.Load(FighterKit::Chara())); }
    CChara* Standing(uint32_t bit, uint8_t team) {
        CChara* f = kit.Fighter(bit, team);
        f->hp = 100;
        return f;
    }
    std::vector<uint16_t> VoicesOf(const CChara* f) const {
        std::vector<uint16_t> out;
        for (const SentEvent& e : sent.Of(SENT_VOICE))
            if (e.fighter == f->GetFighterIndex()) out.push_back(e.id);
        return out;
    }
};
} // namespace

TEST_F(Knockout, WinnersAndLosersTakeTheirPoses) {
    CChara* winner = Standing(1, 1);
    CChara* loser = Standing(2, 0);
    CChara* down = Standing(4, 1);
    down->state = CHARA_DOWN;
    down->hp = 0;
    down->SetMotion(down->motionTable[34], 1, 1);
    const struct {
        CChara* f;
        uint32_t result;
        uint8_t state, role;
        std::vector<uint16_t> voices;
    } rows[] = {
        {winner, 1, CHARA_KNOCKED_OUT, MOTION_WIN, {15}},
        {loser, 1, CHARA_KNOCKED_OUT, MOTION_LOSE, {16}},
        {down, 0, CHARA_DOWN, 34, {}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.f->UpdateKnockout(1), r.result) << r.f->GetFighterIndex();
        EXPECT_EQ(r.f->state, r.state);
        EXPECT_EQ(r.f->motion, r.f->motionTable[r.role]);
        EXPECT_EQ(VoicesOf(r.f), r.voices);
        EXPECT_EQ(r.f->request, REQUEST_NONE);
    }
    // Done once: a second call changes nothing.
    sent.Clear();
    for (const auto& r : rows)
        EXPECT_EQ(r.f->UpdateKnockout(1), 0u);
    EXPECT_EQ(sent.Count(SENT_VOICE), 0u);
    // In a draw every fighter still up takes the losing pose.
    CChara* other = Standing(8, 1);
    EXPECT_EQ(other->UpdateKnockout(4), 1u);
    EXPECT_EQ(other->motion, other->motionTable[MOTION_LOSE]);
}

TEST_F(Knockout, AFighterPutDownByARuleStillTakesTheLosingPose) {
    CChara* f = Standing(1, 0);
    f->state = CHARA_SKILL;
    f->request = REQUEST_SHOT;
    f->KnockDown();
    EXPECT_EQ(f->state, CHARA_DOWN);
    EXPECT_FLOAT_EQ(f->hp, 0);
    EXPECT_EQ(f->forcedDown, 1);
    EXPECT_EQ(f->request, REQUEST_NONE);
    EXPECT_EQ(f->motion, f->motionTable[MOTION_NEUTRAL]);
    // It lies without falling into the down motion, then loses.
    UpdateDownState(f, nullptr);
    EXPECT_EQ(f->motion, f->motionTable[MOTION_NEUTRAL]);
    EXPECT_EQ(f->UpdateKnockout(1), 1u);
    EXPECT_EQ(f->state, CHARA_KNOCKED_OUT);
    EXPECT_EQ(f->motion, f->motionTable[MOTION_LOSE]);
    EXPECT_EQ(VoicesOf(f), std::vector<uint16_t>{16});
}

TEST_F(Knockout, TransformationsEndWithTheBattle) {
    kit.DefineEffect(163);
    kit.DefineEffect(152);
    const struct {
        const char* row;
        uint8_t form;
        float formTimer;
        uint8_t state;
        uint16_t effect; // 0: none
        uint8_t burstAfter;
    } rows[] = {
        {"a timed form", 5, 3, CHARA_FREE, 163, 1},   {"a timed form lying down", 5, 3, CHARA_DOWN, 163, 1},
        {"form 20", 20, 0, CHARA_FREE, 163, 1},       {"form 18 ends its burst", 18, 0, CHARA_FREE, 152, 0},
        {"an ordinary form", 5, 0, CHARA_FREE, 0, 1},
    };
    for (const auto& r : rows) {
        CChara* f = Standing(1, 0);
        f->formId = r.form;
        f->formTimer = r.formTimer;
        f->burst = 1;
        f->state = r.state;
        if (r.state == CHARA_DOWN) f->hp = 0;
        sent.Clear();
        f->UpdateKnockout(0);
        const std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
        if (r.effect) {
            ASSERT_EQ(e.size(), 1u) << r.row;
            EXPECT_EQ(e[0].id, r.effect) << r.row;
        } else {
            EXPECT_TRUE(e.empty()) << r.row;
        }
        EXPECT_FLOAT_EQ(f->formTimer, 0) << r.row;
        EXPECT_EQ(f->burst, r.burstAfter) << r.row;
    }
}

namespace {
// Two sample fighters on sample stage 0, facing each other across the arena.
class SampleFight : public TwoFighterBattle {
  protected:
    void SetUp() override {
        TwoFighterBattle::SetUp();
        if (HasFatalFailure()) return;
        a->position = V(0, -60, 30);
        b->position = V(0, -60, -30);
        a->facing.y = 0;   // toward -z
        b->facing.y = 180; // toward +z
        for (uint8_t i = 0; i < 2; ++i)
            fighters[i]->SnapBattleCamera(&cameras[i], stage);
    }
    // An attack of the right arm (mask 8) through the fighter's swing, live for the whole motion.
    static void Swing(CChara* f, int16_t damage) {
        f->state = CHARA_MELEE;
        f->SetMotion(f->motionTable[51], 0, 1);
        f->meleeSlot = 0;
        f->attackWindowStart = 0;
        f->activeHitMask = 8;
        f->attackDamage = damage;
        f->attackKnockback = 30;
        f->attackReaction = 5;
        f->attackKind = 1;
        f->attackMaxHits = 1;
        f->attackRehitTime = 0;
        f->attackHitSound = 22;
        f->attackHitEffect = 0xFFFF;
        f->hitMask = 0;
        for (uint8_t n = 0; n < 32; ++n)
            f->attackHitCounts[n] = 0;
    }
    // What the fighters' controllers do here: walk toward each other until they touch, then
    // swing while turning, so the arm sweeps round through the other (one blow from the
    // second, then the first's until the end); the state machine runs every other state.
    void Fight(CChara* f, uint8_t slot) {
        CChara* other = fighters[1 - slot];
        const CkldVector3 toward = other->position - f->position;
        // The hit stop and the invincibility after a recovery run out as the gauges step
        // would count them.
        if (f->hitStopTime > 0) f->hitStopTime -= GetFrameSeconds();
        if (f->invincibleTime > 0) f->invincibleTime -= GetFrameSeconds();
        if (f->state == CHARA_MELEE) {
            f->facing.y += 900 * GetFrameSeconds(); // spinning through the swing
            f->UpdateAnimRate();
            if (f->IsMotionFinished()) f->state = CHARA_FREE;
            return;
        }
        f->RunState(&cameras[slot], fighters, count);
        f->UpdateAnimRate();
        f->UpdateAimVector();
        f->FindNearTarget(&other, 1);
        if (f->state != CHARA_FREE || f->hp <= 0) return;
        if (toward.Length() > 4.5f) {
            f->displacement += toward.Normalized() * (45 * GetFrameSeconds());
            return;
        }
        // The second fighter strikes once, then the first until it is over.
        if (slot == 0 ? swings[1] == 0 : swings[1] > 0) return;
        ++swings[slot];
        Swing(f, slot == 0 ? 250 : 40);
    }
    uint32_t swings[2] = {};
};
} // namespace

TEST_F(SampleFight, TwoFightersCloseInHitEachOtherAndOneIsKnockedOut) {
    control = [this](CChara* f, uint8_t slot) { Fight(f, slot); };
    float nearest = 1e9f;
    bool bHitA = false;
    for (uint32_t k = 0; k < 3000 && b->state != CHARA_DOWN; ++k) {
        Step(17);
        nearest = std::fmin(nearest, (a->position - b->position).Length());
        bHitA = bHitA || a->hp < a->maxHp;
        ASSERT_EQ(Violations(a), "") << "frame " << k;
        ASSERT_EQ(Violations(b), "") << "frame " << k;
        // The chase camera stays within 4 units of its goal and above the fighter's feet.
        ASSERT_LE((cameras[0].goalEye - cameras[0].eye).Length(), 4 + 1e-3f) << "frame " << k;
    }
    // They met: bodies touched but never passed through each other.
    EXPECT_GE(nearest, a->radius + b->radius);
    EXPECT_LE(nearest, 6.5f);
    EXPECT_TRUE(bHitA);
    ASSERT_EQ(b->state, CHARA_DOWN);
    EXPECT_FLOAT_EQ(b->hp, 0);
    EXPECT_FLOAT_EQ(b->stateTimer, 2.0f);
    EXPECT_GE(a->stats.counters[STAT_KNOCKOUTS], 1u);
    EXPECT_GE(a->stats.counters[STAT_DAMAGE_DEALT], uint32_t(b->maxHp));
    EXPECT_GT(sent.Count(SENT_SOUND), 0u); // the blows landed with their sound
    // The camera of the winner looks toward the fallen fighter.
    const CkldVector3 view = (cameras[0].lookAt - cameras[0].eye).Normalized();
    const CkldVector3 toB = (b->position - cameras[0].eye).Normalized();
    EXPECT_GT(view.Dot(&toB), 0.5f);
    // The battle is decided: the winner poses, the fallen one stays down.
    EXPECT_EQ(a->UpdateKnockout(a->team), 1u);
    EXPECT_EQ(a->motion, a->motionTable[MOTION_WIN]);
    EXPECT_EQ(b->UpdateKnockout(a->team), 0u);
    EXPECT_EQ(b->state, CHARA_DOWN);
    // The fallen one falls to the floor and lies there.
    control = [](CChara* f, uint8_t) { f->RunState(nullptr, nullptr, 0); };
    StepFrames(300, 17);
    EXPECT_EQ(b->state, CHARA_DOWN);
    EXPECT_EQ(Violations(b), "");
}
