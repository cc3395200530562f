// Area bursts: the radius by type over their effect's time, the stage quake while they grow, and
// the burst's life tied to its effect.
#include "battle/effect_instance.h"
#include "battle/shot_behaviour.h"
#include "battle/shot_hits.h"
#include "tests/support/shot_kit.h"

#include <gtest/gtest.h>

TEST(ShotArea, RadiusAndQuakeByTypeAndTime) {
    struct Row {
        uint8_t type;
        float t, radius, quake;
    } rows[] = {
        {78, 0.25f, 48, 0.1f},
        {78, 0.5f, 96, 0.1f},
        {78, 3.0f / 2.0f, 96 + 32, 0.1f},
        {79, 0.35f, 216, 0.4f},
        {93, 1.0f, 432 + 178.56f, 0.4f},
        {79, 2.4f, 730 + 326.4f, 0.4f},
        {100, 0.5f, 50, 0.1f},
        {100, 1.0f, 0, 0.1f},
        {129, 0.5f, 57.6f, 0.1f},
        {139, 0.51f, 0, 0.1f},
        {131, 0.5f, 35, 0},
        {132, 0.6f, 0, 0},
        {133, 0.7f, 192, 0.3f},
        {135, 2.4f, 384 + 134.4f, 0.3f},
        {134, 1.4f, 768, 0.4f},
        {136, 0.25f, 50, 0.1f},
        {136, 0.5f, 100, 0.1f},
        {137, 2.4f, 200, 0.1f},
        {138, 0.5f, 120, 0.1f},
        {140, 0.1f, 50, 0.1f},
        {140, 0.2f, 0, 0.1f},
        {141, 0.0f, 284, 0.4f},
        {141, 0.1f, 318, 0.4f},
        {141, 0.2f, 352, 0.4f},
        {141, 0.3f, 64.2857f, 0.4f},
        {141, 0.9f, 450, 0.4f},
        {141, 1.4f, 760, 0.4f},
        {142, 0.17f, 15, 0},
        {143, 0.2f, 15.0f / 0.85f, 0},
        {143, 0.21f, 0, 0},
        // Past 2.4 s nothing reaches, except type 136's lasting ring until 4 s; no quake then.
        {78, 2.41f, 0, 0},
        {136, 3.9f, 100, 0},
        {136, 4.0f, 0, 0},
        // Types that are no area burst have no radius here.
        {0, 0.3f, 0, 0},
    };
    for (const Row& r : rows) {
        float quake = -1;
        EXPECT_NEAR(GetAreaShotRadius(r.type, r.t, &quake), r.radius, 1e-2f) << int(r.type) << " at " << r.t;
        EXPECT_FLOAT_EQ(quake, r.quake) << int(r.type) << " at " << r.t;
    }
}

namespace {
using ShotAreaLife = ShotTest;
} // namespace

// A burst grows with its effect and ends with it; without its effect it ends at once.
TEST_F(ShotAreaLife, BurstFollowsItsEffect) {
    kit.DefineEffect(208, 0.6f); // the effect of type 129
    CShot* burst = Make(129, V(0, 0, 0), V(0, 0, 1));
    CShot* bare = Make(133, V(0, 0, 0), V(0, 0, 1));
    ASSERT_NE(burst->Effect(0), nullptr);
    ASSERT_EQ(bare->Effect(0), nullptr);
    float last = -1;
    uint32_t frames = 0;
    while (!LiveShotsOfType(129).empty() && frames < 100) {
        SetFrameTime(17);
        UpdateEffects();
        UpdateShots();
        EXPECT_TRUE(LiveShotsOfType(133).empty());
        if (LiveShotsOfType(129).empty()) break;
        const float t = burst->Effect(0)->GetTime();
        EXPECT_NEAR(burst->GetRadius(), GetAreaShotRadius(129, t, nullptr), 1e-4f);
        if (t <= 0.5f) {
            EXPECT_GT(burst->GetRadius(), last);
        }
        last = burst->GetRadius();
        ++frames;
    }
    EXPECT_NEAR(float(frames), 0.6f / 0.017f, 2.0f);
}
