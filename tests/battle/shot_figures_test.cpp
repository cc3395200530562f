// The summoned figures on the sample data: the dancer with its looping sound and its field, the
// walking figure that rises, walks to its goal, re-aims, leaves footprints and strikes with
// its body, and the two figures of skin 2 that wait, attack or run at their target when launched.
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/player_chara.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/shot_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
class Figures : public BattleFixture {
  protected:
    void SetUp() override {
        BattleFixture::SetUp();
        ASSERT_TRUE(UseStage(0));
        owner = AddFighter(0, 0, 0);
        foe = AddFighter(1, 1, 1);
        owner->SetTarget(foe);
    }
    CShot* Summon(uint8_t type, CChara* target) {
        const CkldVector3 at = owner->position + V(0, 0, -20), dir = V(0, 0, -1);
        return CreateShot(&at, &dir, 0, type, owner, target, 0xFFFF);
    }
    static uint32_t Set(const CShot* s, uint16_t skin) {
        return GetSkin(skin)->GetInstance(s->param.drawId)->currentSet;
    }
    // Steps the shots alone until the shot's lifetime falls to `life` or the shot ends.
    static void RunTo(CShot* s, float life) {
        const uint16_t serial = s->GetSerial();
        for (int i = 0; i < 5000 && FindShotBySerial(serial) == s && s->param.lifetime > life; ++i) {
            SetFrameTime(17);
            UpdateEffects();
            UpdateShots();
            HitShotsOnStage(GetBattleStage());
        }
    }
    CPlayerChara* owner = nullptr;
    CPlayerChara* foe = nullptr;
};
} // namespace

TEST_F(Figures, TheDancerOpensItsFieldWithItsSound) {
    CShot* s = Summon(61, nullptr);
    const uint16_t instance = s->param.drawId;
    RunTo(s, 8.6f);
    EXPECT_EQ(s->GetRadius(), 0.0f);
    EXPECT_EQ(Set(s, 0), 1u);
    RunTo(s, 8.4f);
    EXPECT_EQ(s->GetRadius(), 100.0f);
    EXPECT_EQ(Set(s, 0), 0u);
    EXPECT_EQ(EffectNumberOf(s->Effect(0)), 250);
    const uint8_t copy = s->stageCount;
    ASSERT_NE(copy, SOUND_NO_COPY);
    EXPECT_TRUE(IsSoundPlaying(74, copy));
    const uint32_t ends = CountEffectsOf(235);
    RunTo(s, 0.0f);
    EXPECT_TRUE(LiveShotsOfType(61).empty());
    EXPECT_FALSE(IsSoundPlaying(74, copy));
    EXPECT_EQ(CountEffectsOf(235), ends + 1);
    EXPECT_FALSE(GetSkin(0)->GetInstance(instance)->inUse);
}

TEST_F(Figures, TheWalkerRisesWalksAndReaims) {
    CShot* s = Summon(74, foe);
    const uint16_t instance = s->param.drawId;
    RunTo(s, 11.1f);
    EXPECT_EQ(Set(s, 1), 3u);
    EXPECT_EQ(s->step.Length(), 0.0f);
    RunTo(s, 10.9f);
    EXPECT_EQ(Set(s, 1), 2u);
    RunTo(s, 8.5f);
    EXPECT_EQ(Set(s, 1), 1u);
    EXPECT_NEAR(s->step.Length(), 140.0f * 0.017f, 1e-3f);
    // Its body points follow its pose.
    EXPECT_GT((s->trail.points[1] - s->position).Length(), 1.0f);
    const uint32_t prints = CountEffectsOf(278);
    foe->position.Set(100, foe->position.y, 100);
    RunTo(s, 5.0f);
    EXPECT_GT(CountEffectsOf(278), prints);
    // Re-aimed at where its target stands now.
    EXPECT_EQ(s->trail.angles[0].x, 100.0f);
    CkldVector3 to = foe->position - s->position;
    to.y = 0;
    CkldVector3 flat = s->direction;
    flat.y = 0;
    EXPECT_LT(flat.AngleTo(&to), 30.0f);
    RunTo(s, -0.5f);
    EXPECT_EQ(Set(s, 1), 0u);
    // A second after its time it ends with one end effect, its figure freed.
    const uint32_t ends = CountEffectsOf(277);
    RunTo(s, -1.1f);
    EXPECT_TRUE(LiveShotsOfType(74).empty());
    EXPECT_EQ(CountEffectsOf(277), ends + 1);
    EXPECT_FALSE(GetSkin(1)->GetInstance(instance)->inUse);
}

