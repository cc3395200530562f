// The lock-on target on the pad: taken, switched to the next opponent still standing (and when
// the target goes down), kept when none stands, released by a long hold; opponents switched
// away from while a charged shot is held are kept for it.
#include "fighter/player_chara.h"
#include "tests/support/pad_fixture.h"

#include <gtest/gtest.h>

namespace {
class PadTarget : public PadFixture {
  protected:
    CChara* list[3] = {};
    void SetUp() override {
        PadFixture::SetUp();
        list[0] = opponent;
        list[1] = AddFighter(2, 2, 1);
        list[2] = AddFighter(3, 3, 1);
        ASSERT_NE(list[1], nullptr);
        ASSERT_NE(list[2], nullptr);
    }
    // An input record as the input layer leaves it after one poll.
    static CPlayerInput Record(uint16_t pressed, uint16_t held, float lockHold = 0) {
        CPlayerInput in{};
        in.pressed = pressed;
        in.held = held | pressed;
        in.direction = -1;
        for (float& t : in.pressTimers)
            t = 1;
        in.holdTimers[9] = lockHold;
        return in;
    }
    void Select(uint16_t pressed, uint16_t held = 0, float lockHold = 0, uint8_t count = 3) {
        CPlayerInput in = Record(pressed, held, lockHold);
        player->SelectTarget(&in, &cameras[0], list, count, 0);
    }
};
const uint16_t kLock = 1 << 9, kDescend = 1 << 10, kRise = 1 << 11;
} // namespace

TEST_F(PadTarget, LockOnAndSwitching) {
    Select(kLock);
    EXPECT_EQ(player->target.Get(), list[0]) << "the first when none is near";
    player->target = nullptr;
    player->nearTarget = list[2];
    Select(kLock);
    EXPECT_EQ(player->target.Get(), list[2]) << "the near one";
    Select(kLock);
    EXPECT_EQ(player->target.Get(), list[0]) << "past the last: the first";
    Select(kLock);
    EXPECT_EQ(player->target.Get(), list[1]);
    // A target that goes down is switched without a press; one that is down is stepped over.
    list[2]->state = CHARA_DOWN;
    list[1]->hp = 0;
    Select(0);
    EXPECT_EQ(player->target.Get(), list[0]) << "over the downed one, then wrapped to the first untested";
    // With every opponent down the target stays.
    list[0]->state = CHARA_DOWN;
    Select(kLock);
    EXPECT_EQ(player->target.Get(), list[0]);
    // Nothing to switch to in an empty list; a lone opponent is taken.
    list[0]->state = CHARA_FREE;
    Select(kLock, 0, 0, 1);
    EXPECT_EQ(player->target.Get(), list[0]);
    player->target = nullptr;
    player->nearTarget = nullptr;
    Select(kLock, 0, 0, 0);
    EXPECT_EQ(player->target.Get(), nullptr);
}

TEST_F(PadTarget, ReleaseAndLevelTheCamera) {
    player->target = list[1];
    cameras[0].angles.x = 20;
    Select(0, kLock, 0.9f);
    EXPECT_EQ(player->target.Get(), list[1]) << "held under a second";
    Select(0, kLock, 1.0f);
    EXPECT_EQ(player->target.Get(), nullptr) << "released";
    EXPECT_EQ(cameras[0].angles.x, 0.0f);
    const CkldVector3 ahead = cameras[0].eye + cameras[0].direction.Normalized() * 20.0f;
    EXPECT_LT((cameras[0].lookAt - ahead).Length(), 1e-3f);
    // Both height buttons without a target turn the camera to the fighter's heading.
    player->facing.y = 123;
    cameras[0].angles.x = 15;
    Select(0, kDescend | kRise);
    EXPECT_EQ(cameras[0].angles.y, 123.0f);
    EXPECT_EQ(cameras[0].angles.x, 0.0f);
    // A held fighter's holder is always its target.
    player->target = list[0];
    player->owner = list[2];
    Select(kLock);
    EXPECT_EQ(player->target.Get(), list[2]);
    player->owner = nullptr;
}

TEST_F(PadTarget, BusyStatesKeepTheTargetButDownAndStunDoNot) {
    player->target = list[0];
    player->state = CHARA_MELEE;
    Select(kLock);
    EXPECT_EQ(player->target.Get(), list[0]) << "busy";
    for (uint8_t s : {CHARA_HIT_STUN, CHARA_BLOWN_AWAY, CHARA_DOWN, CHARA_FINISHER_HOLD}) {
        player->state = s;
        player->target = list[0];
        Select(kLock);
        EXPECT_EQ(player->target.Get(), list[1]) << int(s);
    }
}

TEST_F(PadTarget, ChargedShotKeepsTheTargetsSwitchedAway) {
    player->state = CHARA_FINISHER_HOLD;
    player->target = list[0];
    Select(kLock);
    Select(kLock);
    EXPECT_EQ(player->target.Get(), list[2]);
    EXPECT_EQ(player->extraTargets[0].Get(), list[0]);
    EXPECT_EQ(player->extraTargets[1].Get(), list[1]);
    Select(kLock);
    EXPECT_EQ(player->target.Get(), list[0]);
    EXPECT_EQ(player->extraTargets[2].Get(), list[2]);
    Select(kLock);
    EXPECT_EQ(player->extraTargets[3].Get(), nullptr) << "each one once";
    // With all six taken by others, a further one is not marked.
    for (CCharaLink& e : player->extraTargets)
        e = list[1];
    player->target = list[0];
    Select(kLock);
    for (const CCharaLink& e : player->extraTargets)
        EXPECT_EQ(e.Get(), list[1]);
    // Outside the hold nothing is marked.
    for (CCharaLink& e : player->extraTargets)
        e = nullptr;
    player->state = CHARA_FREE;
    player->SetMotion(player->motionTable[0], 1, 1);
    Select(kLock);
    EXPECT_EQ(player->extraTargets[0].Get(), nullptr);
}

// The same through the real pad: a press of the lock-on button takes the next opponent.
TEST_F(PadTarget, LockOnButtonThroughThePad) {
    player->target = list[0];
    Tap({PAD_KEY_LOCK});
    EXPECT_EQ(player->target.Get(), list[1]);
    Hold({PAD_KEY_LOCK}, 65);
    EXPECT_EQ(player->target.Get(), nullptr) << "released after a second";
}
