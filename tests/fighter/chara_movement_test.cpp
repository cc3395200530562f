// Gathered movement applied against generated stages and other fighters: the arena box and the
// wall bounce, sliding along a wall, landing on a slope, the push out of a pillar, a seam
// between two floor triangles, damaged collision data, the path test and the fighter sweep.
#include "fighter/chara.h"
#include "tests/support/collision_stage.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {
struct Movement : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter();
    }
    // One movement step of the fighter with its gathered displacement, then the push-out.
    void Move(CollisionStage& s, const CkldVector3& d, CChara** others = nullptr, uint8_t count = 0) {
        f->displacement = d;
        f->ApplyMovement(others, count, s.Get());
        f->PushOutOfStage(s.Get());
    }
    // A hard blow-away in flight.
    void BlowAway(CChara* x, uint8_t type, float speed, const CkldVector3& velocity) {
        x->state = CHARA_HIT_STUN;
        x->reactionType = type;
        x->blowSpeed = speed;
        x->velocity = velocity;
    }
};

bool InsideBox(const CChara* f, const CkldVector3& e) {
    return std::isfinite(f->position.x) && std::isfinite(f->position.y) && std::isfinite(f->position.z) &&
           f->position.x - f->radius >= -e.x - 1e-3f && f->position.x + f->radius <= e.x + 1e-3f &&
           f->position.z - f->radius >= -e.z - 1e-3f && f->position.z + f->radius <= e.z + 1e-3f &&
           f->position.y >= -e.y - 1e-3f && f->position.y + f->height <= e.y + 1e-3f;
}
} // namespace

