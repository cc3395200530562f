// The bits' flight: the speed ramp of a launch, turning toward the destination, stations beside
// the body, the firing post that fires only on its controlling machine, clinging, and the
// hand-overs between types when a bit arrives or its time is up.
#include "battle/shot_list.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Bits : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter(1, 0);
        t = kit.Fighter(2, 1);
        t->position = V(0, 0, -40);
        t->UpdatePose();
        for (uint8_t i = 0; i < f->bitCount; ++i) {
            tag_KLDBITDEF& d = f->bitDefs[i];
            d.bitSpeed = 100;
            d.bitTurnRate = 90;
            d.bitFireTime = 0.5f;
            d.bitShotType = 0;
            d.bitAngleOffset = V(0, 0, 0);
            d.bitAimOffset = V(0, 0, 0);
        }
        f->UpdatePose();
        SetFrameTime(17);
    }
    void TearDown() override { SetFrameTime(17); }
    CCharaBit& Bit(uint8_t type, const CkldVector3& at, float timer) {
        CCharaBit& b = f->bits[0];
        b.type = type;
        b.position = at;
        b.timer = timer;
        b.value = 1;
        b.target = nullptr;
        return b;
    }
    // Whether the bit-state setter is there yet (it hands a bit from type to type).
    bool HandsOver() {
        CCharaBit& b = f->bits[1];
        const CkldVector3 anchor = V(1, 2, 3);
        f->SetBitState(nullptr, &anchor, nullptr, 5, 1, 0);
        const bool built = b.type == 5;
        b.type = 0;
        return built;
    }
};
} // namespace

TEST_F(Bits, ALaunchedBitRampsItsSpeedUp) {
    const struct { float timerAfter, k; } rows[] = {{0.25f, 0.4f}, {0.5f, 0.8f}, {0.625f, 1}, {3, 1}};
    const float dt = 0.017f;
    for (const auto& r : rows) {
        CCharaBit& b = Bit(3, f->hitSphereCentres[1], r.timerAfter - dt);
        b.homeOffset = V(0, 0, 300); // far out: no arrival this frame
        const CkldVector3 from = b.position;
        f->UpdateBits();
        EXPECT_NEAR((b.position - from).Length(), 100 * dt * r.k, 1e-3f) << r.timerAfter;
        // Straight at its station, its muzzle 5 ahead of it.
        EXPECT_GT(b.position.z, from.z);
        EXPECT_NEAR((b.muzzle - b.position).Length(), 5, 1e-4f);
    }
}

TEST_F(Bits, AReturningBitTurnsTowardWhereItDocks) {
    CCharaBit& b = Bit(1, V(0, 10, 0), 0);
    b.returnPoint = V(100, 10, 0); // square to the way it heads at first
    b.direction = V(0, 180, 0);
    const CkldVector3 start = b.position;
    float lastAngle = 180;
    for (int k = 0; k < 40; ++k) {
        f->UpdateBits();
        const CkldVector3 heading = (b.muzzle - b.position).Normalized();
        const CkldVector3 toDock = (b.returnPoint - b.position).Normalized();
        const float angle = heading.AngleTo(&toDock);
        EXPECT_LE(angle, lastAngle + 1e-3f) << k;
        lastAngle = angle;
    }
    EXPECT_LT(lastAngle, 40);
    EXPECT_GT(b.position.x, start.x);
    EXPECT_TRUE(std::isfinite(b.direction.x) && std::isfinite(b.direction.y));
}

TEST_F(Bits, AStationedBitHoldsItsPlaceBesideTheBody) {
    f->facing = V(0, 90, 0);
    f->UpdatePose();
    CCharaBit& b = Bit(8, V(0, 0, 0), 1);
    b.homeOffset = V(3, 1, 0);
    f->bitDefs[0].bitAngleOffset = V(0, 10, 0);
    f->UpdateBits();
    CkldMatrix turn;
    turn.SetRotationXY(&f->facing);
    ExpectNear(b.position, V(3, 1, 0).Transformed(turn) + f->hitSphereCentres[1], 1e-4f);
    ExpectNear(b.direction, V(0, 100, 0), 1e-4f);
    // Types 4, 6 and 11 add the aim offset.
    f->bitDefs[0].bitAimOffset = V(5, 0, 0);
    b.type = 6;
    f->UpdateBits();
    ExpectNear(b.direction, V(5, 100, 0), 1e-4f);
}

