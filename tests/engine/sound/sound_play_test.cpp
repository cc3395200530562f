#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/sound/sound.h"
#include "shell/config_store.h"
#include "tests/support/sound_harness.h"

#include <gtest/gtest.h>

namespace {
class SoundPlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartTestSound());
        const auto wave = RampWave(44100, 10000); // one second
        ASSERT_TRUE(LoadSoundMemory("ramp.wav", wave.data(), uint32_t(wave.size()), 0, 10, 4));
    }
    void TearDown() override { StopTestSound(); }
    // Runs the per-frame service for ms milliseconds, in frames of `step` ms.
    void RunFrames(uint32_t ms, uint32_t step = 17) {
        for (uint32_t t = 0; t < ms; t += step) {
            FrameMs = step;
            UpdateSound();
        }
    }
};

TEST_F(SoundPlayTest, TableGrowsAndFindsByName) {
    EXPECT_EQ(GetSoundCount(), 148);
    const auto wave = RampWave(100);
    ASSERT_TRUE(LoadSoundMemory("far.wav", wave.data(), uint32_t(wave.size()), 0, 200, 1));
    EXPECT_EQ(GetSoundCount(), 201);
    EXPECT_EQ(FindSound("far.wav"), 200);
    EXPECT_EQ(FindSound("ramp.wav"), 10);
    EXPECT_EQ(FindSound("none.wav"), SOUND_NOT_FOUND);
    ResizeSoundTable(100);
    EXPECT_EQ(FindSound("far.wav"), SOUND_NOT_FOUND);
    FreeSound(10);
    EXPECT_EQ(GetSoundRecord(10), nullptr);
    EXPECT_FALSE(PlaySound(10, 0, 0, 1));
}

TEST_F(SoundPlayTest, PlayFreeTakesTheFirstIdleCopy) {
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PlaySoundFree(10, 0, 1), i);
    EXPECT_EQ(PlaySoundFree(10, 0, 1), SOUND_NO_COPY);
    StopSound(10, 2, 1);
    EXPECT_EQ(PlaySoundFree(10, 0, 1), 2);
    // Four copies at once, each at full volume.
    EXPECT_EQ(MixFrames(4)[1], 32767); // 4 x 10000 clipped
    StopSoundAll(10);
    EXPECT_EQ(PlaySoundFree(99, 0, 1), SOUND_NO_COPY);  // empty slot
    EXPECT_EQ(PlaySoundFree(999, 0, 1), SOUND_NO_COPY); // beyond the table
}

TEST_F(SoundPlayTest, VolumesAddTheMasterOffsetAndClamp) {
    const struct {
        int32_t offset, volume, expected;
    } rows[] = {{-9800, -500, -10000}, {0, 300, 0}, {-1000, -1000, -2000}, {0, -2000, -2000}};
    for (const auto& r : rows) {
        SetSoundMasterVolume(10, r.offset);
        SetSoundVolume(10, 0, r.volume);
        EXPECT_EQ(GetSoundRecord(10)->copies[0]->currentVolume, r.expected);
    }
    PlaySound(10, 0, 0, 1);
    EXPECT_EQ(MixFrames(2)[1], 1000); // -2000: a tenth
    SetAllSoundVolumes(-10000);
    EXPECT_EQ(MixFrames(2)[1], 0);
}

TEST_F(SoundPlayTest, FadeInReachesItsTargetInTwentyTicks) {
    PlaySound(10, 0, SOUND_PLAY_LOOPING, 1);
    FadeSound(10, 0, SOUND_FADE_IN, -10000, 0, 500);
    CSoundVoice* v = GetSoundRecord(10)->copies[0].get();
    EXPECT_EQ(MixFrames(1)[1], 0);
    RunFrames(17 * 19);
    EXPECT_EQ(v->currentVolume, -500);
    EXPECT_TRUE(v->modeFlags & SOUND_FADE_IN);
    RunFrames(17);
    EXPECT_EQ(v->currentVolume, 0);
    EXPECT_EQ(v->modeFlags, 0u);
    EXPECT_EQ(MixFrames(1)[1], 10000);
    // Ticks gather milliseconds: 8 + 8 is no tick, + 1 is one.
    FadeSound(10, 0, SOUND_FADE_OUT, 0, -10000, 1000);
    RunFrames(16, 8);
    EXPECT_EQ(v->currentVolume, 0);
    RunFrames(1, 1);
    EXPECT_EQ(v->currentVolume, -1000);
}