TEST_F(Movement, TheArenaBoxHoldsTheFeetAndTheHead) {
    CollisionStage s(V(100, 50, 100));
    s.DropCollisionModel();
    const struct {
        const char* row;
        CkldVector3 start, step, end;
    } rows[] = {
        {"free", V(0, 0, 0), V(3, -2, 1), V(3, -2, 1)},
        {"low x wall, exactly touching", V(-97, 0, 0), V(-1, 0, 0), V(-98, 0, 0)},
        {"through the high x wall", V(90, 0, 0), V(20, 0, 0), V(98, 0, 0)},
        {"through the low z wall", V(0, 0, -90), V(0, 0, -30), V(0, 0, -98)},
        {"feet exactly on the floor", V(0, -49, 0), V(0, -1, 0), V(0, -50, 0)},
        {"head through the top", V(0, 40, 0), V(0, 5, 0), V(0, 42, 0)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        f->position = r.start;
        Move(s, r.step);
        ExpectNear(f->position, r.end, 1e-4f);
        EXPECT_EQ(f->displacement.LengthSq(), 0) << r.row;
    }
    // A fighter standing still still meets the box.
    f->position = V(120, 0, 0);
    Move(s, V(0, 0, 0));
    EXPECT_FLOAT_EQ(f->position.x, 98);
}

TEST_F(Movement, OnlyAHardBlowAwayBouncesOffAWall) {
    CollisionStage s(V(100, 50, 100));
    s.DropCollisionModel();
    const struct {
        const char* row;
        uint8_t state, type;
        float speed;
        CkldVector3 velocity;
        bool bounces;
        float timer;
        uint8_t typeAfter, role;
    } rows[] = {
        {"at 80 it does not", CHARA_HIT_STUN, 8, 80, V(-1, 0, 0), false, 0, 8, 0},
        {"at 80.5 it does", CHARA_HIT_STUN, 8, 80.5f, V(-1, 0.1f, 0), true, 80.5f, 10, 34},
        {"a fast one is capped at 120", CHARA_HIT_STUN, 8, 200, V(-1, -0.1f, 0), true, 120, 11, 35},
        {"a blow from behind upward", CHARA_HIT_STUN, 9, 100, V(-1, 0.1f, 0), true, 100, 11, 35},
        {"a blow from behind downward", CHARA_HIT_STUN, 9, 100, V(-1, -0.1f, 0), true, 100, 10, 34},
        {"moving away from the wall", CHARA_HIT_STUN, 8, 100, V(1, 0, 0), false, 0, 8, 0},
        {"a light reaction", CHARA_HIT_STUN, 3, 100, V(-1, 0, 0), false, 0, 3, 0},
        {"already blown away", CHARA_BLOWN_AWAY, 8, 100, V(-1, 0, 0), false, 0, 8, 0},
    };
    const CkldVector3 wall = V(1, 0, 0);
    for (const auto& r : rows) {
        BlowAway(f, r.type, r.speed, r.velocity);
        f->state = r.state;
        f->stateTimer = 0;
        EXPECT_EQ(f->BounceOffWall(&wall), r.bounces ? 1u : 0u) << r.row;
        EXPECT_EQ(f->reactionType, r.typeAfter) << r.row;
        if (!r.bounces) continue;
        EXPECT_EQ(f->state, CHARA_BLOWN_AWAY) << r.row;
        EXPECT_FLOAT_EQ(f->stateTimer, r.timer) << r.row;
        EXPECT_EQ(f->motion, f->motionTable[r.role]) << r.row;
        // Reflected off the wall, a unit direction.
        EXPECT_GT(f->velocity.x, 0) << r.row;
        EXPECT_NEAR(f->velocity.Length(), 1, 1e-5f) << r.row;
    }
    // Off the floor: type 9 falling turns upward as type 11.
    BlowAway(f, 9, 90, V(0.3f, -1, 0));
    const CkldVector3 up = V(0, 1, 0);
    EXPECT_EQ(f->BounceOffWall(&up), 1u);
    EXPECT_EQ(f->reactionType, 11);
    EXPECT_GT(f->velocity.y, 0);
    // The box's own walls bounce the same way.
    BlowAway(f, 8, 150, V(-1, 0.2f, 0));
    f->position = V(-97, 0, 0);
    Move(s, V(-5, 0, 0));
    EXPECT_EQ(f->state, CHARA_BLOWN_AWAY);
    EXPECT_FLOAT_EQ(f->position.x, -98);
}

TEST_F(Movement, AFighterWalkingIntoAWallSlidesAlongIt) {
    CollisionStage s;
    s.AddWallAtX(20, true);
    f->position = V(10, 0, 0);
    Move(s, V(0, 0, 0));
    const CkldVector3 bodyOffset = f->hitSphereCentres[1] - f->position;
    for (int frame = 0; frame < 120; ++frame) {
        Move(s, V(0.5f, 0, 0.5f)); // diagonally into the wall
        ASSERT_LE(f->position.x + f->shadowSize.x, 20 + 1e-3f) << "frame " << frame;
    }
    EXPECT_NEAR(f->position.x + f->shadowSize.x, 20, 1e-3f);
    EXPECT_NEAR(f->position.z, 60, 1e-3f); // it kept going along the wall
    // Its body sphere, which effects follow, went with it.
    ExpectNear(f->hitSphereCentres[1] - f->position, bodyOffset, 1e-3f);
}

TEST_F(Movement, AFastMoveIsCutShortOfAThinWall) {
    CollisionStage s;
    s.AddWallAtX(20, true);
    f->position = V(10, 0, 0);
    f->displacement = V(30, 0, 0); // the centre would pass through in one frame
    f->ClipMoveAgainstStage(s.Get());
    // Cut to end a radius before the crossing.
    EXPECT_NEAR(f->displacement.x, 10 - f->radius, 1e-4f);
    // Already closer than a radius: the move turns back.
    f->position = V(19, 0, 0);
    f->displacement = V(5, 0, 0);
    f->ClipMoveAgainstStage(s.Get());
    EXPECT_NEAR(f->displacement.x, 1 - f->radius, 1e-4f);
    // With the stage collision locked out nothing is cut or pushed.
    f->actionLocks = LOCK_STAGE_COLLISION;
    f->displacement = V(30, 0, 0);
    f->ClipMoveAgainstStage(s.Get());
    EXPECT_FLOAT_EQ(f->displacement.x, 30);
    f->position = V(19, 0, 0);
    EXPECT_EQ(f->PushOutOfStage(s.Get()), 0u);
    EXPECT_FLOAT_EQ(f->position.x, 19);
}

TEST_F(Movement, AFallingFighterLandsOnASlope) {
    CollisionStage s;
    s.AddSlope(-50, -20, 50, 20); // rising 0.4 per unit along x
    f->position = V(10, 30, 0);
    f->state = CHARA_RESPAWN_DROP;
    for (int frame = 0; frame < 200; ++frame)
        Move(s, V(0, -1, 0));
    // Standing on the slope (a face this steep counts as floor): the feet rest on it.
    EXPECT_FLOAT_EQ(f->position.x, 10);
    EXPECT_NEAR(f->position.y, -20 + 0.4f * 60, 1e-3f);
    // A landing on a rising face ends the respawn drop.
    EXPECT_EQ(f->state, CHARA_FREE);
}

TEST_F(Movement, AFighterInsideAPillarIsPushedOut) {
    CollisionStage s;
    s.AddPillar(V(-5, -100, -5), V(5, 20, 5));
    f->position = V(6, 0, 0); // its body box reaches 1 into the +x side
    const CkldVector3 before = f->hitSphereCentres[1];
    EXPECT_EQ(f->PushOutOfStage(s.Get()), 1u);
    EXPECT_NEAR(f->position.x, 5 + f->shadowSize.x, 1e-4f);
    EXPECT_NEAR(f->hitSphereCentres[1].x - before.x, f->position.x - 6, 1e-4f);
    // Standing on top: the top face is a floor and holds the feet.
    f->position = V(0, 19, 0);
    EXPECT_EQ(f->PushOutOfStage(s.Get()), 1u);
    EXPECT_NEAR(f->position.y, 20, 1e-4f);
    // Clear of it: nothing.
    f->position = V(30, 0, 0);
    EXPECT_EQ(f->PushOutOfStage(s.Get()), 0u);
}

TEST_F(Movement, ASeamBetweenTwoFloorTrianglesHoldsTheFeetOnce) {
    CollisionStage s;
    s.AddFloor(-10);
    // Walking along the diagonal where the floor's two triangles meet, slightly sinking.
    f->position = V(-40, -10, -40);
    for (int frame = 0; frame < 60; ++frame) {
        Move(s, V(1, -0.2f, 1));
        ASSERT_NEAR(f->position.y, -10, 1e-4f) << "frame " << frame;
    }
    EXPECT_NEAR(f->position.x, 20, 1e-3f);
}

TEST_F(Movement, DamagedCollisionDataMovesNoFighterToNanOrOutOfTheBox) {
    const float big = 3.0e38f, inf = INFINITY, nan = NAN;
    const struct {
        const char* row;
        std::vector<CkldVector3> corners; // three per triangle
        std::vector<uint16_t> raw;        // raw index triples after them
    } rows[] = {
        {"no area", {V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)}, {}},
        {"on a line", {V(-5, 0, 0), V(0, 0, 0), V(5, 0, 0)}, {}},
        {"a sliver", {V(-5, 0, 0), V(5, 1e-7f, 0), V(5, 0, 1e-7f)}, {}},
        {"nan corner", {V(nan, 0, 0), V(1, 0, 0), V(0, 0, 1)}, {}},
        {"infinite corner", {V(inf, 0, 0), V(0, -inf, 0), V(0, 0, 1)}, {}},
        {"huge corners", {V(-big, 0, -big), V(big, 0, -big), V(0, 0, big)}, {}},
        {"indexes past the vertices", {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)}, {0, 1, 900, 65535, 2, 1}},
    };
    for (const auto& r : rows) {
        CollisionStage s(V(60, 30, 60));
        for (size_t k = 0; k + 2 < r.corners.size(); k += 3)
            s.AddTriangle(r.corners[k], r.corners[k + 1], r.corners[k + 2]);
        for (size_t k = 0; k + 2 < r.raw.size(); k += 3)
            s.AddRawTriangle(r.raw[k], r.raw[k + 1], r.raw[k + 2]);
        f->position = V(0, 0, 0);
        f->state = CHARA_FREE;
        const CkldVector3 steps[] = {V(3, -1, 2), V(-40, 5, 0), V(0, -80, 0), V(70, 0, -70), V(0, 90, 0)};
        for (int frame = 0; frame < 50; ++frame) {
            Move(s, steps[frame % 5]);
            ASSERT_TRUE(InsideBox(f, V(60, 30, 60))) << r.row << " frame " << frame;
        }
        CkldVector3 d = V(0, -500, 0);
        f->IsPathBlockedByStage(&d, s.Get());
    }
    // A damaged displacement is dropped whole.
    CollisionStage s(V(60, 30, 60));
    f->position = V(1, 2, 3);
    Move(s, V(nan, 0, 0));
    ExpectNear(f->position, V(1, 2, 3));
    Move(s, V(inf, 0, 0));
    ExpectNear(f->position, V(1, 2, 3));
}

