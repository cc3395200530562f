// Emitters and particles: key tracks, births, spawn distances, motion, trails and paths.
#include "battle/particles.h"
#include "engine/math/matrix.h"
#include "platform/sys/sys.h"
#include "tests/support/parsed_emitter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {
TestEfcKey Key(float time, uint8_t alpha, float x) {
    TestEfcKey k;
    k.time = time;
    k.alpha = alpha;
    k.position[0] = x;
    // Ties the map number to the key's time, so a result of 10 or 11 tells which key it was taken
    // from.
    k.textureMap[0] = uint8_t(10 + time);
    return k;
}
} // namespace

TEST(Particles, KeyTrackFollowsOnlyTheFlaggedGroups) {
    TestEfcEmitter e;
    e.kind = 1;
    e.start = 0;
    e.end = 2;
    // Only alpha blends: at 0.5 it is 255 / 2, cut to 127, while x stays at the first key's 1
    // throughout, even past the last key.
    e.flags = EFC_LERP_ALPHA;
    e.keys = {Key(0, 0, 1), Key(1, 255, 9)};
    ParsedEmitter em(e);
    struct Row {
        float time;
        bool inside;
        uint8_t alpha;
        float x;
        uint8_t map;
    } rows[] = {
        {-0.5f, false, 0, 1, 10}, {0, true, 0, 1, 10},       {0.5f, true, 127, 1, 10},
        {1, true, 255, 1, 11},    {1.5f, false, 255, 1, 11}, {3, false, 255, 1, 11},
    };
    for (const Row& r : rows) {
        CEffectEmitterState s{};
        // The return value follows the span of the keys, both ends included, and not the emitter's
        // end of 2: time 1.5 is already outside. The state starts zeroed for each row, so the
        // values expected outside the span show that it is filled in even when the result is
        // false.
        EXPECT_EQ(EvaluateEmitterKeys(&s, r.time, em.get()), r.inside) << r.time;
        EXPECT_EQ(s.alpha, r.alpha) << r.time;
        EXPECT_EQ(s.position.x, r.x) << r.time; // no position flag: the first key's
        // The map is stepped, not blended: it stays 10 until the second key's time is reached.
        EXPECT_EQ(s.textureMap[0], r.map) << r.time;
    }
}

TEST(Particles, SpawnDistancesAtBirthAndAtAWrap) {
    TestEfcEmitter e;
    e.particleFlag = 1;
    // Enough particles for each of the 50 possible birth distances to turn up, about eight times
    // on average; the fixed seed keeps the outcome repeatable.
    e.particleCount = 400;
    e.spawnMin = 1;
    e.spawnMax = 1.5f;
    e.keys = {TestEfcKey{}};
    ParsedEmitter em(e);
    SysSrand(5);
    CEffectEmitterRuntime rt{};
    ASSERT_TRUE(InitEmitterRuntime(&rt, em.get(), nullptr));
    std::set<int> birth, wrap;
    for (uint32_t i = 0; i < 400; ++i)
        birth.insert(int(std::lround(rt.particles[i].baseOffset.Length() * 100)));
    CkldVector3 dir;
    // Reseeding writes new base offsets into the same particles, so the birth distances have to be
    // collected before this call.
    ReseedEmitterRuntime(&rt, em.get(), &dir);
    for (uint32_t i = 0; i < 400; ++i)
        wrap.insert(int(std::lround(rt.particles[i].baseOffset.Length() * 100)));
    // At birth the distance moves in hundredths from 1.00 to 1.49, at a wrap in tenths from 1.0 to
    // 1.4. Neither reaches spawnMax itself. Rounding to whole hundredths keeps float error from
    // splitting one distance into two set entries.
    EXPECT_EQ(*birth.begin(), 100);
    EXPECT_EQ(*birth.rbegin(), 149);
    EXPECT_EQ(birth.size(), 50u);
    EXPECT_EQ(wrap, (std::set<int>{100, 110, 120, 130, 140}));
    FreeEmitterRuntime(&rt, em.get());
}

