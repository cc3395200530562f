/*
 * Checks loading of WAVE and Ogg Vorbis sounds into numbered records, whole or as streams, from
 * files, memory and pack entries. The fixture starts the sound system and a temporary folder for
 * each test; the audio is generated by Tone, WriteWave and EncodeOgg or read from the test data. A
 * test then compares the record's format, or the message that GetSoundLoadError gives right after
 * a failed load. The extension of the name picks the decoder, which is why memory loads are given
 * a name too. The chain tests join several Ogg streams and watch the heap to see that refused ones
 * keep nothing.
 */
#include "engine/pack_file.h"
#include "engine/sound/sound.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/ogg_writer.h"
#include "tools/writers/wave_writer.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer puts its own allocator in place of malloc, so glibc's mallinfo2 would not see
// these blocks; its own counter is declared here for HeapBytesInUse.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {
// "WAVE文件无法打开", "WAVE数据无法读取", "OGG文件无法打开", "OGG文件读取错误", "DirectSound8\n声音作成失败"
const std::string WaveOpen = "WAVE\xce\xc4\xbc\xfe\xce\xde\xb7\xa8\xb4\xf2\xbf\xaa";
// The messages are raw bytes, two for each Chinese character, since they are not UTF-8, and they
// are compared byte for byte. This one is expected for a file that opens but has no usable header,
// even when it is no WAVE at all.
const std::string WaveRead = "WAVE\xca\xfd\xbe\xdd\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1";
const std::string OggOpen = "OGG\xce\xc4\xbc\xfe\xce\xde\xb7\xa8\xb4\xf2\xbf\xaa";
// Also what a missing .ogg gives when it is streamed; the whole load reports OggOpen for it.
const std::string OggRead = "OGG\xce\xc4\xbc\xfe\xb6\xc1\xc8\xa1\xb4\xed\xce\xf3";
const std::string Create = "DirectSound8\n\xc9\xf9\xd2\xf4\xd7\xf7\xb3\xc9\xca\xa7\xb0\xdc";

std::string TestData(const char* name) {
    const char* root = std::getenv("QZV_TESTDATA");
    // Building a string from null is undefined, so an unset variable becomes an empty root; the
    // path then starts at /sound, and a missing file shows as an ordinary test failure.
    return std::string(root ? root : "") + "/sound/" + name;
}

// gtest calls TearDown even when an ASSERT in SetUp fails, so StopTestSound runs either way. The
// tests append bare file names to folder, so it must end in a slash.
class SoundLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartTestSound());
        folder = temp.Path();
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { StopTestSound(); }
    TempFolder temp;
    std::string folder;
};

WaveSpec Tone(uint16_t channels, uint16_t bits, uint32_t rate, uint32_t frames) {
    WaveSpec s;
    s.channels = channels;
    s.bitsPerSample = bits;
    s.sampleRate = rate;
    // One constant level that is not silence: unsigned 8-bit samples rest at 0x80, so 0x90 lies
    // above it, and two 0x10 bytes make the 16-bit sample 0x1010. The size is in bytes: 100 frames
    // of 16-bit stereo are 100 x 2 x 16 / 8 = 400.
    s.data.assign(size_t(frames) * channels * bits / 8, bits == 8 ? 0x90 : 0x10);
    return s;
}

TEST_F(SoundLoadTest, WholeWaveFormats) {
    const struct {
        uint16_t channels, bits;
        uint32_t rate;
    } rows[] = {{1, 8, 11025}, {2, 8, 22050}, {1, 16, 48000}, {2, 16, 44100}};
    for (const auto& r : rows) {
        // Half a second of frames, rounded down: 11025 / 2 = 5512 frames last 0.49995 s, which is
        // why the duration is compared with a tolerance.
        const auto bytes = WriteWave(Tone(r.channels, r.bits, r.rate, r.rate / 2));
        const std::string path = folder + "t.wav";
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        ASSERT_TRUE(LoadSoundFile(path.c_str(), 0, 3, 2)) << r.rate;
        CSoundRecord* rec = GetSoundRecord(3);
        EXPECT_STREQ(rec->name, path.c_str());
        EXPECT_EQ(rec->copyCount, 2);
        EXPECT_NEAR(rec->format.duration, 0.5f, 1e-3);
        EXPECT_EQ(rec->format.channels, r.channels);
        EXPECT_EQ(rec->format.bytesPerSample, r.bits / 8);
        EXPECT_EQ(rec->format.sourceKind, SOUND_SOURCE_WAVE);
        EXPECT_TRUE(PlaySound(3, 1, 0, 1));
        EXPECT_NE(MixFrames(8)[4], 0);
        StopSoundAll(3);
    }
}

