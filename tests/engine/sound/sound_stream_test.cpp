#include "engine/sound/mem_file.h"
#include "engine/sound/ogg_stream.h"
#include "engine/sound/sound.h"
#include "engine/sound/wave_reader.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_internal.h"
#include "platform/formats/byte_order.h"
#include "platform/sys/sys.h"
#include "tests/support/sound_harness.h"
#include "tools/writers/checksum_mend.h"
#include "tools/writers/ogg_writer.h"
#include "tools/writers/wave_writer.h"

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>

namespace {
constexpr uint32_t Second = 44100;

class SoundStreamTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartTestSound()); }
    void TearDown() override { StopTestSound(); }

    // Waits until the stream thread has filled the buffer and begun its play (or ended).
    static void WaitStarted(CSoundVoice* v) {
        for (int i = 0; i < 5000 && v->starting.load() && !v->streamDone.load(); ++i)
            SysSleep(1);
    }
    // Mixes `frames` in steps of a tenth of a second, once the stream has begun and after
    // each step waiting until the stream thread has refilled every half that has finished
    // playing.
    std::vector<int16_t> MixStream(uint16_t id, uint32_t frames) {
        std::vector<int16_t> out;
        CSoundVoice* v = GetSoundRecord(id)->copies[0].get();
        WaitStarted(v);
        for (uint32_t done = 0; done < frames;) {
            const uint32_t n = std::min<uint32_t>(frames - done, Second / 10);
            const auto part = MixFrames(n);
            out.insert(out.end(), part.begin(), part.end());
            done += n;
            mixed += n;
            const uint32_t want = 2 + mixed / Second;
            for (int i = 0; i < 5000 && v->fillCount.load() < want && !v->streamDone.load(); ++i)
                SysSleep(1);
        }
        return out;
    }
    uint32_t mixed = 0;
};

