// Animation controller timelines: events, speeds, reset, looping and track blending.
#include "platform/formats/xfile_anim.h"
#include "tools/writers/xfile_writer.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Sample model frames: 0 Root, 1 Body, 2 Arm, 3 Tail. Walk (1 s): Arm x 1 -> 3 -> 1,
// Body turning 90 degrees about y; Run (2 s): Arm x 5 -> 11.
struct Fixture {
    XFileData file = XSampleModel();
    XAnimController c;
    std::vector<XMatrix> frames;
    Fixture() {
        XAnimCreate(file, c, 4);
        for (const XFrame& f : file.frames)
            frames.push_back(f.transform);
    }
    void Advance(double dt) { XAnimAdvanceTime(c, dt, frames.data()); }
    float ArmX() const { return frames[2].m[12]; }
};

} // namespace

TEST(XAnim, NoAnimationNoController) {
    XFileData d = XSampleModel();
    d.animationSets.clear();
    XAnimController c;
    EXPECT_EQ(XAnimCreate(d, c), 0);
    Fixture f;
    EXPECT_EQ(XAnimSetCount(f.c), 2u);
    EXPECT_DOUBLE_EQ(XAnimSetPeriod(f.c, 0), 1.0);
    EXPECT_DOUBLE_EQ(XAnimSetPeriod(f.c, 1), 2.0);
    EXPECT_DOUBLE_EQ(XAnimSetPeriod(f.c, 2), 0.0);
    EXPECT_STREQ(XAnimSetName(f.c, 1), "Run");
}

TEST(XAnim, PlaysLoopsAndFollowsSpeed) {
    Fixture f;
    struct Row {
        double dt;
        float speed;
        float armX;
    };
    // Track 0 plays Walk; the position moves by dt x speed and wraps at 1 s.
    const Row rows[] = {
        {0.0, 1, 1.0f}, {0.25, 1, 2.0f}, {0.25, 1, 3.0f}, {0.25, 2, 1.0f}, {0.25, 1, 2.0f}, {0.5, 0, 2.0f},
    };
    for (const Row& r : rows) {
        XAnimSetTrackSpeed(f.c, 0, r.speed);
        f.Advance(r.dt);
        EXPECT_NEAR(f.ArmX(), r.armX, 1e-5) << f.c.tracks[0].position;
    }
    // The body turns 90 degrees about y over the second; 1.25 s loops to a quarter of it.
    XAnimSetTrackSpeed(f.c, 0, 1);
    XAnimSetTrackPosition(f.c, 0, 1.25);
    f.Advance(0.0);
    EXPECT_NEAR(std::fabs(f.frames[1].m[0]), std::cos(22.5 * M_PI / 180), 1e-4);
    EXPECT_FLOAT_EQ(f.frames[1].m[14], 2.0f);
    // Frames no track animates keep their matrix.
    EXPECT_FLOAT_EQ(f.frames[0].m[13], 1.0f);
}

TEST(XAnim, CrossFadeWeightsOverTime) {
    // The cross-fade the skinned model uses: old track 0 fades out and stops at 0.15 s,
    // new track 1 ramps speed and weight from 0 to 1 over 0.15 s.
    Fixture f;
    XAnimSetTrackSet(f.c, 1, 1);
    XAnimSetTrackWeight(f.c, 1, 0.0f);
    XAnimSetTrackSpeed(f.c, 1, 0.0f);
    XAnimResetTime(f.c);
    XAnimKeyTrackEnable(f.c, 0, false, 0.15);
    XAnimSetTrackSpeed(f.c, 0, 0.0f);
    XAnimKeyTrackWeight(f.c, 0, 0.0f, 0.0, 0.15);
    XAnimSetTrackEnable(f.c, 1, true);
    XAnimKeyTrackSpeed(f.c, 1, 1.0f, 0.0, 0.15);
    XAnimKeyTrackWeight(f.c, 1, 1.0f, 0.0, 0.15);
    XAnimSetTrackPosition(f.c, 1, 0.0);
    struct Row {
        double time;
        float oldWeight, newWeight, newSpeed;
        bool oldEnabled;
        double newPosition;
    };
    const Row rows[] = {
        {0.05, 2 / 3.0f, 1 / 3.0f, 1 / 3.0f, true, 0.05 / 3},
        {0.10, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f, true, 0.05 / 3 + 0.1 / 3},
        {0.15, 0.0f, 1.0f, 1.0f, false, 0.05 / 3 + 0.1 / 3 + 0.05},
        {0.20, 0.0f, 1.0f, 1.0f, false, 0.05 / 3 + 0.1 / 3 + 0.1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.time);
        f.Advance(0.05);
        EXPECT_NEAR(f.c.globalTime, r.time, 1e-9);
        EXPECT_NEAR(f.c.tracks[0].weight, r.oldWeight, 1e-5);
        EXPECT_NEAR(f.c.tracks[1].weight, r.newWeight, 1e-5);
        EXPECT_NEAR(f.c.tracks[1].speed, r.newSpeed, 1e-5);
        EXPECT_EQ(f.c.tracks[0].enabled, r.oldEnabled);
        EXPECT_NEAR(f.c.tracks[1].position, r.newPosition, 1e-6);
        EXPECT_DOUBLE_EQ(f.c.tracks[0].position, 0.0);
    }
    EXPECT_TRUE(f.c.events.empty());
}

