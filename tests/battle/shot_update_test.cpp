// One frame of a shot by category, stepped at 1, 17 and 34 ms: straight and homing flight with
// its turn rate (a target straight behind included), the speed rules of single types, beams
// growing to their length and fading, what ends and what never does by time.
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/shot_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct ShotFlight : ShotTest {
    // One battle frame of the shots alone: their update, then the stage pass that moves them.
    static void Frame(uint32_t ms) {
        SetFrameTime(ms);
        UpdateShots();
        HitShotsOnStage(nullptr);
    }
    static void Frames(uint32_t n, uint32_t ms) {
        for (uint32_t i = 0; i < n; ++i)
            Frame(ms);
    }
    static bool Finite(const CkldVector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
};

const uint32_t FrameTimes[] = {1, 17, 34};
} // namespace

TEST_F(ShotFlight, StraightShotsCoverSpeedTimesTime) {
    for (uint32_t ms : FrameTimes) {
        SCOPED_TRACE(ms);
        CShot* s = Make(2, V(0, 0, 0), V(0, 0, -1)); // 180 units per second, no target
        const uint32_t frames = 340 / ms;
        Frames(frames, ms);
        EXPECT_NEAR(s->position.z, -180.0f * float(frames * ms) * 0.001f, 0.01f);
        EXPECT_NEAR(s->param.lifetime, 10.0f - float(frames * ms) * 0.001f, 1e-3f);
        ASSERT_EQ(s->trail.count, 5);
        EXPECT_NEAR(s->trail.points[0].z, s->position.z - s->step.z, 1e-4f);
        s->Destroy();
    }
}

// A homing shot turns by its rate a frame, whichever side the target is on, also straight
// behind, and flies at the target once it has turned.
TEST_F(ShotFlight, HomingTurnsByItsRateTowardTheTarget) {
    struct Row {
        const char* where;
        CkldVector3 feet; // body sphere 4 above
    } rows[] = {
        {"to the right", V(2000, -4, 0)}, {"above", V(0, 1996, 0)}, {"straight behind", V(0, -4, 2000)}};
    for (const Row& r : rows)
        for (uint32_t ms : FrameTimes) {
            SCOPED_TRACE(r.where);
            SCOPED_TRACE(ms);
            CChara* target = FighterAt(r.feet.x, r.feet.y, r.feet.z, 1);
            const CkldVector3 start = V(0, 0, -1);
            CShot* s = Make(0, V(0, 0, 0), start, 0, nullptr, target); // 200 degrees a second
            Frame(ms);
            ASSERT_TRUE(Finite(s->direction));
            EXPECT_NEAR(s->direction.AngleTo(&start), 200.0f * float(ms) * 0.001f, 0.05f);
            EXPECT_NEAR(s->direction.Length(), 1.0f, 1e-4f);
            Frames(1200 / ms, ms);
            const CkldVector3 toTarget = V(r.feet.x, r.feet.y + 4, r.feet.z) - s->position;
            EXPECT_LT(s->direction.AngleTo(&toTarget), 1.0f);
            EXPECT_TRUE(Finite(s->position));
            s->Destroy();
        }
}

// Type 3 turns faster near the start of its flight; type 9 ignores its target at first,
// crawls, then stands still from 3.7 s down to 3.1 s of its life.
TEST_F(ShotFlight, TurnAndSpeedRulesOfSingleTypes) {
    CChara* target = FighterAt(100, -4, 0, 1);
    const CkldVector3 start = V(0, 0, -1);
    CShot* fast = Make(3, V(0, 0, 0), start, 0, nullptr, target);
    Frame(17);
    // At 3.983 s left the rate is 500 x (1 + 2 x 0.017).
    EXPECT_NEAR(fast->direction.AngleTo(&start), 500.0f * 1.034f * 0.017f, 0.05f);

    CShot* slow = Make(9, V(0, 0, 0), start, 0, nullptr, target);
    Frame(17);
    EXPECT_NEAR(slow->direction.AngleTo(&start), 0.0f, 1e-4f);
    EXPECT_NEAR(slow->step.Length(), 200.0f * 0.25f * 0.017f, 1e-4f);
    while (slow->param.lifetime > 3.6f)
        Frame(17);
    EXPECT_EQ(slow->step.Length(), 0.0f);
    const CkldVector3 held = slow->position;
    while (slow->param.lifetime - 0.017f >= 3.1f) {
        Frame(17);
        EXPECT_EQ(slow->step.Length(), 0.0f) << slow->param.lifetime;
    }
    EXPECT_EQ(slow->position.z, held.z);
    Frame(17);
    EXPECT_NEAR(slow->step.Length(), 200.0f * 0.017f, 1e-4f);
}