TEST(Particles, SeededPlanarBirthAndMotion) {
    TestEfcEmitter e;
    e.start = 0;
    e.end = 2;
    e.particleFlag = 1;
    e.particleCount = 3;
    e.planar = 1;
    e.spawnMin = 2;
    e.spawnMax = 2;
    e.motion = EFC_MOVE_X | EFC_MOVE_Z;
    e.speed = 4;
    e.keys = {TestEfcKey{}};
    ParsedEmitter em(e);
    SysSrand(11);
    CEffectEmitterRuntime rt{};
    ASSERT_TRUE(InitEmitterRuntime(&rt, em.get(), nullptr));
    // The same draws again: one angle per particle, no distance draw (d1 - d0 = 0).
    SysSrand(11);
    // The replay must take its draws in particle order, one each; an extra draw in the birth code
    // would shift the angles that follow.
    for (uint32_t i = 0; i < 3; ++i) {
        float a = float(SysRand() % 360) * kDegToRad;
        const CEffectParticle& p = rt.particles[i];
        EXPECT_NEAR(p.direction.x, std::cos(a), 1e-5f) << i;
        EXPECT_NEAR(p.direction.z, -std::sin(a), 1e-5f) << i;
        EXPECT_EQ(p.direction.y, 0.0f);
    }
    StepEmitter(&rt, em.get(), 1.5f);
    for (uint32_t i = 0; i < 3; ++i) {
        const CEffectParticle& p = rt.particles[i];
        CkldVector3 expect = p.baseOffset + p.direction * (4 * 1.5f);
        EXPECT_NEAR(p.offset.x, expect.x, 1e-4f);
        EXPECT_NEAR(p.offset.z, expect.z, 1e-4f);
        // The base offset lies along the direction, so the lengths simply add: 2 at birth plus
        // speed 4 times 1.5.
        EXPECT_NEAR(p.offset.Length(), 2 + 6, 1e-4f);
    }
    FreeEmitterRuntime(&rt, em.get());
}

TEST(Particles, ShrinkSpinAndFall) {
    struct Row {
        const char* what;
        uint8_t motion;
        float accel, spin, t;
        CkldVector3 base, dir, expect;
    } rows[] = {
        {"shrink half way", EFC_SHRINK_X | EFC_SHRINK_Y | EFC_SHRINK_Z, 0, 0, 1, CkldVector3::Make(2, 4, 6),
         CkldVector3::Make(1, 0, 0), CkldVector3::Make(1, 2, 3)},
        {"shrink at the end", EFC_SHRINK_X | EFC_SHRINK_Y | EFC_SHRINK_Z, 0, 0, 2, CkldVector3::Make(2, 4, 6),
         CkldVector3::Make(1, 0, 0), CkldVector3::Make(0, 0, 0)},
        {"shrink x only", EFC_SHRINK_X | EFC_MOVE_Y, 0, 0, 1, CkldVector3::Make(2, 4, 6),
         CkldVector3::Make(0, 1, 0), CkldVector3::Make(1, 4, 6)},
        {"fall", EFC_MOVE_Y, -1, 0, 1, CkldVector3::Make(0, 1, 0), CkldVector3::Make(0, 1, 0),
         CkldVector3::Make(0, 1, 0)},
        {"spin a quarter", EFC_SPIN_Y, 0, 90, 1, CkldVector3::Make(1, 0, 0), CkldVector3::Make(1, 0, 0),
         CkldVector3::Make(0, 0, -1)},
    };
    // Shrinking scales the base offset by the time left: at 1 of 2 it is halved, at 2 it is zero.
    // In "shrink x only" y stays 4 although a move along y is set with speed 2, so a shrink flag
    // rules out the move. In "fall" the rise of 2 is cancelled in full by an acceleration of -1,
    // where the usual half-square term would leave y at 2.5.
    for (const Row& r : rows) {
        TestEfcEmitter e;
        e.start = 0;
        e.end = 2;
        e.particleFlag = 1;
        e.particleCount = 1;
        e.motion = r.motion;
        e.speed = 2;
        e.acceleration = r.accel;
        e.spinRate = r.spin;
        e.keys = {TestEfcKey{}};
        ParsedEmitter em(e);
        CEffectEmitterRuntime rt{};
        ASSERT_TRUE(InitEmitterRuntime(&rt, em.get(), nullptr));
        // Replaces the random birth values, which is why no seed is needed. This has to come after
        // the init that fills them and before the step that derives the offset from them.
        rt.particles[0].baseOffset = r.base;
        rt.particles[0].direction = r.dir;
        StepEmitter(&rt, em.get(), r.t);
        EXPECT_NEAR(rt.particles[0].offset.x, r.expect.x, 1e-5f) << r.what;
        EXPECT_NEAR(rt.particles[0].offset.y, r.expect.y, 1e-5f) << r.what;
        EXPECT_NEAR(rt.particles[0].offset.z, r.expect.z, 1e-5f) << r.what;
        FreeEmitterRuntime(&rt, em.get());
    }
}

