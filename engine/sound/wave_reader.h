// RIFF WAVE files read chunk by chunk, from disk or from bytes in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct CMemFile;

// The wave format of the "fmt " chunk (PCMWAVEFORMAT, then the extra bytes of other tags).
struct WaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
    std::vector<uint8_t> extra;
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;

// A chunk: its data offset from the start of the file and its size.
struct WaveChunk {
    uint32_t offset;
    uint32_t size;
};

struct WaveFile {
    FILE* file;    // a file on disk, or
    CMemFile* mem; // bytes in memory (owned)
    uint32_t fileSize;
    WaveChunk riff; // the RIFF chunk (offset: its form type)
    WaveChunk data; // the "data" chunk
    uint32_t dataLeft;
    uint32_t readPos; // where the next data read starts
};

// 1 when the file opens; the WaveFile is cleared first.
int WaveOpenFile(WaveFile* wave, const char* path);
int WaveOpenMemory(WaveFile* wave, const void* bytes, uint32_t size);
void WaveClose(WaveFile* wave);

// Finds the RIFF "WAVE" chunk, reads "fmt " (at least 16 bytes, PCM or a tag with its
// extra bytes) and finds "data" after it. Every size is checked against the bytes that
// are there; a format with no channels, rate, bits or block fails. 1 or 0.
int ReadWaveHeader(WaveFile* wave, WaveFormat* format);
// Back to the start of the sample data. 1 or 0.
int RewindWaveData(WaveFile* wave);
// Copies min(n, bytes left in the data chunk); the count copied, 0 at the end or on error.
uint32_t ReadWaveData(WaveFile* wave, void* dst, uint32_t n);
// Moves the next data read to byte `offset` of the data chunk (clamped to its end). 1 or 0.
int SeekWaveData(WaveFile* wave, uint32_t offset);
