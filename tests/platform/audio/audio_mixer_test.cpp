/*
 * Drives the mixer by hand and reads its output back sample by sample. The fixture turns manual
 * mixing on before each of its tests, so playback advances by just the frames a test asks for, and
 * loop points, events and positions can be checked to the exact frame. In ramp buffers the left
 * sample tells which source frame was played and the right one shows the gain. Positions and
 * offsets passed to the audio calls are in bytes, four to a ramp frame, while Mix counts frames.
 */
#include "platform/audio/audio.h"
#include "platform/sys/sys.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// A 44100 Hz stereo buffer whose left sample is its frame number (mod 32768) and whose
// right sample is a constant, so positions can be read back from the mix.
AudioBuffer* MakeRamp(uint32_t frames, int16_t right = 1000) {
    AudioFormat f{2, 16, 44100};
    AudioBuffer* b = AudioCreateBuffer(&f, frames * 4);
    void* p = nullptr;
    EXPECT_TRUE(AudioLock(b, 0, frames * 4, &p));
    auto* s = static_cast<int16_t*>(p);
    for (uint32_t i = 0; i < frames; ++i) {
        // The mask keeps the number within 0 to 32767, so a long ramp starts again at 0 instead of
        // turning negative.
        s[i * 2] = static_cast<int16_t>(i & 0x7FFF);
        s[i * 2 + 1] = right;
    }
    EXPECT_TRUE(AudioUnlock(b, 0, frames * 4));
    return b;
}

// Samples come back interleaved: frame n has its left at out[2n] and its right at out[2n + 1].
// Each call carries on where the last one ended, so the order and sizes of the calls matter.
std::vector<int16_t> Mix(uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    AudioMix(out.data(), frames);
    return out;
}

class AudioMixerTest : public ::testing::Test {
  protected:
    void SetUp() override { AudioSetManualMixing(1); }
};

TEST(AudioVolume, DecibelTable) {
    // Volumes are hundredths of a decibel, so the gain is 10^(volume / 2000): -600 gives 10^-0.3,
    // about 0.501.
    const struct {
        int32_t volume;
        float gain;
    } rows[] = {{0, 1.0f},       {-600, 0.501187f},    {-2000, 0.1f},  {-4000, 0.01f},
                {-6000, 0.001f}, {-9999, 1.00115e-5f}, {-10000, 0.0f}, {-20000, 0.0f}};
    for (const auto& r : rows)
        EXPECT_NEAR(AudioVolumeToGain(r.volume), r.gain, r.gain * 1e-4f + 1e-9f) << r.volume;
    // The formula would give 0.00001 here, but the bottom of the range must be true silence, which
    // the tolerance above can't prove.
    EXPECT_EQ(AudioVolumeToGain(-10000), 0.0f);
}

TEST_F(AudioMixerTest, VolumeScalesAndOutOfRangeIsRefused) {
    AudioBuffer* b = MakeRamp(1000, 10000);
    ASSERT_TRUE(AudioSetVolume(b, -2000));
    EXPECT_FALSE(AudioSetVolume(b, -10001));
    EXPECT_FALSE(AudioSetVolume(b, 1));
    EXPECT_EQ(AudioGetVolume(b), -2000);
    AudioPlay(b, 0);
    // Index 1 is the right sample of the first frame: 10000 at -20 dB is 1000. The two refused
    // volumes must not have disturbed it.
    EXPECT_EQ(Mix(10)[1], 1000);
    AudioSetVolume(b, -10000);
    EXPECT_EQ(Mix(10)[1], 0);
    AudioReleaseBuffer(b);
}

TEST_F(AudioMixerTest, CopiesShareSamplesAndPlayAtOnce) {
    AudioBuffer* a = MakeRamp(1000, 1000);
    AudioBuffer* b = AudioDuplicateBuffer(a);
    AudioBuffer* c = AudioDuplicateBuffer(a);
    AudioSetPosition(c, 100 * 4);
    AudioPlay(a, 0);
    AudioPlay(b, 0);
    AudioPlay(c, 0);
    AudioSetVolume(b, -600);
    const auto out = Mix(10);
    // right: 1000 + 501 + 1000; left frame 5: 5 + 5 * 0.501 + 105
    EXPECT_EQ(out[1], 2501);
    // The second voice gives 5 * 0.501 = 2.5, so the sum of 112.5 comes out as 113 after rounding.
    EXPECT_EQ(out[10], 5 + 3 + 105);
    EXPECT_EQ(AudioGetPosition(a), 40u);
    EXPECT_EQ(AudioGetPosition(c), 440u);
    // The samples outlive the first buffer.
    AudioReleaseBuffer(a);
    AudioStop(b);
    AudioStop(c);
    AudioSetPosition(c, 0);
    // With every copy stopped, this mix must also leave c at frame 0, or the next check would read
    // a later frame than 1.
    EXPECT_EQ(Mix(4)[0], 0);
    AudioPlay(c, 0);
    EXPECT_EQ(Mix(4)[2], 1);
    AudioReleaseBuffer(b);
    AudioReleaseBuffer(c);
}

