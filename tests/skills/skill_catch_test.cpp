// The wait for a catching shot and its three ends, the strike armed on the hit spheres, and
// the heavy blow on a held fighter.
#include "skills/skill_catch.h"
#include "skills/skill_camera.h"
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct SkillCatch : ::testing::Test {
    FighterKit kit;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        kit.DefineEffect(15);
        f = kit.Fighter(1);
        t = kit.Fighter(2);
        f->state = CHARA_SKILL;
        t->position.Set(0, 0, -30);
        f->target = t;
    }
    // Frames of the wait until it answers something else than waiting (at most 10 s).
    CatchWait Wait(int* frames) {
        f->phaseTimer = 3.0f;
        CatchWait w = CATCH_WAITING;
        for (*frames = 0; *frames < 600 && w == CATCH_WAITING; ++*frames)
            w = RunCatchWait(f);
        return w;
    }
};
} // namespace

// The shot gone without a catch: missed at once.
TEST_F(SkillCatch, MissedWhenTheShotIsGone) {
    int frames = 0;
    EXPECT_EQ(Wait(&frames), CATCH_MISSED);
    EXPECT_EQ(frames, 1);
}

// The shot still flying when the 3 s run out: destroyed, and missed.
TEST_F(SkillCatch, MissedWhenTheTimeRunsOut) {
    f->shots[0] = new CShot();
    f->shots[0]->owner = f;
    int frames = 0;
    EXPECT_EQ(Wait(&frames), CATCH_MISSED);
    EXPECT_EQ(frames, int(std::ceil(3.0f / 0.017f)));
    EXPECT_EQ(f->shots[0], nullptr);
    EXPECT_EQ(f->skillCamera.active, 0u);
}

// A fighter held: the two turn toward each other, the camera watches the held one, and the
// wait ends once more than 0.8 s have passed and its motion has finished, whichever is last.
TEST_F(SkillCatch, ReadyOnceTheHeldFighterSettles) {
    const struct {
        uint8_t motion; // of the held fighter (kit set lengths: 1 is 0.5 s, 5 is 3 s)
        int frames;
    } rows[] = {{1, int(0.8f / 0.017f) + 1}, {5, int(std::ceil((3.0f - 0.0001f - 0.001f) / 0.017f))}};
    for (const auto& r : rows) {
        f->owner = t;
        t->owner = f;
        t->state = CHARA_HELD;
        f->facing.Set(0, 180, 0);
        f->effectTimer = 0;
        t->SetMotion(r.motion, 1, 1);
        CatchWait w = CATCH_WAITING;
        int frames = 0;
        f->phaseTimer = 3.0f;
        for (; frames < 600 && w == CATCH_WAITING; ++frames) {
            w = RunCatchWait(f);
            t->AdvanceAnimation(1.0f);
        }
        EXPECT_EQ(w, CATCH_READY) << int(r.motion);
        EXPECT_NEAR(frames, r.frames, 1) << int(r.motion);
        EXPECT_EQ(f->skillCamera.active, 1u);
        EXPECT_NEAR(std::remainder(f->facing.y, 360.0f), 0, 0.5); // facing the held one at (0, 0, -30)
    }
}

// The wait of a joint move: nobody turns and no wall rises; ready 0.4 s after the catch
// whatever the held fighter's motion; without a catch it misses as the plain wait does.
TEST_F(SkillCatch, PartnerWaitIsReadyAfterFourTenths) {
    const SkillCameraPose pose = {14, 12, 180, -6, 4.6f, 0};
    f->owner = t;
    t->owner = f;
    t->state = CHARA_HELD;
    t->SetMotion(5, 1, 1); // 3 s, never finished here
    f->facing.Set(0, 180, 0);
    f->phaseTimer = 3.0f;
    f->effectTimer = 0;
    CatchWait w = CATCH_WAITING;
    int frames = 0;
    for (; frames < 600 && w == CATCH_WAITING; ++frames)
        w = RunPartnerCatchWait(f, pose);
    EXPECT_EQ(w, CATCH_READY);
    EXPECT_EQ(frames, int(std::ceil(0.4f / 0.017f)));
    EXPECT_EQ(f->skillCamera.active, 1u);
    EXPECT_FLOAT_EQ(f->facing.y, 180);
    EXPECT_EQ(f->wallRaised, 0u);

    f->owner = nullptr;
    t->owner = nullptr;
    f->shots[0] = new CShot();
    f->shots[0]->owner = f;
    f->phaseTimer = 3.0f;
    for (frames = 0, w = CATCH_WAITING; frames < 600 && w == CATCH_WAITING; ++frames)
        w = RunPartnerCatchWait(f, pose);
    EXPECT_EQ(w, CATCH_MISSED);
    EXPECT_EQ(frames, int(std::ceil(3.0f / 0.017f)));
    EXPECT_EQ(f->shots[0], nullptr);
}

