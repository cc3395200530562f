// Ogg Vorbis bytes opened and decoded whole, as the whole-sound loader does.
#include "engine/sound/mem_file.h"
#include "engine/sound/ogg_stream.h"
#include "engine/sound/wave_reader.h"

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