// Every row must fail with the same message in both the whole load and the stream load. The base
// has 100 stereo 16-bit frames, 400 data bytes, so a size field of 401 already claims one byte too
// many.
TEST_F(SoundLoadTest, DamagedWaveFailsWithItsMessage) {
    auto base = Tone(2, 16, 44100, 100);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> rows;
    const struct {
        const char* what;
        void (*change)(WaveSpec&);
    } faults[] = {
        {"short fmt", [](WaveSpec& s) { s.fmtSize = 14; }},
        {"no fmt", [](WaveSpec& s) { s.writeFmt = false; }},
        {"no data", [](WaveSpec& s) { s.writeData = false; }},
        {"absurd data size", [](WaveSpec& s) { s.dataSizeField = 0x7FFFFFF0; }},
        {"data size past the end", [](WaveSpec& s) { s.dataSizeField = 401; }},
        {"no channels", [](WaveSpec& s) { s.channels = 0; }},
        {"no rate", [](WaveSpec& s) { s.sampleRate = 0; }},
        {"extra size beyond the chunk",
         [](WaveSpec& s) {
             s.formatTag = 2;
             s.fmtSize = 20;
         }},
    };
    for (const auto& f : faults) {
        WaveSpec s = base;
        f.change(s);
        rows.push_back({f.what, WriteWave(s)});
    }
    // The RIFF header takes 12 bytes, the chunk header 8 and the plain fmt fields 16, so the extra
    // size word starts at byte 36. A 20-byte chunk leaves two bytes after it, far fewer than 255.
    // The patch must come before the next push_back, while rows.back() is still this row.
    rows.back().second[36] = 0xFF; // the extra size word of the last one: more than the chunk holds
    rows.push_back({"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}});
    rows.push_back({"empty", {}});
    auto truncated = WriteWave(base);
    truncated.resize(30);
    rows.push_back({"cut inside fmt", truncated});
    for (const auto& r : rows) {
        const std::string path = folder + "bad.wav";
        ASSERT_TRUE(WriteFileBytes(path, r.second));
        EXPECT_FALSE(LoadSoundFile(path.c_str(), 0, 5, 1)) << r.first;
        EXPECT_EQ(GetSoundLoadError(), WaveRead) << r.first;
        EXPECT_FALSE(LoadStreamFile(path.c_str(), 6, 1)) << r.first;
        EXPECT_EQ(GetSoundLoadError(), WaveRead) << r.first;
        // The slot keeps an empty record: plays fail, FreeSound removes it.
        ASSERT_NE(GetSoundRecord(5), nullptr);
        EXPECT_FALSE(PlaySound(5, 0, 0, 1));
        EXPECT_EQ(PlaySoundFree(5, 0, 1), SOUND_NO_COPY);
        FreeSound(5);
        EXPECT_EQ(GetSoundRecord(5), nullptr);
    }
}

TEST_F(SoundLoadTest, OddButValidChunksLoad) {
    auto s = Tone(1, 16, 22050, 300);
    // RIFF pads chunks to even length, so after the three-byte LIST the loader must step over a
    // filler byte to find the next chunk.
    s.chunksBefore = {{"LIST", {1, 2, 3}}, {"junk", std::vector<uint8_t>(10, 7)}};
    s.fmtSize = 18;         // PCM with an extra size word
    s.data.push_back(0x10); // an odd byte after the last whole frame
    const auto bytes = WriteWave(s);
    ASSERT_TRUE(LoadSoundMemory("odd.wav", bytes.data(), uint32_t(bytes.size()), 0, 1, 1));
    EXPECT_EQ(GetSoundRecord(1)->format.dataSize, 601u);
}

// The headers of these can be read, so the failure comes later, when the buffer is made, and with
// another message. Float samples, six channels and 24 bits are each refused.
TEST_F(SoundLoadTest, UnplayableFormatsFailAtTheBuffer) {
    for (auto s : {Tone(1, 16, 44100, 10), Tone(6, 16, 44100, 10), Tone(2, 24, 44100, 10)}) {
        if (s.channels == 1) {
            s.formatTag = 3; // IEEE float: past the header, refused by the buffer
            s.fmtSize = 18;
        }
        const auto bytes = WriteWave(s);
        EXPECT_FALSE(LoadSoundMemory("f.wav", bytes.data(), uint32_t(bytes.size()), 0, 1, 1));
        EXPECT_EQ(GetSoundLoadError(), Create);
    }
}

TEST_F(SoundLoadTest, CodecByExactExtension) {
    const auto signal = TestSignal(22050, 2, 44100);
    const auto ogg = EncodeOgg(signal, 2, 44100);
    ASSERT_FALSE(ogg.empty());
    ASSERT_TRUE(WriteFileBytes(folder + "m.ogg", ogg));
    ASSERT_TRUE(WriteFileBytes(folder + "m.OGG", ogg));
    EXPECT_TRUE(LoadSoundFile((folder + "m.ogg").c_str(), 0, 2, 1));
    EXPECT_EQ(GetSoundRecord(2)->format.sourceKind, SOUND_SOURCE_OGG);
    EXPECT_NEAR(GetSoundRecord(2)->format.duration, 0.5f, 1e-6);
    // The capital extension sends a good Ogg stream to the WAVE reader, hence its message.
    EXPECT_FALSE(LoadSoundFile((folder + "m.OGG").c_str(), 0, 2, 1));
    EXPECT_EQ(GetSoundLoadError(), WaveRead);

    const struct {
        const char* path;
        bool stream;
        std::string error;
    } missing[] = {{"none.wav", false, WaveOpen},
                   {"none.ogg", false, OggOpen},
                   {"none.wav", true, WaveOpen},
                   {"none.ogg", true, OggRead}};
    for (const auto& m : missing) {
        const std::string path = folder + m.path;
        EXPECT_FALSE(m.stream ? LoadStreamFile(path.c_str(), 4, 1) : LoadSoundFile(path.c_str(), 0, 4, 1));
        EXPECT_EQ(GetSoundLoadError(), m.error) << m.path;
    }
}

TEST_F(SoundLoadTest, DamagedOggFails) {
    const auto ogg = EncodeOgg(TestSignal(44100, 1, 44100), 1, 44100);
    ASSERT_GT(ogg.size(), 200u);
    std::vector<std::vector<uint8_t>> rows;
    rows.push_back(std::vector<uint8_t>(ogg.begin(), ogg.begin() + 100)); // cut in the headers
    auto flipped = ogg;
    // The first page has 27 header bytes and one lacing byte, so its packet starts at byte 28. The
    // changed bytes also no longer match the page's checksum.
    for (size_t i = 30; i < 60; ++i)
        flipped[i] ^= 0x5A; // the identification header
    rows.push_back(flipped);
    rows.push_back(std::vector<uint8_t>(500, 0x4F));
    rows.push_back({});
    for (const auto& r : rows) {
        EXPECT_FALSE(LoadSoundMemory("d.ogg", r.data(), uint32_t(r.size()), 0, 1, 1));
        EXPECT_EQ(GetSoundLoadError(), OggRead);
        EXPECT_FALSE(LoadStreamMemory("d.ogg", r.data(), uint32_t(r.size()), 1, 1));
        EXPECT_EQ(GetSoundLoadError(), OggRead);
    }
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first page of an Ogg file: the one that begins its stream.
std::vector<uint8_t> FirstPage(const std::vector<uint8_t>& ogg) {
    // An Ogg page is a 27-byte header whose last byte counts the segments, then one length byte
    // per segment, then the data. A single segment of 30 bytes gives 27 + 1 + 30 = 58. The input
    // must begin with a complete page.
    size_t bytes = 27 + ogg[26];
    for (size_t i = 0; i < ogg[26]; ++i)
        bytes += ogg[27 + i];
    return {ogg.begin(), ogg.begin() + long(bytes)};
}

// A chain whose links differ in rate or channels would play every link in the first one's
// format: it is refused. Links of one format load as one sound, whole or streamed.
TEST_F(SoundLoadTest, ChainedOggLoadsOnlyWhenItsLinksShareOneFormat) {
    const auto mono8k = EncodeOgg(TestSignal(8000, 1, 8000), 1, 8000, 0.3f, 1);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        float seconds; // 0: refused
    } rows[] = {
        {"8 kHz mono, then 96 kHz stereo",
         Join(mono8k, EncodeOgg(TestSignal(96000, 2, 96000), 2, 96000, 0.3f, 2)), 0},
        {"8 kHz mono, then 96 kHz mono",
         Join(mono8k, EncodeOgg(TestSignal(96000, 1, 96000), 1, 96000, 0.3f, 2)), 0},
        {"8 kHz mono, then 8 kHz stereo",
         Join(mono8k, EncodeOgg(TestSignal(8000, 2, 8000), 2, 8000, 0.3f, 2)), 0},
        {"8 kHz mono twice", Join(mono8k, EncodeOgg(TestSignal(4000, 1, 8000, 2), 1, 8000, 0.3f, 2)), 1.5f},
    };
    // Each chain goes through three ways in, with a slot for each, and all must agree. The
    // accepted chain has 8000 + 4000 frames at 8000 Hz, so 1.5 s shows that both links were
    // counted; the first alone would give 1 s.
    for (const auto& r : rows) {
        const uint32_t size = uint32_t(r.bytes.size());
        EXPECT_EQ(LoadSoundMemory("chain.ogg", r.bytes.data(), size, 0, 1, 1), r.seconds > 0) << r.name;
        EXPECT_EQ(LoadStreamMemory("chain.ogg", r.bytes.data(), size, 2, 1), r.seconds > 0) << r.name;
        const std::string path = folder + "chain.ogg";
        ASSERT_TRUE(WriteFileBytes(path, r.bytes));
        EXPECT_EQ(LoadStreamFile(path.c_str(), 3, 1), r.seconds > 0) << r.name;
        if (r.seconds == 0) {
            EXPECT_EQ(GetSoundLoadError(), OggRead) << r.name;
            continue;
        }
        for (uint16_t id : {1, 2, 3}) {
            EXPECT_EQ(GetSoundRecord(id)->format.sampleRate, 8000u) << r.name;
            EXPECT_EQ(GetSoundRecord(id)->format.channels, 1) << r.name;
            EXPECT_NEAR(GetSoundRecord(id)->format.duration, r.seconds, 1e-3) << r.name;
        }
    }
}

// What the allocator has handed out and not had back.
long HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return long(__sanitizer_get_current_allocated_bytes());
#else
    return long(mallinfo2().uordblks);
#endif
}

// libvorbisfile loses what it read of a chain's links when a later link does not open: such
// chains are refused before it sees them, and opening them again and again keeps nothing.
TEST_F(SoundLoadTest, DamagedChainsAreRefusedAndKeepNothing) {
    const auto link1 = EncodeOgg(TestSignal(8000, 1, 8000), 1, 8000, 0.3f, 1);
    const auto link2 = EncodeOgg(TestSignal(8000, 1, 8000, 2), 1, 8000, 0.3f, 2);
    const auto link3 = EncodeOgg(TestSignal(8000, 1, 8000, 3), 1, 8000, 0.3f, 3);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"second link cut after its first page", Join(link1, FirstPage(link2))},
        {"third link cut after its first page", Join(Join(link1, link2), FirstPage(link3))},
    };
    for (const auto& r : rows) {
        const uint32_t size = uint32_t(r.bytes.size());
        // Both loads use slot 1, so repeated calls do not spread over new records and the heap can
        // settle.
        auto openBoth = [&] {
            EXPECT_FALSE(LoadSoundMemory("chain.ogg", r.bytes.data(), size, 0, 1, 1)) << r.name;
            EXPECT_FALSE(LoadStreamMemory("chain.ogg", r.bytes.data(), size, 1, 1)) << r.name;
        };
        // The first opens settle the messages, the records and the allocator's own caches.
        for (int i = 0; i < 10; ++i)
            openBoth();
        const long before = HeapBytesInUse();
        for (int i = 0; i < 100; ++i)
            openBoth();
        // 100 rounds are 200 failed opens, so a loss of only two bytes in each would already
        // exceed the 256 allowed.
        EXPECT_LT(HeapBytesInUse() - before, 256) << r.name;
    }
}

