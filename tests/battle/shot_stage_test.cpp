// Shots against a sample stage (its floor and eight pillars): beams cut at a wall and shots
// placed against it, the sphere pass that catches a shot brushing a wall, beams that burn
// through, the floor and box rules, the shots the stage never stops, the effects left along a
// path.
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/collision_stage.h"
#include "tests/support/shot_kit.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {
// The first pillar stands across the x axis from x = 137.5 to 162.5, z from -12.5 to 12.5, up
// to y = 20; the floor lies at y = -100.
class ShotsOnStage : public BattleFixture {
  protected:
    void SetUp() override {
        BattleFixture::SetUp();
        ASSERT_TRUE(UseStage(0));
    }
    static CShot* Make(uint8_t type, const CkldVector3& at, const CkldVector3& dir, const CkldVector3& step) {
        CShot* s = CreateShot(&at, &dir, 0, type, nullptr, nullptr, 0xFFFF);
        s->step = step;
        return s;
    }
};
} // namespace

TEST_F(ShotsOnStage, WallsCutBeamsAndStopShots) {
    CShot* beam = Make(4, V(100, 0, 0), V(1, 0, 0), V(100, 0, 0));
    EXPECT_EQ(beam->HitStage(stage), 1u);
    EXPECT_NEAR(beam->step.x, 37.5f - 2.0f, 1e-3f); // its radius short of the wall
    EXPECT_EQ(beam->position.x, 100.0f);

    CShot* net = Make(92, V(100, 0, 5), V(1, 0, 0), V(100, 0, 0)); // does not vanish
    EXPECT_EQ(net->HitStage(stage), 1u);
    EXPECT_NEAR(net->position.x, 137.5f - 0.5f, 1e-3f);
    EXPECT_EQ(net->GetRadius(), 0.0f); // its follow-up at the wall stops it

    CShot* ball = Make(0, V(100, 0, -5), V(1, 0, 0), V(100, 0, 0));
    EXPECT_EQ(ball->HitStage(stage), 1u);
    EXPECT_TRUE(LiveShotsOfType(0).empty());

    // Brushing along a wall within its radius: the sphere pass catches it.
    CShot* brush = Make(44, V(133, 0, -5), V(0, 0, 1), V(0, 0, 2)); // radius 5
    brush->param.vanishOnHit = 0;
    EXPECT_EQ(brush->HitStage(stage), 1u);
    EXPECT_NEAR(brush->position.x, 132.5f, 1e-3f);

    // Free of the walls a shot moves by its step and nothing else happens.
    CShot* free = Make(22, V(0, 0, 0), V(0, 0, 1), V(0, 0, 10));
    EXPECT_EQ(free->HitStage(stage), 0u);
    EXPECT_EQ(free->position.z, 10.0f);
    // A shot that never hits does not meet walls either.
    CShot* inert = Make(23, V(100, 0, 0), V(1, 0, 0), V(100, 0, 0));
    EXPECT_EQ(inert->HitStage(stage), 0u);
    EXPECT_EQ(inert->position.x, 200.0f);
}

// Burning beams cross walls uncut and scorch every wall crossed, then rest their stage timer.
TEST_F(ShotsOnStage, BurningBeamsScorchEveryWallTheyCross) {
    CShot* beam = Make(106, V(-200, 0, 0), V(1, 0, 0), V(400, 0, 0));
    const uint32_t before = CountEffectsOf(306);
    EXPECT_EQ(beam->HitStage(stage), 1u);
    EXPECT_EQ(beam->step.x, 400.0f);
    EXPECT_GE(CountEffectsOf(306), before + 4); // two faces of each of two pillars
    EXPECT_FLOAT_EQ(beam->stageTimer, 1.0f);
    const uint32_t scorched = CountEffectsOf(306);
    EXPECT_EQ(beam->HitStage(stage), 0u);
    EXPECT_EQ(CountEffectsOf(306), scorched);

    CShot* charged = CreateShot(nullptr, nullptr, 1.0f, 105, nullptr, nullptr, 0xFFFF);
    charged->position.Set(-200, 0, 0);
    charged->step = V(400, 0, 0);
    EXPECT_EQ(charged->param.maxHits, 18);
    EXPECT_EQ(charged->HitStage(stage), 1u);
    EXPECT_FLOAT_EQ(charged->stageTimer, 0.08f);
}