// The walker strikes a fighter its body points touch (the figure's spark and sound there), then waits out its
// re-hit time; a fighter away from its body is not struck; it breaks shots that vanish on a hit.
TEST_F(Figures, TheWalkersBodyStrikes) {
    CShot* s = Summon(74, foe);
    RunTo(s, 8.3f);
    foe->position = s->trail.points[0] + V(60, -10, 0);
    foe->UpdatePose();
    foe->UpdatePose();
    s->hitTimers[1] = 0;
    EXPECT_EQ(s->HitChara(foe), 0u) << "away from its body";
    foe->position = s->trail.points[0] + V(0, -10, 0);
    foe->UpdatePose();
    foe->UpdatePose();
    const float hp = foe->hp;
    sent.Clear();
    EXPECT_EQ(s->HitChara(foe), 1u);
    EXPECT_EQ(s->hitCounts[1], 1);
    EXPECT_LT(foe->hp, hp);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 8), 1u);
    EXPECT_EQ(sent.Count(SENT_SOUND, 22), 1u);
    EXPECT_FLOAT_EQ(s->hitTimers[1], s->param.hitInterval);
    EXPECT_EQ(s->HitChara(foe), 0u) << "its re-hit time";
    const CkldVector3 at = s->trail.points[1], dir = V(0, 0, 1);
    CShot* ball = CreateShot(&at, &dir, 0, 0, foe, nullptr, 0xFFFF);
    EXPECT_EQ(s->ClashShot(ball, 1), CLASH_CONTACT | CLASH_OTHER_DESTROYED);
    EXPECT_TRUE(LiveShotsOfType(0).empty());
}

TEST_F(Figures, SummonsWaitThenAttackOrRunWhenLaunched) {
    owner->facing.Set(0, 90, 0);
    CShot* guard = Summon(125, foe);
    CShot* runner = Summon(128, foe);
    RunTo(guard, 6.9f);
    EXPECT_EQ(Set(guard, 2), 1u); // its entrance over
    RunTo(guard, 6.0f);
    EXPECT_EQ(Set(guard, 2), 2u);
    EXPECT_EQ(guard->alpha, 1);                    // the entrance sound played once
    EXPECT_NEAR(guard->direction.x, -1.0f, 1e-4f); // faces the way its owner faces
    EXPECT_EQ(Set(runner, 2), 6u);
    guard->Launch();
    runner->Launch();
    EXPECT_EQ(Set(guard, 2), 3u);
    EXPECT_EQ(Set(runner, 2), 7u);
    const CkldVector3 start = runner->position;
    RunTo(guard, 5.0f);
    EXPECT_EQ(Set(guard, 2), 4u);
    EXPECT_GT((runner->position - start).Length(), 10.0f);
    RunTo(guard, 2.0f);
    CkldMatrix turn;
    turn.SetRotationXY(foe->GetFacing());
    const CkldVector3 goal = foe->position + V(1.6f, -58, -100).Transformed(turn);
    EXPECT_NEAR((runner->position - goal).Length(), 0.0f, 1e-3f);
    EXPECT_GE(Set(runner, 2), 9u);
    RunTo(guard, -0.1f);
    EXPECT_TRUE(LiveShotsOfType(125).empty());
    RunTo(runner, -0.1f);
    EXPECT_TRUE(LiveShotsOfType(128).empty());
}
