// The step state: a half-second dash toward, away from or around the target, its speed rising
// and falling by time at any frame length, and the step on the spot without a target.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>

namespace {
struct Step : ::testing::Test {
    FighterKit kit;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter(1, 0);
        t = kit.Fighter(2, 1);
        t->position = V(0, 0, -30);
        f->target = t;
    }
    void Start(float angle) {
        f->state = CHARA_STEP;
        f->stepAngle = angle;
        f->stateTimer = 0;
        f->facing = V(0, 0, 0);
        f->position = V(0, 0, 0);
    }
};

// The speed factor at time t into the step.
float Factor(float angle, float t) {
    const bool side = angle != 0 && !(angle > 150 && angle < 210);
    if (side && t < 0.2f) return 5 * t;
    if (t < 0.05f) return 20 * t;
    if (t > 0.3f) return t < 0.5f ? (0.5f - t) * 5 : 0;
    return 1;
}
} // namespace

TEST_F(Step, EachStepFollowsItsSpeedProfileAndEndsAtHalfASecond) {
    const struct {
        const char* row;
        float angle, speed;
        CkldVector3 way; // the direction it goes, toward the target at -z
    } rows[] = {
        {"front", 0, 110, V(0, 0, -1)},
        {"back", 180, 260, V(0, 0, 1)},
        {"side", 90, 90, V(-1, 0, 0)},
        {"other side", 270, 90, V(1, 0, 0)},
    };
    for (uint32_t ms : {1u, 17u, 34u}) {
        SetFrameTime(ms);
        const float dt = float(ms) * 0.001f;
        for (const auto& r : rows) {
            Start(r.angle);
            uint32_t frames = 0, result = 0;
            float travelled = 0, expected = 0;
            while (!result && frames < 2000) {
                f->displacement = V(0, 0, 0);
                result = UpdateStepState(f);
                ++frames;
                const float t = float(frames) * dt;
                expected += r.speed * Factor(r.angle, t) * dt;
                travelled += f->displacement.Length();
                // Along the expected way (sides by their sign only).
                if (f->displacement.Length() > 1e-4f) {
                    EXPECT_GT(f->displacement.Normalized().Dot(&r.way), 0.99f)
                        << r.row << " at " << ms << " frame " << frames;
                }
            }
            EXPECT_EQ(result, 1u) << r.row << " at " << ms;
            EXPECT_NEAR(float(frames) * dt, 0.5f, dt + 1e-4f) << r.row << " at " << ms;
            EXPECT_NEAR(travelled, expected, 0.01f * expected) << r.row << " at " << ms;
            EXPECT_FLOAT_EQ(f->stateTimer, 0) << r.row;
            EXPECT_NEAR(f->velocity.Length(), r.speed, 1e-3f) << r.row;
        }
    }
    SetFrameTime(17);
}

TEST_F(Step, ItsProfileAtFixedTimes) {
    const struct {
        float angle, t, factor;
    } rows[] = {
        {0, 0.025f, 0.5f},
        {0, 0.05f, 1},
        {0, 0.2f, 1},
        {0, 0.3f, 1},
        {0, 0.4f, 0.5f},
        {180, 0.01f, 0.2f},
        {90, 0.1f, 0.5f},
        {90, 0.19f, 0.95f},
        {90, 0.25f, 1},
        {90, 0.45f, 0.25f},
        // A frame that ends past the half second moves no farther, and never backward.
        {0, 0.52f, 0},
    };
    SetFrameTime(1);
    for (const auto& r : rows) {
        Start(r.angle);
        f->stateTimer = r.t - 0.001f;
        f->displacement = V(0, 0, 0);
        UpdateStepState(f);
        const float want = f->velocity.Length() * r.factor * 0.001f;
        EXPECT_NEAR(f->displacement.Length(), want, 1e-4f * want + 1e-7f) << r.angle << " at " << r.t;
    }
    SetFrameTime(17);
}

TEST_F(Step, WithoutATargetItStepsOnTheSpotUntilItsMotionEnds) {
    f->target = nullptr;
    Start(0);
    f->SetMotion(f->motionTable[11], 1, 1); // a motion of 1.5 s
    f->displacement = V(0, 0, 0);
    EXPECT_EQ(UpdateStepState(f), 0u);
    EXPECT_FLOAT_EQ(f->displacement.Length(), 0);
    f->motionTime = f->GetMotionLength();
    EXPECT_EQ(UpdateStepState(f), 1u);
    EXPECT_FLOAT_EQ(f->stateTimer, 0);
}
