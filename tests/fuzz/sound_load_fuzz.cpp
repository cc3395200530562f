// The sound loaders over any bytes: whole and streamed, WAVE or Ogg Vorbis by the first byte
// (bit 0), each load's format checked into a buffer; a whole sound is then played a little on
// the mixer. The mutator mends Ogg page checksums.
#include "engine/sound/sound.h"
#include "platform/audio/audio.h"
#include "tests/fuzz/checksum_mutator.h"
#include "tools/writers/checksum_mend.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AudioSetManualMixing(1);
    return InitSound(nullptr, 0, 4) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    const char* name = data[0] & 1 ? "fuzz.ogg" : "fuzz.wav";
    const uint32_t bytes = uint32_t(size - 1);
    std::vector<int16_t> mix(2 * 512);
    if (LoadSoundMemory(name, data + 1, bytes, 0, 0, 2)) {
        PlaySound(0, 1, 0, 1);
        AudioMix(mix.data(), 512);
    }
    // Streams are only opened: their reads are the stream target's.
    LoadStreamMemory(name, data + 1, bytes, 1, 1);
    FreeSound(0);
    FreeSound(1);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return MutateAndMend(data, size, maxSize, seed, MendOggChecksums);
}