TEST_F(SoundPlayTest, FadeOutStopsAndRewindsAtItsEnd) {
    PlaySound(10, 0, SOUND_PLAY_LOOPING, 1);
    MixFrames(1000);
    FadeSound(10, 0, SOUND_FADE_OUT, 0, -10000, 2500);
    RunFrames(17 * 3);
    EXPECT_TRUE(IsSoundPlaying(10, 0));
    RunFrames(17); // the fourth tick reaches -10000: the fade ends
    EXPECT_FALSE(IsSoundPlaying(10, 0));
    PlaySound(10, 0, 0, 0);
    EXPECT_EQ(MixFrames(1)[0], 0); // rewound
}

TEST_F(SoundPlayTest, DistanceAttenuationTowardTheNearestListener) {
    SetSoundRolloffFactor(4.0f);
    const CkldVector3 listener = CkldVector3::Make(0, 0, 0), far = CkldVector3::Make(0, 0, 9000);
    SetSoundListener(&listener, 0);
    SetSoundListener(&far, 1);
    PlaySound(10, 0, SOUND_PLAY_LOOPING, 1);
    const struct {
        float distance;
        int16_t right; // 10000 at the current volume 0
    } rows[] = {{500, 1000}, {0, 10000}, {250, 3162}, {2500, 0}, {3000, 0}};
    for (const auto& r : rows) {
        const CkldVector3 source = CkldVector3::Make(r.distance, 0, 0);
        SetSound3D(10, 0, &source, 0);
        EXPECT_NEAR(MixFrames(1)[1], r.right, 1) << r.distance;
    }
    // A tracked source is followed every frame once 102 ms have gathered.
    CkldVector3 moving = CkldVector3::Make(0, 0, 500);
    SetSound3D(10, 0, &moving, 1);
    moving.z = 0;
    RunFrames(85);
    EXPECT_EQ(MixFrames(1)[1], 1000);
    RunFrames(17);
    EXPECT_EQ(MixFrames(1)[1], 10000);
    // The frame service also hears from the current camera's eye.
    moving.z = 1000; // 1000 from listener 0
    const CkldVector3 eye = CkldVector3::Make(0, 0, 1500), target = CkldVector3::Make(0, 0, 0),
                      up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &target, &up, 0);
    RunFrames(17);
    EXPECT_EQ(MixFrames(1)[1], 1000); // 500 from the eye
    FreeCameras();
    // No rolloff: no attenuation, and the bit clears.
    SetSoundRolloffFactor(0.0f);
    SetSound3D(10, 0, &moving, 1);
    RunFrames(102);
    EXPECT_EQ(GetSoundRecord(10)->copies[0]->modeFlags & SOUND_ATTENUATE, 0u);
    SetSoundListener(nullptr, 0);
    SetSoundListener(nullptr, 1);
}

TEST_F(SoundPlayTest, PauseAndResumeKeepThePosition) {
    PlaySound(10, 0, SOUND_PLAY_LOOPING, 1);
    PlaySound(10, 1, 0, 1);
    MixFrames(44100); // copy 1 plays to its end
    MixFrames(300);
    EXPECT_FALSE(IsSoundPlaying(10, 1));
    PauseAllSounds();
    EXPECT_TRUE(IsSoundPlaying(10, 0)); // paused counts as playing
    EXPECT_EQ(MixFrames(10)[0], 0);
    ResumeAllSounds();
    EXPECT_EQ(MixFrames(1)[0], 300);
    EXPECT_FALSE(IsSoundPlaying(10, 1)); // the finished copy is not restarted
    PauseSoundRange(0, 10);              // the range ends before id 10
    EXPECT_EQ(MixFrames(1)[0], 301);
}
} // namespace