TEST_F(Movement, ThePathTestFindsTheFirstWall) {
    CollisionStage s;
    s.AddWallAtX(20, true);
    f->position = V(0, 0, 0);
    const struct {
        const char* row;
        CkldVector3 d;
        uint32_t blocked;
    } rows[] = {
        {"through the wall", V(30, 0, 0), 1},
        {"short of it", V(15, 0, 0), 0},
        {"away from it", V(-30, 0, 0), 0},
        {"no movement", V(0, 0, 0), 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(f->IsPathBlockedByStage(&r.d, s.Get()), r.blocked) << r.row;
    EXPECT_EQ(f->IsPathBlockedByStage(nullptr, s.Get()), 0u);
    const CkldVector3 through = V(30, 0, 0);
    EXPECT_EQ(f->IsPathBlockedByStage(&through, nullptr), 0u);
    s.DropCollisionModel();
    EXPECT_EQ(f->IsPathBlockedByStage(&through, s.Get()), 0u);
}

TEST_F(Movement, MovingFightersStopWhereTheirBodiesTouch) {
    CollisionStage s;
    CChara* g = kit.Fighter(2, 1);
    const struct {
        const char* row;
        CkldVector3 a, b;   // feet
        CkldVector3 da, db; // this frame's movement
        float gap;          // distance between the body centres after both moved
    } rows[] = {
        {"head on", V(-5, 0, 0), V(5, 0, 0), V(4, 0, 0), V(-4, 0, 0), 4},
        {"catching up from behind", V(-5, 0, 0), V(0, 0, 0), V(6, 0, 0), V(1, 0, 0), 4},
        {"apart", V(-5, 0, 0), V(5, 0, 0), V(-1, 0, 0), V(1, 0, 0), 12},
        {"level bodies at different heights", V(-5, 0, 0), V(5, 3, 0), V(4, 0, 0), V(-4, 0, 0), 5},
    };
    for (const auto& r : rows) {
        f->position = r.a;
        g->position = r.b;
        f->displacement = r.da;
        g->displacement = r.db;
        CChara* others[] = {g, f};
        f->ApplyMovement(&others[0], 1, s.Get());
        g->ApplyMovement(&others[1], 1, s.Get());
        EXPECT_NEAR((f->position - g->position).Length(), r.gap, 1e-3f) << r.row;
    }
    // A fighter in the contact motion is set out to just beyond touching, even when it
    // starts inside the other.
    f->position = V(0, 0, 0);
    g->position = V(1, 0, 0);
    f->SetMotion(f->motionTable[8], 1, 1);
    f->displacement = V(0.5f, 0, 0);
    f->ClipMoveAgainstFighter(g);
    EXPECT_NEAR(f->displacement.x, 1 - 4.01f, 1e-4f);
    // Routine 63 passes through the fighters it has marked.
    f->SetMotion(f->motionTable[0], 1, 1);
    f->state = CHARA_SKILL;
    f->skillId = 63;
    f->skillPhase = 1;
    f->hitMask = g->fighterBit;
    f->displacement = V(10, 0, 0);
    f->ClipMoveAgainstFighter(g);
    EXPECT_FLOAT_EQ(f->displacement.x, 10);
}
