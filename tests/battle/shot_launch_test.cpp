// Held and charged shots: what a launch starts by type, what it answers the caller, what the
// peers are told, and how a waiting shot keeps in front of its owner.
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/shot_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Launches : ShotTest {
    CChara* owner = nullptr;
    CChara* foe = nullptr;
    void SetUp() override {
        ShotTest::SetUp();
        owner = FighterAt(0, 0, 0, 0, 0);
        owner->facing.Set(0, 90, 0); // facing -x
        foe = FighterAt(0, 0, -100, 1, 1);
        owner->target = foe;
    }
    static void Frame() {
        UpdateShots();
        HitShotsOnStage(nullptr);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
};

void ExpectNear(const CkldVector3& a, const CkldVector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST_F(Launches, SecondPhaseByType) {
    // The orb waits with no radius and flies off in the owner's facing at its target.
    CShot* orb = Make(10, V(0, 4, 0), V(0, 0, -1), 0, owner);
    EXPECT_EQ(orb->GetRadius(), 0.0f);
    EXPECT_EQ(orb->Launch(), 0u);
    EXPECT_EQ(orb->param.lifetime, 1.0f);
    EXPECT_EQ(orb->GetRadius(), 3.0f);
    EXPECT_EQ(orb->param.speed, 200.0f);
    ExpectNear(orb->direction, V(-1, 0, 0));

    CShot* seed = Make(14, V(0, 4, 0), V(0, 0, -1), 0, owner);
    EXPECT_EQ(seed->GetRadius(), 0.0f);
    EXPECT_EQ(seed->Launch(), 0u);
    EXPECT_EQ(seed->GetRadius(), 1.0f);
    EXPECT_EQ(seed->param.lifetime, 4.0f);
    EXPECT_EQ(seed->GetTarget(), foe);
    ExpectNear(seed->direction, V(-1, 0, 0));

    // Made with a target, it is launched at once and never waits.
    sent.Clear();
    CShot* sent14 = Make(14, V(0, 4, 0), V(0, 0, -1), 0, owner, owner);
    EXPECT_EQ(sent14->GetRadius(), 1.0f);
    EXPECT_EQ(sent14->GetTarget(), foe);
    EXPECT_EQ(sent.Count(SENT_SHOT_LAUNCH), 1u);

    // The card answers 1 from its second launch on and re-aims each time.
    kit.DefineEffect(147, 5.0f);
    CShot* card = Make(24, V(0, 4, 0), V(0, 0, 1), 0, owner, foe);
    ASSERT_NE(card->Effect(0), nullptr);
    EXPECT_EQ(card->Launch(), 0u);
    ExpectNear(card->direction, V(0, 0, -1));
    EXPECT_NEAR(card->Effect(0)->GetDirection()->y, 360.0f, 1e-3f); // the yaw of -z, 180, plus 180
    card->direction.Set(1, 0, 0);
    EXPECT_EQ(card->Launch(), 1u);
    ExpectNear(card->direction, V(0, 0, -1));
    EXPECT_EQ(card->Launch(), 1u);

    // The seed leaves its burst where it is and ends.
    CShot* bomb = Make(54, V(3, 4, 5), V(0, 0, 1), 0, owner);
    EXPECT_EQ(bomb->Launch(), 0u);
    std::vector<CShot*> burst = LiveShotsOfType(129);
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_EQ(burst[0]->position.x, 3.0f);
    EXPECT_EQ(burst[0]->owner.Get(), owner);
    EXPECT_EQ(burst[0]->GetTarget(), nullptr);
    EXPECT_TRUE(LiveShotsOfType(54).empty());

    // A type without a second phase only tells the peers.
    CShot* plain = Make(0, V(0, 4, 0), V(0, 0, -1), 0, owner);
    sent.Clear();
    EXPECT_EQ(plain->Launch(), 0u);
    ASSERT_EQ(sent.Count(SENT_SHOT_LAUNCH), 1u);
    EXPECT_EQ(sent.Of(SENT_SHOT_LAUNCH)[0].id, plain->GetSerial());
    EXPECT_EQ(plain->param.lifetime, 2.5f);
}

// The triple bursts go off early only when launched while their phase is 1: between 0.9 s and
// 0.1 s of their life, with an owner.
TEST_F(Launches, TripleBurstsGoOffOnlyInTheirPhase) {
    for (uint8_t type : {114, 115, 116}) {
        SCOPED_TRACE(int(type));
        CShot* s = Make(type, V(0, 4, 0), V(0, 0, -1), 0, owner, foe);
        s->Launch();
        EXPECT_EQ(s->alpha, 0);
        EXPECT_GT(s->param.lifetime, 0.9f);
        while (s->param.lifetime > 0.9f)
            Frame();
        EXPECT_EQ(s->alpha, 1);
        s->Launch();
        EXPECT_FLOAT_EQ(s->param.lifetime, 0.1f);
        Frame();
        EXPECT_EQ(s->alpha, 2);
        s->Launch();
        EXPECT_LT(s->param.lifetime, 0.1f);
        Frames(10);
        EXPECT_TRUE(LiveShotsOfType(type).empty());
        ClearShots();
    }
}

// A waiting shot stays by its owner: the seed drifts out to 6 units over its first second, the
// orb sits 6 units out along the owner's facing.
TEST_F(Launches, WaitingShotsKeepInFrontOfTheirOwner) {
    CShot* seed = Make(14, V(0, 0, 0), V(0, 0, -1), 0, owner);
    CShot* orb = Make(10, V(0, 0, 0), V(0, 0, -1), 0, owner);
    Frame();
    ExpectNear(seed->position, V(-0.017f * 6.0f, 4, 0));
    ExpectNear(orb->position, V(-6, 4, 0));
    EXPECT_NEAR(orb->trail.angles[0].y, -90.0f, 1e-3f);
    owner->position.Set(10, 0, 0);
    for (int i = 0; i < 70; ++i)
        Frame();
    ExpectNear(seed->position, V(4, 4, 0));
    ExpectNear(orb->position, V(4, 4, 0));
    // Without its owner a waiting shot stays where it is.
    CShot* lone = Make(14, V(1, 2, 3), V(0, 0, -1));
    Frame();
    ExpectNear(lone->position, V(1, 2, 3));
}