// The floor ends the falling shots, the stage box the ring; shots that the stage never tests do
// not move in its pass.
TEST_F(ShotsOnStage, FloorAndBoxRules) {
    CShot* drop = Make(20, V(0, -99, 0), V(0, -1, 0), V(0, -2, 0));
    const uint32_t splashes = CountEffectsOf(114);
    EXPECT_EQ(drop->HitStage(stage), 1u);
    EXPECT_TRUE(LiveShotsOfType(20).empty());
    EXPECT_EQ(CountEffectsOf(114), splashes + 1);

    // Through the floor a beam is cut at it and its follow-up comes where it met it.
    CShot* fall = Make(16, V(0, -50, 0), V(0, -1, 0), V(0, -60, 0));
    EXPECT_EQ(fall->HitStage(stage), 1u);
    EXPECT_TRUE(LiveShotsOfType(16).empty());
    ASSERT_EQ(LiveShotsOfType(133).size(), 1u);
    EXPECT_NEAR(LiveShotsOfType(133)[0]->position.y, -100.0f, 1e-3f);

    CShot* ring = Make(32, V(0, 0, 240), V(0, 0, 1), V(0, 0, 20));
    ring->param.radius = 0.5f;
    EXPECT_EQ(ring->HitStage(stage), 1u);
    EXPECT_TRUE(LiveShotsOfType(32).empty());

    for (uint8_t type : {61, 65, 73, 77, 82, 84}) {
        SCOPED_TRACE(int(type));
        CShot* s = Make(type, V(100, 0, 0), V(1, 0, 0), V(100, 0, 0));
        s->param.radius = 5;
        EXPECT_EQ(s->HitStage(stage), 0u);
        EXPECT_EQ(s->position.x, 100.0f);
    }
}

// Without a collision model shots fly through where the pillars are drawn; only the floor and
// box rules end shots.
TEST_F(ShotsOnStage, NoCollisionModelNoWalls) {
    const uint32_t flag = stage->collisionFlag;
    stage->collisionFlag = 0;
    CShot* ball = Make(0, V(100, 0, 0), V(1, 0, 0), V(100, 0, 0));
    EXPECT_EQ(ball->HitStage(stage), 0u);
    EXPECT_EQ(ball->position.x, 200.0f);
    CShot* fall = Make(16, V(0, -50, 0), V(0, -1, 0), V(0, -60, 0)); // its tip below the floor
    EXPECT_EQ(fall->HitStage(stage), 1u);
    EXPECT_TRUE(LiveShotsOfType(16).empty());
    ASSERT_EQ(LiveShotsOfType(133).size(), 1u);
    EXPECT_NEAR(LiveShotsOfType(133)[0]->position.y, -110.0f, 1e-3f);
    stage->collisionFlag = flag;
}

// Path effects come at their period along the flight.
TEST_F(ShotsOnStage, PathEffectsAtTheirPeriod) {
    const uint32_t before = CountEffectsOf(42);
    CShot* s = Make(21, V(0, 0, 0), V(0, 0, 1), V(0, 0, 0.1f));
    for (int i = 0; i < 60; ++i) {
        s->step = V(0, 0, 0.1f);
        s->HitStage(stage);
    }
    // Every 0.25 s over 60 frames of 17 ms: four.
    EXPECT_EQ(CountEffectsOf(42) - before, 4u);
}

// The pass over every shot against the stage holds its triangles' bounds; each shot then meets
// the same walls as tested alone: a shot ending exactly on a wall, one brushing it with its
// radius, walls beside a triangle with a NaN corner and one whose indexes lie past the vertices.
TEST_F(ShotsOnStage, ThePassMeetsTheWallsOfEachShotAlone) {
    CollisionStage walls;
    walls.AddWallAtX(50, true);
    walls.AddTriangle(V(60, -10, -10), V(60, 10, -10), V(60, NAN, 10));
    walls.AddRawTriangle(0, 1, 60000);
    walls.AddPillar(V(-40, -20, -40), V(-30, 20, -30));
    CStage* at = walls.Get();
    struct Case {
        uint8_t type;
        CkldVector3 from, step;
    } cases[] = {
        {0, V(40, 0, 0), V(10, 0, 0)},      {22, V(49.5f, 0, 0), V(0, 0, 3)},
        {44, V(46, 0, 0), V(0, 1, 0)},      {4, V(0, 0, 0), V(80, 0, 0)},
        {0, V(55, 0, 0), V(10, 0, 0)},      {0, V(0, 0, -35), V(-60, 0, 0)},
        {4, V(-35, 30, -35), V(0, -60, 0)}, {106, V(-80, 0, -35), V(200, 0, 0)},
        {22, V(0, 0, 0), V(0, 0, 1)},
    };
    auto run = [&](bool pass) {
        for (const Case& c : cases) {
            CShot* s = CreateShot(&c.from, &c.step, 0, c.type, nullptr, nullptr, 0xFFFF);
            EXPECT_NE(s, nullptr);
            if (s) s->step = c.step;
        }
        if (pass) {
            HitShotsOnStage(at);
        } else {
            for (CShot* s : LiveShots())
                s->HitStage(at);
        }
        std::string out;
        for (CShot* s : LiveShots()) {
            char line[160];
            snprintf(line, sizeof line, "t%u p(%a %a %a) s(%a %a %a) r%a\n", unsigned(s->param.type),
                     s->position.x, s->position.y, s->position.z, s->step.x, s->step.y, s->step.z,
                     s->param.radius);
            out += line;
            s->Destroy();
        }
        return out;
    };
    const std::string alone = run(false), inPass = run(true);
    EXPECT_EQ(inPass, alone);
    // The cases meet walls: the beam is cut its radius short of the wall, and of the balls only
    // the one past it flies on.
    EXPECT_NE(alone.find("t4 p(0x0p+0 0x0p+0 0x0p+0) s(0x1.8p+5 "), std::string::npos) << alone;
    EXPECT_EQ(alone.find("t0 "), alone.rfind("t0 ")) << alone;
}
