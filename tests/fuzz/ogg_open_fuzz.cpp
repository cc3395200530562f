// Ogg Vorbis bytes opened and decoded whole, as the whole-sound loader does; the mutator mends
// the page checksums.
#include "engine/sound/mem_file.h"
#include "engine/sound/ogg_stream.h"
#include "engine/sound/wave_reader.h"
#include "tests/fuzz/checksum_mutator.h"
#include "tools/writers/checksum_mend.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    WaveFormat format;
    std::vector<uint8_t> pcm;
    DecodeOggWhole(MemFileOpen(data, static_cast<uint32_t>(size)), &format, &pcm);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return MutateAndMend(data, size, maxSize, seed, MendOggChecksums);
}
