// The WAVE reader over arbitrary bytes: header, data reads, rewinds.
#include "engine/sound/wave_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    WaveFile wave;
    if (!WaveOpenMemory(&wave, data, static_cast<uint32_t>(size))) return 0;
    WaveFormat format;
    if (ReadWaveHeader(&wave, &format)) {
        std::vector<uint8_t> buf(4096);
        // The first pass reads from the start. The seek after it aims the second pass at a third
        // of the input's size, a count that includes the header and so can lie past the sample
        // data.
        for (int pass = 0; pass < 2; ++pass) {
            while (ReadWaveData(&wave, buf.data(), static_cast<uint32_t>(buf.size())) != 0) {
            }
            RewindWaveData(&wave);
            SeekWaveData(&wave, static_cast<uint32_t>(size / 3));
        }
    }
    WaveClose(&wave);
    return 0;
}
