#include "engine/sound/ogg_stream.h"
#include "engine/sound/mem_file.h"
#include "engine/sound/wave_reader.h"
#include "platform/sys.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace {
size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0) return 0;
    const uint64_t want = uint64_t(size) * count;
    const uint32_t n = want > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(want);
    const int64_t got = MemFileRead(ptr, 1, n, static_cast<CMemFile*>(source));
    return got < 0 ? 0 : static_cast<size_t>(got) / size;
}
int MemSeek(void* source, ogg_int64_t offset, int whence) {
    return MemFileSeek(static_cast<CMemFile*>(source), offset, whence);
}
int MemClose(void* source) {
    return MemFileClose(static_cast<CMemFile*>(source));
}
long MemTell(void* source) {
    return static_cast<long>(MemFileTell(static_cast<CMemFile*>(source)));
}

const ov_callbacks MemCallbacks = {MemRead, MemSeek, MemClose, MemTell};

// Decoded 16-bit little-endian signed words.
long Read(OggVorbis_File* vf, uint8_t* dst, uint32_t n) {
    int bitstream = 0;
    return ov_read(vf, reinterpret_cast<char*>(dst), static_cast<int>(n), 0, 2, 1, &bitstream);
}
} // namespace

OggVorbis_File* OggOpenMemory(CMemFile* mem) {
    if (!mem) return nullptr;
    auto* vf = new OggVorbis_File{};
    if (ov_open_callbacks(mem, vf, nullptr, 0, MemCallbacks) != 0) {
        // A failed open leaves the source to the caller.
        MemFileClose(mem);
        delete vf;
        return nullptr;
    }
    return vf;
}

OggVorbis_File* OggOpenFile(const char* path) {
    if (!path) return nullptr;
    FILE* f = SysOpenFile(path, "rb");
    if (!f) return nullptr;
    auto* vf = new OggVorbis_File{};
    if (ov_open(f, vf, nullptr, 0) != 0) {
        std::fclose(f);
        delete vf;
        return nullptr;
    }
    return vf;
}

void OggClose(OggVorbis_File* vf) {
    if (!vf) return;
    ov_clear(vf);
    delete vf;
}

int OggGetFormat(OggVorbis_File* vf, WaveFormat* format, uint64_t* pcmBytes) {
    vorbis_info* info = ov_info(vf, -1);
    if (!info || info->channels <= 0 || info->channels > 255 || info->rate <= 0) return 0;
    const ogg_int64_t total = ov_pcm_total(vf, -1);
    if (total < 0) return 0;
    *format = {};
    format->formatTag = WAVE_FORMAT_PCM;
    format->channels = static_cast<uint16_t>(info->channels);
    format->samplesPerSec = static_cast<uint32_t>(info->rate);
    format->bitsPerSample = 16;
    format->blockAlign = static_cast<uint16_t>(format->channels * 2);
    format->avgBytesPerSec = format->blockAlign * format->samplesPerSec;
    *pcmBytes = uint64_t(total) * format->channels * 2;
    return 1;
}

int OggRewind(OggVorbis_File* vf) {
    return vf && ov_time_seek(vf, 0.0) == 0;
}

int DecodeOggWhole(CMemFile* mem, WaveFormat* format, std::vector<uint8_t>* pcm) {
    OggVorbis_File* vf = OggOpenMemory(mem);
    if (!vf) return 0;
    uint64_t size = 0;
    int ok = OggGetFormat(vf, format, &size) && size <= OGG_MAX_PCM_BYTES;
    if (ok) {
        pcm->assign(size, 0);
        uint64_t at = 0;
        while (at < size) {
            const uint32_t want = size - at < 4096 ? static_cast<uint32_t>(size - at) : 4096;
            const long n = Read(vf, pcm->data() + at, want);
            if (n < 0) ok = 0;
            if (n <= 0) break;
            at += static_cast<uint64_t>(n);
        }
    }
    OggClose(vf);
    return ok;
}

int ReadOggStream(uint8_t* region, uint32_t length, float loopStart, OggVorbis_File* vf) {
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
            if (loopStart < -0.1f) {
                ov_time_seek(vf, 0.0);
                result = OGG_READ_ENDED;
                break;
            }
            const double to = loopStart > 0.0f ? loopStart : 0.0;
            if (emptyPass || ov_time_seek(vf, to) != 0) {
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
