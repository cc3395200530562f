// Effect instances from spawn to end: time, windows, loops, release, order and sounds, with a
// seeded generator and a fixed frame time.
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "engine/frame_timer.h"
#include "engine/sound/sound.h"
#include "platform/sys/sys.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/efc_writer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {
// Spawns effect instances from small written definitions and steps them with UpdateEffects,
// checking time, particles, sounds and list order after known amounts of time. The fixture sets up
// the instance list and a frame time of 0.25 s; Define puts a definition into a slot, which
// SpawnEffect then names. An instance spawned with a third argument of 1 is removed by the update
// that finds it finished, and its pointer must not be used after that. One spawned with 0 stays
// until it is destroyed or the whole list is cleared. TearDown releases the instances before the
// definitions they point into.
struct Effects : ::testing::Test {
    TempFolder dir{true};
    void SetUp() override {
        InitEffectList();
        FrameSeconds = 0.25f;
    }
    void TearDown() override {
        ReleaseEffectList();
        FreeAllEffectDefinitions();
    }
    // The writer's file loaded into slot n from a loose file, without the resource check.
    void Define(uint16_t n, const TestEfc& f) {
        std::string name = "e" + std::to_string(n) + ".efc";
        ASSERT_TRUE(WriteFileBytes(dir.File(name), MakeEfc(f)));
        ASSERT_TRUE(LoadEffectDefinitionFile(name.c_str(), n, 0, nullptr));
    }
};

// Gives an emitter whose motion can be worked out by hand: its height rises evenly from 0 to 8 by
// the end time, and its particles move straight outwards at 2 units a second from distance 1.
TestEfc Sparks(float start, float end, uint16_t count) {
    TestEfc f;
    TestEfcEmitter e;
    e.start = start;
    e.end = end;
    e.particleFlag = 1;
    e.particleCount = count;
    e.planar = 1;
    // With minimum and maximum equal, the random spawn distance is always 1, and only the
    // direction differs between particles.
    e.spawnMin = 1;
    e.spawnMax = 1;
    e.motion = EFC_MOVE_X | EFC_MOVE_Z;
    e.speed = 2;
    e.flags = EFC_LERP_POSITION;
    TestEfcKey k0, k1;
    // Key times count from the spawn, not from the start of the emitter's window. With a window of
    // 0.5 to 1.5 the height is already 4 at 0.75, halfway to 1.5.
    k1.time = end;
    k1.position[1] = 8;
    e.keys = {k0, k1};
    f.emitters = {e};
    return f;
}
} // namespace

TEST_F(Effects, LifeFromSpawnToEnd) {
    Define(4, Sparks(0.5f, 1.5f, 6));
    SysSrand(1234);
    CkldVector3 at = CkldVector3::Make(10, 0, 0);
    CEffectInstance* e = SpawnEffect(&at, nullptr, 1, 4);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->length, 1.5f);
    EXPECT_EQ(e->alpha, 1.0f);
    // Frame by frame: time, the emitter's state and each particle's distance from the origin.
    struct Row {
        float time;
        uint32_t live;
        float y;        // the emitter's position from its keys at 0 (y 0) and 1.5 (y 8)
        float distance; // of every particle: spawn distance 1 plus speed x time in the window
    } rows[] = {
        {0.25f, 1, 0, 1},        {0.5f, 1, 8 / 3.0f, 1},      {0.75f, 1, 4, 1.5f},
        {1.0f, 1, 16 / 3.0f, 2}, {1.25f, 1, 20 / 3.0f, 2.5f}, {1.5f, 1, 8, 3},
        {1.75f, 0, 8, 3},
    };
    // At 0.75 the height is 8 x 0.75 / 1.5 = 4, while the particles have moved for only 0.25 s
    // since the window opened: 1 + 2 x 0.25 = 1.5. At exactly 1.5 the instance is still alive; the
    // next update ends it.
    for (const Row& r : rows) {
        UpdateEffects();
        ASSERT_EQ(CountEffects(), r.live) << r.time;
        // The update has released the instance by now, so e no longer points to anything and the
        // checks below must not run.
        if (!r.live) break;
        EXPECT_FLOAT_EQ(e->time, r.time);
        EXPECT_EQ(e->IsFinished(), 0u) << r.time;
        EXPECT_NEAR(e->emitters[0].current.position.y, r.y, 1e-5f) << r.time;
        for (uint32_t p = 0; p < 6; ++p)
            EXPECT_NEAR(e->emitters[0].particles[p].offset.Length(), r.distance, 1e-4f) << r.time;
    }
}