TEST_F(SoundLoadTest, RealFiles) {
    const std::string wav = TestData("Front_Center.wav");
    ASSERT_TRUE(LoadSoundFile(wav.c_str(), 0, 0, 1));
    const CSoundRecord* rec = GetSoundRecord(0);
    EXPECT_EQ(rec->format.sampleRate, 48000u);
    EXPECT_EQ(rec->format.channels, 1);
    EXPECT_EQ(rec->format.bytesPerSample, 2);
    EXPECT_NEAR(rec->format.duration, 137090.0 / 2 / 48000, 1e-3);
    ASSERT_TRUE(LoadStreamFile(wav.c_str(), 1, 1));

    // ".oga" is not "ogg": read as WAVE, which it is not.
    const std::string oga = TestData("audio-channel-front-left.oga");
    EXPECT_FALSE(LoadSoundFile(oga.c_str(), 0, 2, 1));
    EXPECT_EQ(GetSoundLoadError(), WaveRead);
    FILE* f = std::fopen(oga.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    // The same bytes now load, because the given name ends in .ogg; no file has to exist under
    // that name.
    ASSERT_TRUE(LoadSoundMemory("front-left.ogg", bytes.data(), uint32_t(bytes.size()), 0, 2, 1));
    EXPECT_EQ(GetSoundRecord(2)->format.sampleRate, 48000u);
    EXPECT_EQ(GetSoundRecord(2)->format.channels, 1);
    EXPECT_GT(GetSoundRecord(2)->format.duration, 0.5f);
    EXPECT_STREQ(GetSoundRecord(2)->name, "front-left.ogg");
}
} // namespace

