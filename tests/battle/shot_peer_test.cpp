// The host's shot messages on a peer: the copy made with the host's serial through the same
// checks as a shot made here, the beams' full-length direction taken once, the fighter slots,
// and the launches and ends found by serial.
#include "battle/shot_list.h"
#include "battle/shot_peer.h"
#include "fighter/chara.h"
#include "tests/support/shot_kit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Four fighters fill slots 0 to 3, and Receive passes that table to CreatePeerShot, which turns
// the slot numbers of a message into fighters.
struct PeerShots : ShotTest {
    CChara* slots[4] = {};
    void SetUp() override {
        ShotTest::SetUp();
        for (uint8_t i = 0; i < 4; ++i)
            slots[i] = FighterAt(float(i) * 50, 0, 0, i, i);
    }
    // The defaults describe a plain message: a unit direction along -z and all four slots in play.
    // A smaller count puts the higher slots out of reach although the table still holds fighters
    // there.
    CShot* Receive(uint8_t type, uint8_t owner, uint8_t target, uint16_t serial, float value = 0,
                   const float* direction = nullptr, uint8_t count = 4) {
        static const float at[3] = {1, 2, 3}, forward[3] = {0, 0, -1};
        return CreatePeerShot(at, direction ? direction : forward, value, type, owner, target, serial, slots,
                              count);
    }
};
} // namespace

TEST_F(PeerShots, CopiesGoThroughTheChecksOfAShotMadeHere) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float badDirection[3] = {nan, 0, 1};
    const float farDirection[3] = {0, inf, 0};
    struct Row {
        const char* name;
        uint8_t type, owner, target;
        uint16_t serial;
        float value;
        const float* direction;
        uint8_t count;
        bool made;
    } rows[] = {
        {"a shot of slot 1 at slot 2", 0, 1, 2, 500, 0, nullptr, 4, true},
        {"no owner, no target", 0, 255, 255, 501, 0, nullptr, 4, true},
        {"slot numbers of 4 and more name no one", 0, 4, 200, 502, 0, nullptr, 4, true},
        {"a slot past the battle's count", 0, 3, 3, 503, 0, nullptr, 2, true},
        {"type 149", 149, 1, 2, 504, 0, nullptr, 4, false},
        {"type 255", 255, 1, 2, 505, 0, nullptr, 4, false},
        {"the automatic serial", 0, 1, 2, 0xFFFF, 0, nullptr, 4, false},
        {"a direction that is not a number", 0, 1, 2, 506, 0, badDirection, 4, false},
        {"an infinite direction", 4, 1, 2, 507, 0, farDirection, 4, false},
        {"an infinite value", 4, 1, 2, 508, inf, nullptr, 4, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CShot* s = Receive(r.type, r.owner, r.target, r.serial, r.value, r.direction, r.count);
        EXPECT_EQ(s != nullptr, r.made);
        if (!s) continue;
        EXPECT_EQ(s->GetSerial(), r.serial);
        EXPECT_EQ(s->position.z, 3.0f);
        // The expected fighter follows the count, not the table. With slot 3 and a count of 2 the
        // result is null even though slots[3] is filled, and the shot is still made, without owner
        // or target.
        CChara* owner = r.owner < r.count ? slots[r.owner] : nullptr;
        CChara* target = r.target < r.count ? slots[r.target] : nullptr;
        EXPECT_EQ(s->owner.Get(), owner);
        EXPECT_EQ(s->GetTarget(), target);
    }
    EXPECT_EQ(ShotSerialCounter, 0); // the peer's own counter is not used
    // The live-shot limit holds for the peer's copies too.
    while (GetLiveShotCount() < SHOT_LIVE_LIMIT)
        ASSERT_NE(Receive(2, 255, 255, 1), nullptr);
    // The loop fills the list with copies that share serial 1, so a repeated serial is accepted.
    // This last copy fails because the list is full.
    EXPECT_EQ(Receive(2, 255, 255, 2), nullptr);
}

// The host announces a beam with its direction at full length; the copy has the same length.
TEST_F(PeerShots, BeamsKeepTheHostsLength) {
    // The set-up turns a unit direction into 1600 for type 4 at strength 1. This one arrives at
    // that length already, and multiplying it again would give 1600 * 1600 = 2560000.
    const float full[3] = {0, 0, -1600};
    CShot* charged = Receive(4, 0, 1, 7, 1.0f, full);
    ASSERT_NE(charged, nullptr);
    EXPECT_NEAR(charged->direction.Length(), 1600.0f, 1e-2f);
    const float plain[3] = {0, 0, -750};
    EXPECT_NEAR(Receive(5, 0, 1, 8, 0, plain)->direction.Length(), 750.0f, 1e-2f);
    // A direction of length 1 (0.36 + 0.64) on a type that is not a beam must come through
    // unscaled.
    const float unit[3] = {0.6f, 0, -0.8f};
    EXPECT_NEAR(Receive(0, 0, 1, 9, 0, unit)->direction.x, 0.6f, 1e-6f);
}

TEST_F(PeerShots, LaunchesAndEndsFindTheirCopy) {
    CShot* orb = Receive(10, 0, 255, 40);
    Receive(10, 0, 255, 41);
    sent.Clear();
    EXPECT_EQ(LaunchPeerShot(40), 1u);
    // The radius of 3 shows that the launch reached the shot with serial 40 itself, as the return
    // value alone gives just the number found.
    EXPECT_EQ(orb->GetRadius(), 3.0f);
    EXPECT_EQ(LaunchPeerShot(42), 0u);
    EXPECT_EQ(DestroyPeerShot(41), 1u);
    EXPECT_EQ(DestroyPeerShot(41), 0u);
    EXPECT_EQ(LiveShots(), std::vector<CShot*>{orb});
    // Once the shot list is released, late messages must still be harmless: launching and ending
    // find 0 shots, and creating returns null.
    ReleaseShots();
    EXPECT_EQ(LaunchPeerShot(40), 0u);
    EXPECT_EQ(DestroyPeerShot(40), 0u);
    EXPECT_EQ(Receive(0, 0, 1, 50), nullptr);
}
