// Writers of WAVE fixtures: well-formed files and files with chosen faults.
#pragma once

#include "tools/writers/file_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct WaveSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint16_t bitsPerSample = 16;
    uint32_t sampleRate = 44100;
    uint32_t fmtSize = 16;     // bytes of the "fmt " chunk written (16 for PCM)
    std::vector<uint8_t> data; // the sample bytes
    bool writeFmt = true;
    bool writeData = true;
    int64_t dataSizeField = -1; // the size written in the "data" header (-1: the real size)
    std::vector<std::pair<std::string, std::vector<uint8_t>>> chunksBefore; // other chunks before "fmt "
};

std::vector<uint8_t> WriteWave(const WaveSpec& spec);

// Interleaved 16-bit samples as little-endian bytes.
std::vector<uint8_t> Pcm16Bytes(const std::vector<int16_t>& samples);
// A test signal: frames x channels samples, each channel a sine of its own frequency with a
// little noise, so that every stretch of it is distinct.
std::vector<int16_t> TestSignal(uint32_t frames, uint16_t channels, uint32_t rate, uint32_t seed = 1);