TEST_F(Effects, SeededSpawnsRepeatExactly) {
    Define(0, Sparks(0, 2, 50));
    CkldVector3 first[50];
    for (int run = 0; run < 2; ++run) {
        // Reseeded before each spawn, because spawning already draws random numbers for the
        // particles.
        SysSrand(99);
        CEffectInstance* e = SpawnEffect(nullptr, nullptr, 0, 0);
        ASSERT_NE(e, nullptr);
        UpdateEffects();
        UpdateEffects();
        for (int p = 0; p < 50; ++p) {
            CkldVector3 o = e->emitters[0].particles[p].offset;
            if (run == 0)
                first[p] = o;
            else
                EXPECT_FALSE(o.NotEqual(first[p])) << p;
        }
        e->Destroy();
    }
    EXPECT_EQ(CountEffects(), 0u);
}

TEST_F(Effects, EmptyDefinitionsFinishAtOnce) {
    Define(1, TestEfc{});
    // This one is kept by its holder and the next is released when finished, so one update shows
    // both outcomes for a length of 0.
    CEffectInstance* kept = SpawnEffect(nullptr, nullptr, 0, 1);
    ASSERT_NE(SpawnEffect(nullptr, nullptr, 1, 1), nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->length, 0.0f);
    UpdateEffects();
    // The released one is gone; the kept one stays finished until its holder ends it.
    EXPECT_EQ(CountEffects(), 1u);
    EXPECT_EQ(kept->IsFinished(), 1u);
    // A loop of no length does not spin.
    kept->SetLoop(1);
    UpdateEffects();
    EXPECT_EQ(CountEffects(), 1u);
    EXPECT_EQ(SpawnEffect(nullptr, nullptr, 0, 2), nullptr);
    // 0xFFFF is what FindEffectDefinition returns for no match, so the result of a failed lookup
    // spawns nothing.
    EXPECT_EQ(SpawnEffect(nullptr, nullptr, 0, 0xFFFF), nullptr);
}

TEST_F(Effects, LoopsWrapWithNewParticles) {
    TestEfc f = Sparks(0, 2, 8);
    // Particles now spread in all directions at distances from 1 to 3, so the new set made at the
    // wrap can be told from the old one.
    f.emitters[0].planar = 0;
    f.emitters[0].spawnMax = 3;
    Define(0, f);
    SysSrand(7);
    CEffectInstance* e = SpawnEffect(nullptr, nullptr, 1, 0);
    ASSERT_NE(e, nullptr);
    // The instance was spawned to be released when finished; turning the loop on clears that.
    e->SetLoop(1);
    EXPECT_EQ(e->GetReleaseWhenFinished(), 0u);
    // One update later the time is 1.9 + 0.25 = 2.15, which wraps at the length of 2 to 0.15.
    e->SetTime(1.9f);
    CkldVector3 before = e->emitters[0].particles[0].direction;
    UpdateEffects();
    EXPECT_NEAR(e->time, 0.15f, 1e-5f);
    EXPECT_EQ(e->IsFinished(), 0u);
    EXPECT_TRUE(e->emitters[0].particles[0].direction.NotEqual(before));
    // Wrapped distances are tenths.
    for (int p = 0; p < 8; ++p) {
        // Uses baseOffset because offset also contains the distance travelled since the spawn.
        // Times ten, a distance in tenths is a whole number.
        float d = e->emitters[0].particles[p].baseOffset.Length() * 10;
        EXPECT_NEAR(d, std::round(d), 1e-3f);
    }
    // Takes off as many whole loops as needed: 5 - 2 x 2 = 1.
    e->SetTimeWrapped(5.0f);
    EXPECT_NEAR(e->time, 1.0f, 1e-5f);
    // Runs for 25 s, more than twelve loops, to show that a looping instance is never ended by an
    // update.
    for (int i = 0; i < 100; ++i)
        UpdateEffects();
    EXPECT_EQ(CountEffects(), 1u);
}