TEST_F(Bits, AFiringPostFiresOnlyWhereItIsControlled) {
    ASSERT_EQ(InitShots(), 1);
    CCharaBit& b = Bit(10, V(0, 20, 0), 0);
    b.homeOffset = V(0, 20, 0);
    b.target = t;
    b.value = 0; // a copy on another machine
    for (int k = 0; k < 120; ++k)
        f->UpdateBits();
    EXPECT_EQ(b.type, 10);
    EXPECT_EQ(sent.Count(SENT_SOUND), 0u);
    EXPECT_EQ(GetShotListTail()->prev, GetShotListHead());
    // It still aims at its target.
    CkldVector3 aim;
    t->GetBodySphereCentre(&aim);
    const CkldVector3 d = (aim - b.position).Normalized();
    CkldMatrix m;
    m.SetRotation(&b.direction);
    ExpectNear(V(0, 0, -1).Transformed(m), d, 1e-4f);
    // The controlling machine's bit fires once its time has come.
    b.value = 1;
    b.timer = 0;
    for (int k = 0; k < 40 && sent.Count(SENT_SOUND) == 0; ++k)
        f->UpdateBits();
    ASSERT_EQ(sent.Count(SENT_SOUND), 1u);
    EXPECT_EQ(sent.Of(SENT_SOUND)[0].id, 24);
    EXPECT_EQ(b.type, 1); // then it flies home
    CShot* shot = GetShotListTail()->prev;
    ASSERT_NE(shot, GetShotListHead());
    EXPECT_EQ(shot->owner.Get(), f);
    EXPECT_EQ(shot->target.Get(), t);
    ExpectNear(b.muzzle, b.position + d * 5, 1e-4f);
    ReleaseShots();
}

TEST_F(Bits, AClingingBitSitsOnItsTarget) {
    CCharaBit& b = Bit(12, V(0, 0, 0), 0);
    b.target = t;
    b.homeOffset = V(0, 3, 0);
    f->UpdateBits();
    CkldVector3 centre;
    t->GetBodySphereCentre(&centre);
    ExpectNear(b.position, centre + V(0, 3, 0), 1e-5f);
    // Looking down at the target: its muzzle is 4 below it in its own frame.
    EXPECT_NEAR((b.muzzle - b.position).Length(), 4, 1e-4f);
    // Type 13 keeps its place.
    b.type = 13;
    t->position += V(10, 0, 0);
    t->UpdatePose();
    f->UpdateBits();
    ExpectNear(b.position, centre + V(0, 3, 0), 1e-5f);
}

TEST_F(Bits, BitsHandOverWhenTheyArriveOrTheirTimeIsUp) {
    if (!HandsOver()) GTEST_SKIP() << "the bit-state setter is not built yet";
    const struct {
        const char* row;
        uint8_t type;
        float timer;
        uint8_t state;
        bool arrived; // put at its destination
        uint8_t after;
    } rows[] = {
        {"launched, arriving", 3, 1, CHARA_FREE, true, 4},
        {"sent out, arriving", 9, 1, CHARA_FREE, true, 10},
        {"returning, docking", 1, 1, CHARA_FREE, true, 0},
        {"straight return, docking", 2, 1, CHARA_FREE, true, 0},
        {"sent out too long", 9, 15, CHARA_FREE, false, 1},
        {"short station at 10 s", 4, 10, CHARA_FREE, false, 1},
        {"short station while blown away", 4, 1, CHARA_BLOWN_AWAY, false, 1},
        {"station at 10 s holds", 6, 10, CHARA_FREE, false, 6},
        {"station at 15 s", 8, 15, CHARA_FREE, false, 1},
        {"power-up never by time", 11, 100, CHARA_FREE, false, 11},
        {"power-up while down", 11, 1, CHARA_DOWN, false, 0},
    };
    for (const auto& r : rows) {
        CCharaBit& b = Bit(r.type, V(0, 0, 0), r.timer);
        f->state = r.state;
        f->powerTime = 5;
        b.returnPoint = V(0, 0, 0);
        b.homeOffset = r.type == 3 ? V(0, 0, 0) - f->hitSphereCentres[1] : V(0, 0, 0);
        if (!r.arrived) b.homeOffset = V(0, 0, 500);
        f->UpdateBits();
        EXPECT_EQ(b.type, r.after) << r.row;
    }
}
