// The stream reads of the sound module over any bytes: an Ogg Vorbis or WAVE source read one
// region after another with a loop start, the Ogg decoder moved to times of the input's
// choosing and rewound. The first byte picks the codec (bit 0) and the loop start (the rest:
// 0 for no loop, else seconds in sixteenths); the mutator mends Ogg page checksums.
#include "engine/sound/mem_file.h"
#include "engine/sound/ogg_stream.h"
#include "engine/sound/sound_internal.h"
#include "engine/sound/wave_reader.h"
#include "platform/formats/ogg_decoder.h"
#include "tests/fuzz/checksum_mutator.h"
#include "tools/writers/checksum_mend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// Regions as the stream thread fills them, cut short so a claimed rate costs little.
constexpr uint32_t MaxRegion = 16384;

uint32_t RegionBytes(uint32_t blockAlign, uint32_t rate) {
    const uint64_t second = uint64_t(blockAlign) * rate;
    const uint64_t n = std::min<uint64_t>(second, MaxRegion);
    return uint32_t(n > blockAlign ? n - n % blockAlign : n);
}

void FuzzOgg(const uint8_t* data, size_t size, float loopStart) {
    OggDecoder* vf = OggOpenMemory(MemFileOpen(data, uint32_t(size)));
    if (!vf) return;
    WaveFormat wf;
    uint64_t bytes = 0;
    if (OggGetFormat(vf, &wf, &bytes)) {
        std::vector<uint8_t> region(RegionBytes(wf.blockAlign, wf.samplesPerSec));
        const uint32_t length = uint32_t(region.size());
        for (int i = 0; length > 0 && i < 4; ++i)
            ReadOggStream(region.data(), length, loopStart, vf);
        for (double t : {0.5, 1e-3, -1.0, 1e9, double(loopStart)})
            OggDecoderSeekTime(vf, t);
        if (OggRewind(vf) && length > 0) ReadOggStream(region.data(), length, -1.0f, vf);
    }
    OggClose(vf);
}

void FuzzWave(const uint8_t* data, size_t size, float loopStart) {
    WaveFile wave;
    if (!WaveOpenMemory(&wave, data, uint32_t(size))) return;
    WaveFormat wf;
    if (ReadWaveHeader(&wave, &wf)) {
        CSoundFormat f{};
        f.channels = wf.channels;
        f.bytesPerSample = uint16_t(wf.bitsPerSample / 8);
        f.sampleRate = wf.samplesPerSec;
        const uint32_t block = uint32_t(f.channels) * f.bytesPerSample;
        std::vector<uint8_t> region(RegionBytes(block, f.sampleRate));
        const uint32_t length = uint32_t(region.size());
        for (int i = 0; length > 0 && i < 4; ++i)
            ReadWaveStream(region.data(), length, loopStart, &f, &wave);
        if (RewindWaveData(&wave) && length > 0) ReadWaveStream(region.data(), length, -1.0f, &f, &wave);
    }
    WaveClose(&wave);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    const float loopStart = (data[0] >> 1) == 0 ? -1.0f : float((data[0] >> 1) - 1) / 16.0f;
    if (data[0] & 1)
        FuzzOgg(data + 1, size - 1, loopStart);
    else
        FuzzWave(data + 1, size - 1, loopStart);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return MutateAndMend(data, size, maxSize, seed, MendOggChecksums);
}
