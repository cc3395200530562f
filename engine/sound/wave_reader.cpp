/*
 * Reads PCM and other wave data from a disk file or a memory block through one bounds-checked read
 * function. An open call sets the source and its size, then ReadWaveHeader must succeed before
 * sample data can be read. It records where the RIFF and data chunks lie and sets a cursor,
 * readPos with dataLeft, that ReadWaveData advances. Rewinding finds the data chunk again and
 * resets that cursor, and seeking is a rewind followed by a skip. Callers loop a sound by seeking
 * once a read returns 0.
 */
#include "engine/sound/wave_reader.h"
#include "engine/sound/mem_file.h"
#include "platform/formats/byte_order.h"
#include "platform/sys/sys.h"

#include <cstring>

namespace {
// Reads exactly n bytes at offset; false when they are not all there.
bool ReadAt(WaveFile* w, uint32_t offset, void* dst, uint32_t n) {
    // Subtracting instead of adding offset and n keeps a huge n from wrapping past the test.
    if (offset > w->fileSize || n > w->fileSize - offset) return false;
    if (w->mem) {
        if (MemFileSeek(w->mem, offset, 0) != 0) return false;
        return n == 0 || MemFileRead(dst, 1, n, w->mem) == int64_t(n);
    }
    if (std::fseek(w->file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, n, w->file) == n;
}

// Finds the chunk `id` among the chunks in [from, end); false when none is there.
bool FindChunk(WaveFile* w, const char* id, uint32_t from, uint32_t end, WaveChunk* out) {
    // 64 bits wide, so a damaged size near 4 GB moves past the end instead of wrapping to an
    // earlier chunk and looping forever.
    uint64_t pos = from;
    while (pos + 8 <= end) {
        uint8_t head[8];
        if (!ReadAt(w, static_cast<uint32_t>(pos), head, 8)) return false;
        const uint32_t size = GetLe32(head + 4);
        if (std::memcmp(head, id, 4) == 0) {
            out->offset = static_cast<uint32_t>(pos + 8);
            // The size is passed on as stored, even if it runs past the end; callers check it.
            out->size = size;
            return true;
        }
        // A chunk at 12 with size 5 takes 8 + 5 + 1 bytes, so the next one starts at 26.
        pos += 8 + uint64_t(size) + (size & 1); // chunks are padded to even sizes
    }
    return false;
}

// The empty RIFF chunk makes RewindWaveData fail until a header has been read, and the zero
// dataLeft makes reads return 0.
int Open(WaveFile* w) {
    w->riff = {};
    w->data = {};
    w->dataLeft = 0;
    w->readPos = 0;
    return 1;
}
} // namespace

// Close a WaveFile that is still open first: the clearing drops its handles without closing them.
int WaveOpenFile(WaveFile* wave, const char* path) {
    *wave = {};
    if (!path) return 0;
    FILE* f = SysOpenFile(path, "rb");
    if (!f) return 0;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // The limit keeps each offset within a 32-bit long for the seek in ReadAt.
    if (size < 0 || static_cast<unsigned long>(size) > 0x7FFFFFFFul) {
        std::fclose(f);
        return 0;
    }
    wave->file = f;
    wave->fileSize = static_cast<uint32_t>(size);
    return Open(wave);
}

int WaveOpenMemory(WaveFile* wave, const void* bytes, uint32_t size) {
    *wave = {};
    wave->mem = MemFileOpen(bytes, size);
    if (!wave->mem) return 0;
    wave->fileSize = size;
    return Open(wave);
}

// Leaves the struct cleared, so closing it twice does no harm.
void WaveClose(WaveFile* wave) {
    if (!wave) return;
    if (wave->file) std::fclose(wave->file);
    if (wave->mem) MemFileClose(wave->mem);
    *wave = {};
}

int ReadWaveHeader(WaveFile* w, WaveFormat* format) {
    if (!w || !format || (!w->file && !w->mem)) return 0;
    // The RIFF chunk of form type "WAVE" among the top-level chunks.
    uint64_t pos = 0;
    bool found = false;
    // Twelve bytes are the chunk id, its size and the form type.
    while (pos + 12 <= w->fileSize) {
        uint8_t head[12];
        if (!ReadAt(w, static_cast<uint32_t>(pos), head, 12)) return 0;
        const uint32_t size = GetLe32(head + 4);
        if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
            w->riff.offset = static_cast<uint32_t>(pos + 8);
            const uint64_t left = w->fileSize - w->riff.offset;
            // A size beyond the file is cut to what is there: in a 100-byte file, a RIFF chunk at
            // 0 that claims 1000 gets 92. This also keeps riffEnd within the file.
            w->riff.size = size < left ? size : static_cast<uint32_t>(left);
            found = true;
            break;
        }
        pos += 8 + uint64_t(size) + (size & 1);
    }
    if (!found || w->riff.size < 4) return 0;
    const uint32_t riffEnd = w->riff.offset + w->riff.size;