TEST_F(Effects, SpawnOrderAndFollowedPoints) {
    Define(0, Sparks(0, 1, 1));
    CEffectInstance* a = SpawnEffect(nullptr, nullptr, 0, 0);
    CEffectInstance* b = SpawnEffect(nullptr, nullptr, 0, 0);
    CEffectInstance* c = SpawnEffect(nullptr, nullptr, 0, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(GetFirstEffect(), a);
    EXPECT_EQ(a->GetNext(), b);
    EXPECT_EQ(b->GetNext(), c);
    // Removing the middle one must join its neighbours in both directions.
    b->Destroy();
    EXPECT_EQ(a->GetNext(), c);
    EXPECT_EQ(c->GetPrev(), a);
    CkldVector3 hand = CkldVector3::Make(1, 2, 3), facing = CkldVector3::Make(0, 90, 0);
    // The instance keeps the address, not the value, which is why the later change of hand.x
    // reaches it. The followed vector has to live as long as it is followed; here the instance is
    // killed before the two locals go away.
    a->SetFollowPosition(&hand);
    a->SetFollowDirection(&facing);
    hand.x = 7;
    DrawEffects();
    EXPECT_EQ(a->GetPosition()->x, 7.0f);
    EXPECT_EQ(a->GetDirection()->y, 90.0f);
    KillAllEffects();
    EXPECT_EQ(CountEffects(), 0u);
    EXPECT_EQ(GetFirstEffect(), nullptr);
}

TEST_F(Effects, LoopingSoundsStopAtTheirTimeAndWithTheInstance) {
    ASSERT_TRUE(StartTestSound(20));
    std::vector<uint8_t> wave = RampWave(44100 * 4);
    ASSERT_TRUE(LoadSoundMemory("Effect\\hum.wav", wave.data(), uint32_t(wave.size()), 0, 12, 2));
    TestEfc f = Sparks(0, 3, 0);
    TestEfcSound s;
    s.file = "hum.wav";
    s.start = 0.5f;
    s.playFlags = 1;
    s.stop = 1.5f;
    f.sounds = {s};
    std::string b = MakeEfc(f);
    ASSERT_TRUE(WriteFileBytes(dir.File("hum.efc"), b));
    // With the check on, the folder is put before the file name, and "Effect\hum.wav" is the name
    // the sound was loaded under as 12.
    ASSERT_TRUE(LoadEffectDefinitionFile("hum.efc", 3, 1, "Effect\\"));
    EXPECT_EQ(GetEffectDefinition(3)->data.sounds[0].soundId, 12);

    CEffectInstance* e = SpawnEffect(nullptr, nullptr, 0, 3);
    ASSERT_NE(e, nullptr);
    bool playing[6];
    // Entry i is the state at 0.25 x (i + 1) seconds, so entry 1 is the start at 0.5 and entry 5
    // the stop at 1.5.
    for (bool& p : playing) {
        UpdateEffects();
        p = IsSoundPlaying(12, 0) != 0;
    }
    // 0.25 waits, 0.5 to 1.25 plays, 1.5 stops.
    EXPECT_FALSE(playing[0]);
    EXPECT_TRUE(playing[1]);
    EXPECT_TRUE(playing[4]);
    EXPECT_FALSE(playing[5]);
    e->Destroy();
    // Destroying during the sound stops it too.
    e = SpawnEffect(nullptr, nullptr, 0, 3);
    // Three updates reach 0.75, inside the sound's 0.5 to 1.5, so only Destroy can be what stops
    // it.
    UpdateEffects();
    UpdateEffects();
    UpdateEffects();
    EXPECT_TRUE(IsSoundPlaying(12, 0));
    e->Destroy();
    EXPECT_FALSE(IsSoundPlaying(12, 0));
    // The definitions go while the sound system is still running. TearDown frees them again, so
    // that call must accept an empty table.
    FreeAllEffectDefinitions();
    StopTestSound();
}

TEST_F(Effects, HandlesOfEndedInstancesResolveToNothing) {
    Define(0, Sparks(0, 0.5f, 2));
    // Ended three ways: by its holder, released when finished, and by the scene's release.
    CEffectInstance* held = SpawnEffect(nullptr, nullptr, 0, 0);
    CEffectInstance* released = SpawnEffect(nullptr, nullptr, 1, 0);
    CEffectInstance* looping = SpawnEffect(nullptr, nullptr, 0, 0);
    ASSERT_TRUE(held && released && looping);
    looping->SetLoop(1);
    // Handles are taken while all three are alive, since a handle can't be made from an instance
    // that has already gone.
    const CEffectHandle h = GetEffectHandle(held), r = GetEffectHandle(released),
                        l = GetEffectHandle(looping);
    EXPECT_EQ(ResolveEffectHandle(h), held);
    EXPECT_EQ(ResolveEffectHandle(r), released);

    held->Destroy();
    EXPECT_EQ(ResolveEffectHandle(h), nullptr);
    // An instance spawned now may take the ended one's place; the old handle still names nothing.
    CEffectInstance* next = SpawnEffect(nullptr, nullptr, 0, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ResolveEffectHandle(h), nullptr);
    EXPECT_EQ(ResolveEffectHandle(GetEffectHandle(next)), next);

    // One step of 0.75 passes the length of 0.5: the released instance goes, while the looping one
    // wraps to 0.25 and keeps its handle valid.
    FrameSeconds = 0.75f;
    UpdateEffects();
    EXPECT_EQ(ResolveEffectHandle(r), nullptr);
    EXPECT_EQ(ResolveEffectHandle(l), looping);
    KillAllEffects();
    EXPECT_EQ(ResolveEffectHandle(l), nullptr);
    // No instance and the empty handle name nothing either.
    EXPECT_EQ(ResolveEffectHandle(GetEffectHandle(nullptr)), nullptr);
    EXPECT_EQ(ResolveEffectHandle(CEffectHandle{0, 0}), nullptr);
}