// The whole decode of an Ogg as the mixer plays it: stereo 44.1 kHz stays as it is.
std::vector<int16_t> Decode(const std::vector<uint8_t>& ogg) {
    WaveFormat wf;
    std::vector<uint8_t> pcm;
    EXPECT_TRUE(DecodeOggWhole(MemFileOpen(ogg.data(), uint32_t(ogg.size())), &wf, &pcm));
    std::vector<int16_t> out(pcm.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(GetLe16(&pcm[i * 2]));
    return out;
}

TEST_F(SoundStreamTest, StreamToTheEndEqualsTheWholeDecode) {
    // 3.5 s ends inside a refilled half; 0.4 s inside the first half.
    for (const uint32_t frames : {Second * 7 / 2, Second * 2 / 5}) {
        const auto ogg = EncodeOgg(TestSignal(frames, 2, Second), 2, Second);
        const auto whole = Decode(ogg);
        ASSERT_EQ(whole.size(), size_t(frames) * 2);
        WaveSpec spec;
        spec.data = Pcm16Bytes(whole);
        const auto wave = WriteWave(spec);
        const struct {
            const char* name;
            const std::vector<uint8_t>& bytes;
        } sources[] = {{"music.ogg", ogg}, {"music.wav", wave}};
        for (const auto& src : sources) {
            mixed = 0;
            ASSERT_TRUE(LoadStreamMemory(src.name, src.bytes.data(), uint32_t(src.bytes.size()), 0, 1));
            EXPECT_EQ(GetSoundRecord(0)->format.dataSize, frames * 4);
            ASSERT_TRUE(PlayStream(0, 0, -1.0f));
            const auto out = MixStream(0, Second * 6);
            size_t diff = 0;
            for (size_t i = 0; i < whole.size(); ++i)
                diff += out[i] != whole[i];
            EXPECT_EQ(diff, 0u) << src.name << " " << frames;
            size_t loud = 0;
            for (size_t i = whole.size(); i < out.size(); ++i)
                loud += out[i] != 0;
            EXPECT_EQ(loud, 0u) << src.name << " " << frames;
            // Played out, then stopped and its thread ended.
            EXPECT_FALSE(IsSoundPlaying(0, 0)) << src.name << " " << frames;
            EXPECT_TRUE(GetSoundRecord(0)->copies[0]->streamDone.load());
        }
    }
}

TEST_F(SoundStreamTest, StreamedAndWholePlaybackMatchAtEveryRate) {
    // 3.5 s: the first two halves, two refills, and an end inside the second refill.
    struct Row {
        const char* kind;
        uint32_t rate;
        uint16_t channels, bits;
    } rows[] = {
        {"wav", 8000, 1, 16},  {"wav", 8000, 2, 16},  {"wav", 11025, 1, 8},  {"wav", 22050, 1, 16},
        {"wav", 22050, 2, 8},  {"wav", 44100, 1, 16}, {"wav", 44100, 2, 8},  {"wav", 48000, 1, 16},
        {"wav", 48000, 2, 16}, {"wav", 96000, 1, 16}, {"wav", 96000, 2, 16}, {"ogg", 22050, 1, 16},
        {"ogg", 48000, 2, 16},
    };
    for (const Row& r : rows) {
        const std::string name = std::string(r.kind) + " " + std::to_string(r.rate) + " Hz " +
                                 std::to_string(r.channels) + " x " + std::to_string(r.bits) + " bits";
        const uint32_t frames = r.rate * 7 / 2;
        const auto signal = TestSignal(frames, r.channels, r.rate);
        std::vector<uint8_t> bytes;
        if (std::string(r.kind) == "ogg") {
            bytes = EncodeOgg(signal, r.channels, r.rate);
        } else {
            WaveSpec spec;
            spec.channels = r.channels;
            spec.bitsPerSample = r.bits;
            spec.sampleRate = r.rate;
            if (r.bits == 16) {
                spec.data = Pcm16Bytes(signal);
            } else {
                for (int16_t v : signal)
                    spec.data.push_back(uint8_t((v >> 8) + 128));
            }
            bytes = WriteWave(spec);
        }
        const std::string file = std::string("s.") + r.kind;
        ASSERT_TRUE(LoadSoundMemory(file.c_str(), bytes.data(), uint32_t(bytes.size()), 0, 1, 1)) << name;
        const uint32_t length = AudioGetBufferBytes(GetSoundRecord(1)->master) / (r.channels * r.bits / 8);
        const uint32_t played = AudioMixFramesFor(r.rate, length);
        ASSERT_TRUE(PlaySound(1, 0, 0, 1)) << name;
        const auto whole = MixFrames(played);
        EXPECT_FALSE(IsSoundPlaying(1, 0)) << name;
        FreeSound(1);

        mixed = 0;
        ASSERT_TRUE(LoadStreamMemory(file.c_str(), bytes.data(), uint32_t(bytes.size()), 0, 1)) << name;
        ASSERT_TRUE(PlayStream(0, 0, -1.0f)) << name;
        const auto out = MixStream(0, played + Second);
        // Frame for frame from the first: no silence in front, nothing lost or doubled at
        // the refills, then silence once the resampler's ringing after the last source
        // frame (under 8 frames of the lower rate) has passed.
        size_t diff = 0, firstDiff = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            if (out[i] != whole[i] && diff++ == 0) firstDiff = i / 2;
        EXPECT_EQ(diff, 0u) << name << ", first at frame " << firstDiff;
        const size_t ringing = 8 * Second / std::min(r.rate, Second) + 1;
        size_t loud = 0;
        for (size_t i = whole.size() + 2 * ringing; i < out.size(); ++i)
            loud += out[i] != 0;
        EXPECT_EQ(loud, 0u) << name;
        int start = 0;
        for (size_t i = 0; i < 2 * 441; ++i)
            start = std::max(start, std::abs(int(whole[i])));
        EXPECT_GT(start, 1000) << name << ": the sound is there from its first 10 ms";
        FreeSound(0);
    }
}

TEST_F(SoundStreamTest, LoopStartContinuesWhereItSays) {
    const uint32_t frames = Second * 5 / 2;
    const auto ogg = EncodeOgg(TestSignal(frames, 2, Second, 7), 2, Second);
    const auto whole = Decode(ogg);
    const float loopStart = 1.217f;
    const size_t loopFrame = size_t(double(loopStart) * Second);
    ASSERT_TRUE(LoadStreamMemory("loop.ogg", ogg.data(), uint32_t(ogg.size()), 0, 1));
    ASSERT_TRUE(PlayStream(0, 0, loopStart));
    const auto out = MixStream(0, Second * 5);
    // The end, then the loop start, then the end again.
    std::vector<int16_t> expected(whole);
    while (expected.size() < out.size())
        expected.insert(expected.end(), whole.begin() + loopFrame * 2, whole.end());
    expected.resize(out.size());
    size_t diff = 0, firstDiff = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (std::abs(out[i] - expected[i]) > 1 && diff++ == 0) firstDiff = i / 2;
    EXPECT_EQ(diff, 0u) << "first at frame " << firstDiff;
    EXPECT_TRUE(IsSoundPlaying(0, 0));

    // Played again: from the beginning.
    mixed = 0;
    ASSERT_TRUE(PlayStream(0, 0, loopStart));
    const auto again = MixStream(0, Second / 2);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin()));

    // Pause keeps the place.
    PauseAllSounds();
    EXPECT_EQ(MixFrames(100)[0], 0);
    ResumeAllSounds();
    const auto resumed = MixStream(0, 10);
    EXPECT_TRUE(std::equal(resumed.begin(), resumed.end(), whole.begin() + (Second / 2) * 2));
    StopSound(0, 0, 1);

    // A stop or a pause at once, while the stream's thread may still be filling the buffer:
    // stopped it stays silent and its thread ends; paused it waits for the resume, then plays
    // from the beginning.
    CSoundVoice* v = GetSoundRecord(0)->copies[0].get();
    const auto silent = [] {
        const auto out = MixFrames(Second / 10);
        return std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; });
    };
    ASSERT_TRUE(PlayStream(0, 0, loopStart));
    StopSound(0, 0, 1);
    EXPECT_FALSE(IsSoundPlaying(0, 0)) << "stopped at once";
    for (int i = 0; i < 5000 && !v->streamDone.load(); ++i)
        SysSleep(1);
    EXPECT_TRUE(v->streamDone.load());
    EXPECT_FALSE(IsSoundPlaying(0, 0));
    EXPECT_TRUE(silent());

    ASSERT_TRUE(PlayStream(0, 0, loopStart));
    PauseAllSounds();
    WaitStarted(v);
    EXPECT_TRUE(IsSoundPlaying(0, 0)) << "a paused stream still counts as playing";
    EXPECT_TRUE(silent());
    ResumeAllSounds();
    mixed = 0;
    const auto fromPause = MixStream(0, Second / 2);
    EXPECT_TRUE(std::equal(fromPause.begin(), fromPause.end(), whole.begin()));
    StopSound(0, 0, 1);
}