// The blow on a held fighter straight on top of the fighter still has a direction.
TEST_F(SkillCatch, HeavyBlowOnOnePoint) {
    t->position = f->position;
    const float hp = t->hp;
    EXPECT_EQ(HeavyFinalBlow(f, nullptr), 0u);
    HeavyFinalBlow(f, t);
    EXPECT_LT(t->hp, hp);
    EXPECT_TRUE(std::isfinite(t->velocity.x) && std::isfinite(t->velocity.z));
}

// A new stage of a combo may hit a fighter the last one already hit.
TEST_F(SkillCatch, RearmingClearsTheHitRecord) {
    const SkillStrike first = {1, 40, 60, 10, 10, 10};
    ArmStrike(f, first);
    f->hitMask = t->fighterBit;
    f->attackHitCounts[1] = 1;
    f->attackRehitTimers[1] = 0.5f;
    ArmStrike(f, first);
    EXPECT_EQ(f->hitMask, t->fighterBit);
    const SkillStrike second = {6, 180, 60, 10, 10, 11};
    RearmStrike(f, second);
    EXPECT_EQ(f->hitMask, 0u);
    EXPECT_EQ(f->attackHitCounts[1], 0);
    EXPECT_EQ(f->attackRehitTimers[1], 0.0f);
    EXPECT_EQ(f->activeHitMask, 6);
    EXPECT_EQ(f->attackDamage, 180);
    EXPECT_EQ(f->meleeSlot, 14);
    EXPECT_EQ(f->attackHitEffect, 11);
    EXPECT_EQ(f->attackHitSound, 0xFFFF);
    // A strike that keeps the hit sound leaves the last one.
    RearmStrike(f, {1, 20, 15, 5, 0, 0xFFFF, 22});
    RearmStrike(f, {0x40, 0, 0, 16, 0, 0xFFFF, STRIKE_KEEP_SOUND});
    EXPECT_EQ(f->attackHitSound, 22);
    EXPECT_EQ(f->attackReaction, 16);
}

// The held fighter's guard size comes from its own guard: the shield's distance for a flat
// shield, the sphere's radius for any other kind.
TEST_F(SkillCatch, HeldGuardSizeByItsGuardKind) {
    const struct {
        uint8_t kind;
        float offsetZ, radius, size;
    } rows[] = {{0, -3.5f, 9, 3.5f}, {0, 2, 9, 2}, {1, -3.5f, 6, 6}, {3, 0, 4.5f, 4.5f}};
    for (const auto& r : rows) {
        t->guardType = r.kind;
        t->guardOffset.Set(0, 4, r.offsetZ);
        t->guardSize = r.radius;
        EXPECT_FLOAT_EQ(HeldGuardSize(t), r.size) << int(r.kind) << " " << r.offsetZ;
    }
}

// The held fighter's guard effects: its start effect into the empty slot, nothing while that
// plays, then its looped effect; both at its guard point, following it.
TEST_F(SkillCatch, HeldGuardEffectStartsThenLoops) {
    SendRecorder sent;
    kit.DefineEffect(20, 0.1f);
    kit.DefineEffect(21, 1.0f);
    t->guardEffect = 20;
    t->guardLoopEffect = 21;
    HeldGuardEffect(f, t, 7, 4);
    HeldGuardEffect(f, t, 7, 4);
    ASSERT_EQ(sent.Count(SENT_EFFECT), 1u) << "the start plays first";
    for (int frame = 0; frame < 10; ++frame)
        UpdateEffects();
    HeldGuardEffect(f, t, 7, 4);
    const std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].id, 20);
    EXPECT_EQ(e[1].id, 21);
    for (const SentEvent& x : e) {
        EXPECT_EQ(x.slot, 7);
        EXPECT_EQ(x.codes[0], 4) << "the target's guard point";
        EXPECT_EQ(x.codes[1], 4);
    }
}