    WaveChunk fmt;
    // The chunks inside start after the 4 bytes of the form type.
    if (!FindChunk(w, "fmt ", w->riff.offset + 4, riffEnd, &fmt) || fmt.size < 16) return 0;
    if (fmt.size > riffEnd - fmt.offset) return 0;
    uint8_t pcm[18];
    if (!ReadAt(w, fmt.offset, pcm, 16)) return 0;
    *format = {};
    format->formatTag = GetLe16(pcm);
    format->channels = GetLe16(pcm + 2);
    format->samplesPerSec = GetLe32(pcm + 4);
    format->avgBytesPerSec = GetLe32(pcm + 8);
    format->blockAlign = GetLe16(pcm + 12);
    format->bitsPerSample = GetLe16(pcm + 14);
    // PCM needs only the 16 bytes read above; other tags carry a 2-byte count at 16 and that many
    // extra bytes from 18.
    if (format->formatTag != WAVE_FORMAT_PCM) {
        if (fmt.size < 18 || !ReadAt(w, fmt.offset + 16, pcm + 16, 2)) return 0;
        format->extraSize = GetLe16(pcm + 16);
        // A 40-byte chunk leaves room for at most 22 extra bytes.
        if (format->extraSize > fmt.size - 18) return 0;
        format->extra.resize(format->extraSize);
        if (format->extraSize && !ReadAt(w, fmt.offset + 18, format->extra.data(), format->extraSize))
            return 0;
    }
    // A format without channels, rate, bits or block would divide by zero later on.
    if (!format->channels || !format->samplesPerSec || !format->bitsPerSample || !format->blockAlign)
        return 0;

    const uint64_t afterFmt = uint64_t(fmt.offset) + fmt.size + (fmt.size & 1);
    if (afterFmt > riffEnd) return 0;
    if (!FindChunk(w, "data", static_cast<uint32_t>(afterFmt), riffEnd, &w->data)) return 0;
    // The data must be there in full: a size beyond the file is damage, not sound.
    if (w->data.size > w->fileSize - w->data.offset) return 0;
    w->dataLeft = w->data.size;
    w->readPos = w->data.offset;
    return 1;
}

int RewindWaveData(WaveFile* w) {
    if (!w || (!w->file && !w->mem) || w->riff.size < 4) return 0;
    WaveChunk data;
    if (!FindChunk(w, "data", w->riff.offset + 4, w->riff.offset + w->riff.size, &data)) return 0;
    if (data.size > w->fileSize - data.offset) return 0;
    // Stored only after the checks, so a failed rewind leaves the cursor where it was.
    w->data = data;
    w->dataLeft = data.size;
    w->readPos = data.offset;
    return 1;
}

uint32_t ReadWaveData(WaveFile* w, void* dst, uint32_t n) {
    if (!w || !dst) return 0;
    const uint32_t count = n < w->dataLeft ? n : w->dataLeft;
    // A failed read returns 0 and doesn't move the cursor, so callers can't tell it from the end
    // of the data.
    if (count == 0 || !ReadAt(w, w->readPos, dst, count)) return 0;
    w->readPos += count;
    w->dataLeft -= count;
    return count;
}

int SeekWaveData(WaveFile* w, uint32_t offset) {
    if (!RewindWaveData(w)) return 0;
    // With 1000 bytes of data, an offset of 4000 becomes 1000, and the next read returns 0.
    const uint32_t n = offset < w->data.size ? offset : w->data.size;
    w->readPos += n;
    w->dataLeft -= n;
    return 1;
}