TEST_F(AudioMixerTest, StopKeepsPositionAndTheEndRewinds) {
    AudioBuffer* b = MakeRamp(100);
    SysEvent* stopped = SysCreateEvent(false, false);
    const AudioNotify n{AUDIO_OFFSET_STOP, stopped};
    ASSERT_TRUE(AudioSetNotifications(b, &n, 1));
    AudioPlay(b, 0);
    Mix(30);
    AudioStop(b);
    EXPECT_EQ(SysWaitEvent(stopped, 0), 0);
    EXPECT_EQ(AudioGetPosition(b), 120u);
    EXPECT_EQ(AudioGetStatus(b), 0u);
    AudioPlay(b, 0);
    // Play resumes at frame 30, so 70 frames are left: they fill out[0] to out[139], and the last
    // 10 frames asked for are silence.
    auto out = Mix(80);
    EXPECT_EQ(out[0], 30);
    EXPECT_EQ(out[69 * 2], 99);
    EXPECT_EQ(out[70 * 2], 0); // past the end: silence
    EXPECT_EQ(AudioGetStatus(b), 0u);
    EXPECT_EQ(AudioGetPosition(b), 0u);
    EXPECT_EQ(SysWaitEvent(stopped, 0), 0);
    AudioReleaseBuffer(b);
    SysDeleteEvent(stopped);
}

TEST_F(AudioMixerTest, LoopingWrapsAndNotifiesOffsets) {
    AudioBuffer* b = MakeRamp(100);
    SysEvent* atStart = SysCreateEvent(false, false);
    SysEvent* atHalf = SysCreateEvent(false, false);
    const AudioNotify n[2] = {{0, atStart}, {50 * 4, atHalf}};
    ASSERT_TRUE(AudioSetNotifications(b, n, 2));
    AudioPlay(b, AUDIO_PLAY_LOOPING);
    EXPECT_EQ(AudioGetStatus(b), AUDIO_STATUS_PLAYING | AUDIO_STATUS_LOOPING);
    Mix(49);
    EXPECT_EQ(SysWaitEvent(atHalf, 0), SYS_WAIT_TIMEOUT);
    EXPECT_EQ(SysWaitEvent(atStart, 0), SYS_WAIT_TIMEOUT); // starting at 0 is not arriving there
    // The 50th frame brings the position to byte 200, and arriving there is enough: frame 50
    // itself has not been mixed yet.
    Mix(1);
    EXPECT_EQ(SysWaitEvent(atHalf, 0), 0);
    // Frames 50 to 99 fill the first 50 places, then the wrap plays frames 0 to 9 and leaves the
    // position at frame 10.
    auto out = Mix(60);
    EXPECT_EQ(SysWaitEvent(atStart, 0), 0);
    EXPECT_EQ(out[49 * 2], 99);
    EXPECT_EQ(out[50 * 2], 0);
    EXPECT_EQ(AudioGetPosition(b), 10u * 4);
    AudioReleaseBuffer(b);
    SysDeleteEvent(atStart);
    SysDeleteEvent(atHalf);
}

TEST_F(AudioMixerTest, LoopJumpLandsOnItsFrame) {
    AudioBuffer* b = MakeRamp(1000);
    ASSERT_TRUE(AudioSetLoopJump(b, 900 * 4, 300 * 4));
    AudioPlay(b, AUDIO_PLAY_LOOPING);
    // Frame 900 is never heard: 899 is followed by 300, and the 100 frames after the jump end at
    // 399.
    auto out = Mix(1000);
    EXPECT_EQ(out[899 * 2], 899);
    EXPECT_EQ(out[900 * 2], 300);
    EXPECT_EQ(out[999 * 2], 399);
    AudioReleaseBuffer(b);
}

TEST_F(AudioMixerTest, OtherFormatsAreConvertedOnce) {
    // 22050 Hz mono 8-bit: twice the frames at the mixer's rate, the sample on both sides.
    AudioFormat f{1, 8, 22050};
    AudioBuffer* b = AudioCreateBuffer(&f, 22050);
    ASSERT_NE(b, nullptr);
    void* p = nullptr;
    ASSERT_TRUE(AudioLock(b, 0, 22050, &p));
    for (int i = 0; i < 22050; ++i)
        static_cast<uint8_t*>(p)[i] = 0x80 + 64;
    AudioUnlock(b, 0, 22050);
    AudioPlay(b, 0);
    // 8-bit samples are centred on 0x80, so 64 above it becomes 64 * 256 = 16384; the tolerance
    // leaves room for the resampling.
    auto out = Mix(44100);
    EXPECT_NEAR(out[20000], 16384, 300);
    EXPECT_EQ(out[20000], out[20001]);
    EXPECT_EQ(AudioGetStatus(b), 0u); // exactly one second long
    AudioReleaseBuffer(b);

    // One fault in each row: three channels, 24 bits a sample, a rate of zero.
    const AudioFormat bad[] = {{3, 16, 44100}, {2, 24, 44100}, {2, 16, 0}};
    for (const auto& g : bad)
        EXPECT_EQ(AudioCreateBuffer(&g, 1200), nullptr);
    AudioFormat odd{2, 16, 44100};
    EXPECT_EQ(AudioCreateBuffer(&odd, 6), nullptr); // not whole frames
    EXPECT_EQ(AudioCreateBuffer(&odd, 0), nullptr);
}

TEST(AudioDevice, OpensOnTheDummyDriverWithoutACard) {
    ASSERT_TRUE(AudioInit());
    AudioShutdown();
}
} // namespace