TEST(Particles, TrailHalvesItsAfterimages) {
    TestEfcEmitter e;
    e.start = 0;
    e.end = 10;
    e.flags = EFC_TRAIL;
    e.segments = 4;
    e.trailInterval = 0.05f;
    e.trailAlpha = 0.5f;
    e.trailScale = 1;
    e.keys = {Key(0, 200, 0)};
    ParsedEmitter em(e);
    CEffectEmitterRuntime rt{};
    ASSERT_TRUE(InitEmitterRuntime(&rt, em.get(), nullptr));
    // Each step advances by one trail interval, and six steps are more than the four needed to
    // fill the trail. The times lie past the only key, whose alpha of 200 holds.
    for (int step = 1; step <= 6; ++step)
        StepEmitter(&rt, em.get(), 0.05f * float(step));
    EXPECT_EQ(rt.current.alpha, 200);
    EXPECT_EQ(rt.trail[0].alpha, 100);
    EXPECT_EQ(rt.trail[1].alpha, 50);
    EXPECT_EQ(rt.trail[2].alpha, 25);
    // Each afterimage has half the alpha of the one before it, with the fraction dropped: 25
    // becomes 12.
    EXPECT_EQ(rt.trail[3].alpha, 12);
    FreeEmitterRuntime(&rt, em.get());
    // A trail of no segments keeps nothing.
    e.segments = 0;
    ParsedEmitter none(e);
    CEffectEmitterRuntime empty{};
    ASSERT_TRUE(InitEmitterRuntime(&empty, none.get(), nullptr));
    // Init still succeeds without segments and leaves the trail null, so stepping must not write
    // an afterimage.
    StepEmitter(&empty, none.get(), 1);
    EXPECT_EQ(empty.trail, nullptr);
    FreeEmitterRuntime(&empty, none.get());
}

TEST(Particles, PathsRunFromTheOriginToTheEnd) {
    for (uint8_t mode : {EFC_PATH_CURVED, EFC_PATH_JAGGED}) {
        TestEfcEmitter e;
        e.flags = EFC_PATH;
        e.segments = 8;
        e.pathMode = mode;
        e.pathEnd[2] = 90;
        e.jitter[0] = 1;
        e.bendAmplitude = 45;
        e.bendPoint[1] = 10;
        e.keys = {TestEfcKey{}};
        ParsedEmitter em(e);
        // Eight segments have nine end points.
        CkldVector3 pts[9];
        SysSrand(3);
        ComputePathPoints(em.get(), pts);
        if (mode == EFC_PATH_CURVED) {
            EXPECT_FALSE(pts[0].NotEqual(CkldVector3()));
            // The curved path spreads its points so that the first is at the origin and the last
            // at the path's end, with x off by no more than the jitter of 1.
            EXPECT_NEAR(pts[8].z, 90, 1e-4f);
            EXPECT_LE(std::fabs(pts[8].x), 1.0f);
        } else {
            for (int i = 0; i < 9; ++i) {
                // The jagged path divides the 90 by nine points, not eight segments, so its first
                // point is already 10 along and its last lands on 90. Its jitter adds up from
                // point to point, hence a bound on x that grows by 1 each time.
                EXPECT_NEAR(pts[i].z, 10.0f * float(i + 1), 1e-3f) << i;
                EXPECT_LE(std::fabs(pts[i].x), float(i + 1)) << i;
            }
        }
    }
}