namespace {
// Loads from an open pack, with the entry name deciding the decoder and kept as the record's name.
// The wave is 2205 frames at 22050 Hz, hence 0.1 s.
TEST_F(SoundLoadTest, FromPackEntries) {
    const auto wave = WriteWave(Tone(1, 16, 22050, 2205));
    const auto ogg = EncodeOgg(TestSignal(22050, 2, 44100), 2, 44100);
    const std::string pack = folder + "SoundData.gdp";
    ASSERT_TRUE(WriteTestPack(pack, {{"Se\\Hit.wav", std::string(wave.begin(), wave.end())},
                                     {"Bgm\\Title.ogg", std::string(ogg.begin(), ogg.end())}}));
    CPackFile file;
    ASSERT_TRUE(file.Open(pack.c_str()));
    ASSERT_TRUE(LoadSoundPack(&file, "Se\\Hit.wav", 0, 20, 3));
    EXPECT_STREQ(GetSoundRecord(20)->name, "Se\\Hit.wav");
    EXPECT_EQ(GetSoundRecord(20)->copyCount, 3);
    EXPECT_NEAR(GetSoundRecord(20)->format.duration, 0.1f, 1e-6);
    ASSERT_TRUE(LoadStreamPack(&file, "Bgm\\Title.ogg", 0, 1));
    EXPECT_EQ(GetSoundRecord(0)->format.sourceKind, SOUND_SOURCE_OGG);
    EXPECT_TRUE(PlayStream(0, 0, 0.0f));
    ASSERT_TRUE(LoadSoundPack(&file, "Bgm\\Title.ogg", 0, 1, 1)); // whole, from the same entry

    // Fails before a record is made, unlike a damaged file, which leaves an empty one in its slot.
    EXPECT_FALSE(LoadSoundPack(nullptr, "Se\\Hit.wav", 0, 21, 1));
    EXPECT_EQ(GetSoundRecord(21), nullptr);                      // a null pack touches no slot
    EXPECT_FALSE(LoadSoundPack(&file, "se\\hit.wav", 0, 21, 1)); // entry names are exact
    EXPECT_FALSE(LoadStreamPack(&file, "Bgm\\None.ogg", 22, 1));
    EXPECT_FALSE(PlayStream(22, 0, 0.0f));
}
} // namespace
