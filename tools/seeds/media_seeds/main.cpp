// Writes small movies and sounds into the fuzz corpus folders: movies with and without a
// soundtrack, one whose rows are no multiple of the scaler's blocks and one whose soundtrack
// turns mono for a frame (one damaged header byte); Ogg Vorbis files of one link, a chain of
// one format and a chain whose second link is cut; WAVE files. The sound stream and loader targets take a
// first byte that picks the codec (bit 0) and, for the stream reads, the loop start.
#include "tools/writers/file_bytes.h"
#include "tools/writers/movie_writer.h"
#include "tools/writers/ogg_writer.h"
#include "tools/writers/wave_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Prefixed(uint8_t first, const Bytes& file) {
    return Join({first}, file);
}

Bytes FirstPage(const Bytes& ogg) {
    size_t bytes = 27 + ogg[26];
    for (size_t i = 0; i < ogg[26]; ++i)
        bytes += ogg[27 + i];
    return {ogg.begin(), ogg.begin() + long(bytes)};
}

Bytes Wave(uint16_t channels, uint16_t bits, uint32_t rate, uint32_t frames) {
    WaveSpec s;
    s.channels = channels;
    s.bitsPerSample = bits;
    s.sampleRate = rate;
    s.data =
        bits == 16 ? Pcm16Bytes(TestSignal(frames, channels, rate)) : Bytes(size_t(frames) * channels, 0x90);
    return WriteWave(s);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: media_seeds <tests/fuzz/corpus folder>\n");
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/";
    bool ok = true;

    const std::string movie = root + "movie_open_fuzz/movie.mpg";
    ok &= WriteTestMovie(movie, 48, 32, 8, true);
    ok &= WriteTestMovie(root + "movie_open_fuzz/silent.mpg", 48, 32, 8, false);
    ok &= WriteTestMovie(root + "movie_open_fuzz/odd_width.mpg", 38, 32, 3, false);
    std::string bytes;
    ok &= ReadFileBytes(movie, &bytes);
    Bytes mono(bytes.begin(), bytes.end());
    ok &= SetSoundFrameMono(&mono, 1) && WriteFileBytes(root + "movie_open_fuzz/mono_frame.mpg", mono);

    // Short sounds: every sample costs a conversion to the mixer's rate.
    const Bytes mono8k = EncodeOgg(TestSignal(800, 1, 8000), 1, 8000, 0.3f, 1);
    const Bytes stereo = EncodeOgg(TestSignal(1100, 2, 22050), 2, 22050, 0.3f, 2);
    const Bytes chain = Join(mono8k, EncodeOgg(TestSignal(800, 1, 8000, 2), 1, 8000, 0.3f, 3));
    const Bytes cutChain = Join(mono8k, FirstPage(stereo));
    ok &= WriteFileBytes(root + "ogg_open_fuzz/chain.ogg", chain);
    ok &= WriteFileBytes(root + "ogg_open_fuzz/cut_chain.ogg", cutChain);

    const Bytes wave16 = Wave(2, 16, 11025, 551), wave8 = Wave(1, 8, 8000, 400);
    const struct {
        const char* name;
        uint8_t first;
        const Bytes& file;
    } sounds[] = {
        {"mono.ogg", 1 | 9 << 1, mono8k}, {"stereo.ogg", 1, stereo},        {"chain.ogg", 1 | 3 << 1, chain},
        {"cut_chain.ogg", 1, cutChain},   {"stereo16.wav", 5 << 1, wave16}, {"mono8.wav", 0, wave8},
    };
    for (const auto& s : sounds) {
        ok &= WriteFileBytes(root + "sound_stream_fuzz/" + s.name, Prefixed(s.first, s.file));
        ok &= WriteFileBytes(root + "sound_load_fuzz/" + s.name, Prefixed(s.first & 1, s.file));
    }
    return ok ? 0 : 1;
}
