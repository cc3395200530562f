// The conversion of a whole sound against the piece-by-piece conversion of streams: the same
// mixer frames, sample for sample, at every rate kind (the mixer's own, rates with a table of
// weights, a rate whose weights are worked out frame by frame) and every sample format.
#include "platform/audio/audio_internal.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {
TEST(AudioConvert, AWholeSoundAndItsPiecesGiveTheSameFrames) {
    const AudioFormat formats[] = {{1, 8, 22050}, {2, 16, 22050}, {1, 16, 11025}, {2, 16, 48000},
                                   {2, 8, 32000}, {1, 16, 8000},  {2, 16, 44100}, {1, 16, 44101}};
    srand(3);
    for (const AudioFormat& f : formats) {
        SCOPED_TRACE(testing::Message()
                     << f.channels << " x " << f.bitsPerSample << " bits at " << f.sampleRate);
        const uint32_t frames = f.sampleRate / 5, block = f.channels * f.bitsPerSample / 8;
        std::vector<uint8_t> source(size_t(frames) * block);
        for (uint8_t& b : source)
            b = uint8_t(rand());
        const uint32_t mixFrames = AudioMixFramesFor(f.sampleRate, frames);
        std::vector<int16_t> whole(size_t(mixFrames) * 2);
        ASSERT_EQ(AudioConvertToMix(&f, source.data(), frames, whole.data(), mixFrames), 1);
        AudioConverter* c = AudioConverterNew(&f);
        ASSERT_NE(c, nullptr);
        std::vector<int16_t> pieces, out;
        for (uint32_t at = 0; at < frames;) {
            const uint32_t n = std::min<uint32_t>(frames - at, 1 + uint32_t(rand()) % 700);
            uint64_t first = 0;
            ASSERT_EQ(AudioConverterRun(c, source.data() + size_t(at) * block, n, &out, &first), 1);
            EXPECT_EQ(first, pieces.size() / 2);
            pieces.insert(pieces.end(), out.begin(), out.end());
            at += n;
        }
        AudioConverterFree(c);
        // The pieces hold back the last frames, which wait for source that never comes.
        ASSERT_LE(pieces.size(), whole.size());
        ASSERT_GT(pieces.size(), whole.size() * 9 / 10);
        EXPECT_TRUE(std::equal(pieces.begin(), pieces.end(), whole.begin()));
    }
}
} // namespace