// Shots seen through their effects start from standstill and reach their speed in a third of a
// second; some start at one and a half times it.
TEST_F(ShotFlight, EffectShotsRampTheirSpeed) {
    struct Row {
        uint8_t type;
        float atStart, atSixth; // factors of the speed
    } rows[] = {{17, 0.051f, 0.5f}, {97, 1.5f - 0.5f * 0.051f, 1.25f}, {25, 1.0f, 1.0f}, {113, 1.0f, 1.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        CShot* s = Make(r.type, V(0, 0, 0), V(0, 0, -1));
        const float speed = s->param.speed;
        Frame(17);
        EXPECT_NEAR(s->step.Length(), speed * r.atStart * 0.017f, 0.01f);
        while (GetShotParam(r.type)->lifetime - s->param.lifetime < 1.0f / 6.0f - 1e-4f)
            Frame(1);
        EXPECT_NEAR(s->step.Length(), speed * r.atSixth * 0.001f, 0.002f);
        Frames(400, 1);
        EXPECT_NEAR(s->step.Length(), speed * 0.001f, 1e-4f);
        s->Destroy();
    }
}

// A beam grows along its full vector and then holds it exactly; after its time it either leaves
// its follow-up at its tip or keeps its length and loses radius at 10 a second.
TEST_F(ShotFlight, BeamsGrowHoldAndFade) {
    kit.DefineEffect(12, 3.0f); // the blast's own effect
    for (uint32_t ms : FrameTimes) {
        SCOPED_TRACE(ms);
        CShot* bang = Make(5, V(0, 0, 0), V(0, 0, -1));   // 750 long at 500 a second, 2 s
        CShot* fade = Make(94, V(10, 0, 0), V(0, 0, -1)); // 1200 long at 600 a second, 5 s
        EXPECT_EQ(bang->direction.z, -750.0f);
        Frame(ms);
        EXPECT_NEAR(bang->step.z, -500.0f * float(ms) * 0.001f, 1e-3f);
        EXPECT_EQ(bang->position.z, 0.0f); // a beam stays at its start
        Frames(1600 / ms, ms);
        EXPECT_EQ(bang->step.z, -750.0f);
        EXPECT_EQ(bang->step.x, 0.0f);
        Frames(500 / ms, ms);
        ASSERT_EQ(LiveShotsOfType(5).size(), 0u);
        std::vector<CShot*> blast = LiveShotsOfType(133);
        ASSERT_EQ(blast.size(), 1u);
        EXPECT_NEAR(blast[0]->position.z, -750.0f, 1e-3f);
        blast[0]->Destroy();

        while (fade->param.lifetime > 0.0f)
            Frame(ms);
        EXPECT_EQ(fade->step.z, -1200.0f);
        const float radius = fade->param.radius;
        Frame(ms);
        EXPECT_NEAR(fade->param.radius, radius - 10.0f * float(ms) * 0.001f, 1e-4f);
        EXPECT_EQ(fade->step.z, -1200.0f);
        Frames(600 / ms, ms);
        EXPECT_EQ(LiveShotsOfType(94).size(), 0u);
        ClearShots();
    }
}

// What ends by time and what does not: a marker made with no lifetime stays, the seeker only
// ends when its lifetime is taken, a shield lasts its 15 s, a shot killed ends at its next
// update; an area burst without its effect ends at once.
TEST_F(ShotFlight, WhatEndsByItsTime) {
    CShot* marker = Make(144, V(0, 0, 0), V(0, 0, 1));
    CShot* seeker = Make(91, V(0, 0, 0), V(0, 0, 1));
    CShot* shield = Make(62, V(0, 0, 0), V(0, 0, 1));
    CShot* killed = Make(2, V(0, 0, 0), V(0, 0, 1));
    CShot* blast = Make(133, V(0, 0, 0), V(0, 0, 1));
    killed->Kill();
    Frame(17);
    EXPECT_EQ(LiveShots(), (std::vector<CShot*>{marker, seeker, shield}));
    (void)blast;
    Frames(880, 17);
    EXPECT_EQ(LiveShots(), (std::vector<CShot*>{marker, seeker, shield}));
    Frames(2, 17);
    EXPECT_EQ(LiveShots(), (std::vector<CShot*>{marker, seeker}));
    EXPECT_LE(marker->param.lifetime, 0.0f);
    seeker->Kill();
    Frame(17);
    EXPECT_EQ(LiveShots(), (std::vector<CShot*>{marker}));
}

// Re-hit timers run down while a fighter may still be hit and freeze once it has had them all.
TEST_F(ShotFlight, RehitTimersFreezeAtTheLastHit) {
    CShot* s = Make(4, V(0, 0, 0), V(0, 0, -1)); // six hits
    s->hitTimers[3] = 0.2f;
    s->hitCounts[3] = 5;
    s->hitTimers[4] = 0.2f;
    s->hitCounts[4] = 6;
    Frame(17);
    EXPECT_NEAR(s->hitTimers[3], 0.183f, 1e-5f);
    EXPECT_EQ(s->hitTimers[4], 0.2f);
}

// The ring grows from 20 to 360 over its first second and then holds; the drain field closes
// once 1.5 s are left.
TEST_F(ShotFlight, RadiiThatGrowAndShrinkWithTime) {
    for (uint32_t ms : FrameTimes) {
        SCOPED_TRACE(ms);
        CShot* ring = Make(32, V(0, 0, 0), V(0, 0, 1));
        CShot* field = Make(65, V(0, 0, 0), V(0, 0, 1));
        Frames(500 / ms, ms);
        const float elapsed = float(500 / ms * ms) * 0.001f;
        EXPECT_NEAR(ring->GetRadius(), elapsed * 340.0f + 20.0f, 0.1f);
        EXPECT_EQ(field->GetRadius(), 100.0f);
        Frames(600 / ms, ms);
        EXPECT_EQ(ring->GetRadius(), 360.0f);
        while (field->param.lifetime > 1.5f)
            Frame(ms);
        EXPECT_EQ(field->GetRadius(), 0.0f);
        ClearShots();
    }
}