TEST_F(SoundStreamTest, StreamThatRunsDryGoesSilent) {
    const uint32_t frames = Second * 3 / 2;
    const auto ogg = EncodeOgg(TestSignal(frames, 2, Second), 2, Second);
    ASSERT_TRUE(LoadStreamMemory("dry.ogg", ogg.data(), uint32_t(ogg.size()), 0, 1));
    // A loop start past the end: nothing to loop back to.
    ASSERT_TRUE(PlayStream(0, 0, 60.0f));
    const auto out = MixStream(0, Second * 5);
    size_t loud = 0;
    for (size_t i = size_t(frames) * 2; i < out.size(); ++i)
        loud += out[i] != 0;
    EXPECT_EQ(loud, 0u);
}

// The threads of this process, as the system counts them.
size_t ProcessThreads() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

TEST_F(SoundStreamTest, ThreadsEndWithTheirRecord) {
    const auto ogg = EncodeOgg(TestSignal(Second * 3, 1, 22050), 1, 22050);
    const size_t before = ProcessThreads();
    ASSERT_GT(before, 0u);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Loading again into the slot destroys the record of the round before (paused in round 1).
        ASSERT_TRUE(LoadStreamMemory("t.ogg", ogg.data(), uint32_t(ogg.size()), 4, 1));
        EXPECT_EQ(ProcessThreads(), before);
        ASSERT_TRUE(PlayStream(4, 0, 0.0f));
        ASSERT_TRUE(PlayStream(4, 0, 0.0f)); // the first thread is ended before the second starts
        EXPECT_EQ(ProcessThreads(), before + 1);
        MixFrames(Second + 10);
        if (round == 0) {
            FreeSound(4);
            EXPECT_EQ(ProcessThreads(), before);
        }
        if (round == 1) PauseAllSounds(); // destroyed while paused
    }
    // The last one goes with the shut-down.
    StopTestSound();
    EXPECT_LE(ProcessThreads(), before);
    ASSERT_TRUE(StartTestSound());
}