TEST(XAnim, ResetKeepsPendingEvents) {
    Fixture f;
    XAnimKeyTrackWeight(f.c, 0, 0.0f, 1.0, 0.0);
    f.Advance(0.6);
    XAnimResetTime(f.c);
    EXPECT_DOUBLE_EQ(f.c.globalTime, 0.0);
    ASSERT_EQ(f.c.events.size(), 1u);
    EXPECT_NEAR(f.c.events[0].start, 0.4, 1e-9);
    f.Advance(0.3);
    EXPECT_FLOAT_EQ(f.c.tracks[0].weight, 1.0f);
    f.Advance(0.2);
    EXPECT_FLOAT_EQ(f.c.tracks[0].weight, 0.0f);
    // Unkeying drops a track's events; a full event list refuses more.
    XAnimKeyTrackEnable(f.c, 1, true, 5.0);
    XAnimUnkeyAllTrackEvents(f.c, 1);
    EXPECT_TRUE(f.c.events.empty());
    XAnimController small;
    XAnimClone(f.c, 0, 0, 0, 1, small);
    EXPECT_EQ(XAnimKeyTrackEnable(small, 0, true, 1.0), 1);
    EXPECT_EQ(XAnimKeyTrackEnable(small, 0, true, 1.0), 0);
    EXPECT_EQ(XAnimKeyTrackEnable(small, 9, true, 1.0), 0);
}

TEST(XAnim, TracksBlendByWeightOverTheTracksThatAnimateAFrame) {
    Fixture f;
    XAnimSetTrackSet(f.c, 1, 1);
    XAnimSetTrackEnable(f.c, 1, true);
    struct Row {
        float w0, w1;
        float armX;
    };
    // Walk gives Arm x 1 and Run 5 at time 0; the body only Walk animates.
    const Row rows[] = {{1, 1, 3.0f}, {1, 0, 1.0f}, {0.25f, 0.75f, 4.0f}, {0, 1, 5.0f}, {2, 2, 3.0f}};
    for (const Row& r : rows) {
        XAnimSetTrackWeight(f.c, 0, r.w0);
        XAnimSetTrackWeight(f.c, 1, r.w1);
        f.Advance(0.0);
        EXPECT_NEAR(f.ArmX(), r.armX, 1e-5);
        if (r.w0 > 0) {
            EXPECT_NEAR(f.frames[1].m[14], 2.0f, 1e-6);
        }
    }
    // Clones keep their own time.
    XAnimController other;
    ASSERT_EQ(XAnimClone(f.c, 0, 0, 0, 0, other), 1);
    XAnimAdvanceTime(other, 0.5, nullptr);
    EXPECT_DOUBLE_EQ(f.c.tracks[0].position, 0.0);
    EXPECT_DOUBLE_EQ(other.tracks[0].position, 0.5);
}

TEST(XAnim, RealFileRotationKeysMatchTheFrameMatrices) {
    // In anim_test.x the first key of joint1 is its rest pose: the file's quaternions
    // describe the conjugate of the row-vector rotation.
    const std::string path = std::string(getenv("QZV_TESTDATA")) + "/x/anim_test.x";
    XFileData d;
    ASSERT_EQ(XFileReadPath(path.c_str(), d, nullptr), 1);
    XAnimController c;
    ASSERT_EQ(XAnimCreate(d, c), 1);
    std::vector<XMatrix> frames;
    for (const XFrame& f : d.frames)
        frames.push_back(f.transform);
    XAnimAdvanceTime(c, 0.0, frames.data());
    const int joint1 = XFileFindFrame(d, "joint1");
    ASSERT_GE(joint1, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(frames[size_t(joint1)].m[i], d.frames[size_t(joint1)].transform.m[i], 2e-3) << i;
    EXPECT_NEAR(XAnimSetPeriod(c, 0), 1.0, 1e-9);
}
