// The Part's Ogg Vorbis steps over the platform's decoder: opening over a CMemFile or a file,
// the format, whole decodes and the looping stream read.
#include "engine/sound/ogg_stream.h"
#include "engine/sound/mem_file.h"
#include "engine/sound/wave_reader.h"
#include "platform/formats/ogg_decoder.h"
#include "platform/sys/sys.h"

#include <cstring>

namespace {
// Asks for single bytes and counts whole elements itself, so the -1 of MemFileRead becomes 0, as
// fread would report it.
size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0) return 0;
    const uint64_t want = uint64_t(size) * count;
    const uint32_t n = want > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(want);
    const int64_t got = MemFileRead(ptr, 1, n, static_cast<CMemFile*>(source));
    return got < 0 ? 0 : static_cast<size_t>(got) / size;
}
int MemSeek(void* source, int64_t offset, int whence) {
    return MemFileSeek(static_cast<CMemFile*>(source), offset, whence);
}
int MemClose(void* source) {
    // Frees the CMemFile itself, which is how closing the decoder also ends the memory it reads.
    return MemFileClose(static_cast<CMemFile*>(source));
}
long MemTell(void* source) {
    return static_cast<long>(MemFileTell(static_cast<CMemFile*>(source)));
}

// Decoded 16-bit little-endian signed words.
long Read(OggDecoder* vf, uint8_t* dst, uint32_t n) {
    return OggDecoderRead(vf, dst, n);
}
} // namespace

OggDecoder* OggOpenMemory(CMemFile* mem) {
    if (!mem) return nullptr;
    OggDecoder* vf = OggDecoderOpen(OggSource{mem, MemRead, MemSeek, MemClose, MemTell});
    // A failed open leaves the source to the caller.
    if (!vf) MemFileClose(mem);
    return vf;
}

OggDecoder* OggOpenFile(const char* path) {
    if (!path) return nullptr;
    FILE* f = SysOpenFile(path, "rb");
    if (!f) return nullptr;
    OggDecoder* vf = OggDecoderOpenFile(f);
    if (!vf) std::fclose(f);
    return vf;
}

void OggClose(OggDecoder* vf) {
    OggDecoderClose(vf);
}

int OggGetFormat(OggDecoder* vf, WaveFormat* format, uint64_t* pcmBytes) {
    OggStreamInfo info;
    // With at most 255 channels, blockAlign stays at or below 510 and fits its 16 bits. On this
    // return format and pcmBytes are left unwritten.
    if (!OggDecoderGetInfo(vf, &info) || info.channels > 255) return 0;
    const int64_t total = info.samples;
    *format = {};
    format->formatTag = WAVE_FORMAT_PCM;
    format->channels = static_cast<uint16_t>(info.channels);
    format->samplesPerSec = info.rate;
    format->bitsPerSample = 16;
    format->blockAlign = static_cast<uint16_t>(format->channels * 2);
    // Stereo at 44100 Hz gives a blockAlign of 4 and 176400 bytes per second.
    format->avgBytesPerSec = format->blockAlign * format->samplesPerSec;
    *pcmBytes = uint64_t(total) * format->channels * 2;
    return 1;
}

int OggRewind(OggDecoder* vf) {
    return vf && OggDecoderSeekTime(vf, 0.0) == 0;
}

int DecodeOggWhole(CMemFile* mem, WaveFormat* format, std::vector<uint8_t>* pcm) {
    OggDecoder* vf = OggOpenMemory(mem);
    if (!vf) return 0;
    uint64_t size = 0;
    // The limit is tested before the buffer is sized, so an oversized length costs no allocation.
    int ok = OggGetFormat(vf, format, &size) && size <= OGG_MAX_PCM_BYTES;
    if (ok) {
        pcm->assign(size, 0);
        uint64_t at = 0;
        while (at < size) {
            // The last request is trimmed to the space left: with full reads, 10000 bytes go as
            // 4096, 4096 and 1808.
            const uint32_t want = size - at < 4096 ? static_cast<uint32_t>(size - at) : 4096;
            const long n = Read(vf, pcm->data() + at, want);
            if (n < 0) ok = 0;
            // An early end (0) still succeeds and leaves the zeros from assign as silence; a
            // negative result fails the decode.
            if (n <= 0) break;
            at += static_cast<uint64_t>(n);
        }
    }
    // Closing the decoder also frees mem, and a failed open has already done so, so the caller
    // must not touch mem afterwards.
    OggClose(vf);
    return ok;
}

int ReadOggStream(uint8_t* region, uint32_t length, float loopStart, OggDecoder* vf) {
    uint32_t at = 0;
    int result = OGG_READ_FULL;
    bool emptyPass = false; // an end met right after a loop seek: nothing left to loop
    while (at < length) {
        const long n = Read(vf, region + at, length - at);
        if (n < 0) {
            result = OGG_READ_FAILED;
            break;
        }
        if (n == 0) {
            // Slightly negative values still loop: -0.05 passes this test and becomes 0.0 below.
            if (loopStart < -0.1f) {
                // Rewinding here lets the next read on this decoder begin at the first sample.
                OggDecoderSeekTime(vf, 0.0);
                result = OGG_READ_ENDED;
                break;
            }
            const double to = loopStart > 0.0f ? loopStart : 0.0;
            // Two ends with no bytes between them mean the loop point holds no samples; without
            // this test the loop would seek and read 0 forever.
            if (emptyPass || OggDecoderSeekTime(vf, to) != 0) {
                result = OGG_READ_FAILED;
                break;
            }
            emptyPass = true;
            continue;
        }
        emptyPass = false;
        at += static_cast<uint32_t>(n);
    }
    // A stream that runs dry leaves silence, never what the buffer held before.
    if (at < length) std::memset(region + at, 0, length - at);
    return result;
}