TEST_F(SoundStreamTest, StreamHalvesAreOneSecond) {
    const auto ogg = EncodeOgg(TestSignal(Second, 2, Second), 2, Second);
    ASSERT_TRUE(LoadStreamMemory("h.ogg", ogg.data(), uint32_t(ogg.size()), 0, 1));
    EXPECT_EQ(AudioGetBufferBytes(GetSoundRecord(0)->master), 352800u);
    EXPECT_FALSE(PlaySoundLooped(0, 1, 0.0f)); // no such copy
}

TEST_F(SoundStreamTest, LoopedWholeSoundJumpsToTheWholeSecond) {
    const auto wave = RampWave(Second * 3); // 3 s
    ASSERT_TRUE(LoadSoundMemory("l.wav", wave.data(), uint32_t(wave.size()), 0, 0, 1));
    EXPECT_FALSE(PlaySoundLooped(0, 0, 1.7f)); // without position notification
    ASSERT_TRUE(
        LoadSoundMemory("l.wav", wave.data(), uint32_t(wave.size()), DSBCAPS_CTRLPOSITIONNOTIFY, 0, 1));
    ASSERT_TRUE(PlaySoundLooped(0, 0, 1.7f));
    const uint32_t jump = uint32_t((3.0 - 0.02) * Second); // 2.98 s
    const auto out = MixFrames(jump + 10);
    EXPECT_EQ(out[(jump - 1) * 2], int16_t((jump - 1) & 0x7FFF));
    EXPECT_EQ(out[jump * 2], int16_t(Second & 0x7FFF)); // 1.7 counts as 1 s
    EXPECT_EQ(out[(jump + 9) * 2], int16_t((Second + 9) & 0x7FFF));
    EXPECT_TRUE(IsSoundPlaying(0, 0));
}
} // namespace

namespace {
// The offset of the setup header packet: the second packet of the file's second page.
size_t SetupHeaderAt(const std::vector<uint8_t>& ogg) {
    size_t page = 27 + ogg[26];
    for (size_t i = 0; i < ogg[26]; ++i)
        page += ogg[27 + i];
    const size_t segments = ogg[page + 26];
    size_t comment = 0;
    for (size_t i = 0; i < segments; ++i) {
        comment += ogg[page + 27 + i];
        if (ogg[page + 27 + i] < 255) break;
    }
    return page + 27 + segments + comment;
}

// One bit of the setup header's first codebook lengths changed makes a code that does not
// build: libvorbis then fails to set its decoder up on the first read, and keeps half-built
// books that a later read would decode with (a division by zero among them). Every read and
// rewind after that failure fails and leaves silence.
TEST(OggStreamRead, ADecoderThatFailedToSetUpIsNotUsedAgain) {
    const auto clean = EncodeOgg(TestSignal(2000, 1, 8000), 1, 8000, 0.3f, 1);
    const size_t lengths = SetupHeaderAt(clean) + 16; // past the header, the count and the book's fields
    ASSERT_EQ(clean[lengths - 16], 5);
    std::vector<uint8_t> region(4000);
    int failedSetUps = 0;
    for (size_t bit = 0; bit < 160 * 8; ++bit) {
        std::vector<uint8_t> ogg = clean;
        ogg[lengths + bit / 8] ^= uint8_t(1 << (bit % 8));
        MendOggChecksums(ogg.data(), ogg.size());
        OggDecoder* vf = OggOpenMemory(MemFileOpen(ogg.data(), uint32_t(ogg.size())));
        if (!vf) continue;
        if (ReadOggStream(region.data(), uint32_t(region.size()), 0.0f, vf) == OGG_READ_FAILED) {
            ++failedSetUps;
            for (int i = 0; i < 3; ++i) {
                std::fill(region.begin(), region.end(), 0x55);
                EXPECT_EQ(ReadOggStream(region.data(), uint32_t(region.size()), 0.5f, vf), OGG_READ_FAILED)
                    << bit;
                EXPECT_EQ(std::count(region.begin(), region.end(), 0), long(region.size())) << bit;
            }
            EXPECT_FALSE(OggRewind(vf)) << bit;
        }
        OggClose(vf);
    }
    EXPECT_GT(failedSetUps, 0);
}
} // namespace
