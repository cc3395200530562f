/*
 * Builds a RIFF file from the inside out: WriteWave gathers the form type and the chunks in one
 * body, then wraps it with the same PutChunk that wrote the inner chunks, so the outer size
 * follows from what was written. Pcm16Bytes and TestSignal make sample data for it.
 */
#include "tools/writers/wave_writer.h"
#include "platform/formats/byte_order.h"

#include <cmath>
#include <cstring>

namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    AppendLe32(&out, v);
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    AppendLe16(&out, v);
}
// A sizeField of 0 or more replaces just the stored size; the body is still written whole. An odd
// body gets a padding byte that the size leaves out, as RIFF requires. id must have at least four
// characters.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body,
              int64_t sizeField = -1) {
    out.insert(out.end(), id, id + 4);
    Put32(out, sizeField >= 0 ? static_cast<uint32_t>(sizeField) : static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
}
} // namespace

std::vector<uint8_t> WriteWave(const WaveSpec& s) {
    std::vector<uint8_t> body;
    body.insert(body.end(), {'W', 'A', 'V', 'E'});
    for (const auto& c : s.chunksBefore)
        PutChunk(body, c.first.c_str(), c.second);
    if (s.writeFmt) {
        std::vector<uint8_t> fmt;
        // Bytes per frame: 2 channels of 16 bits give 4, and so 176400 bytes a second at 44100 Hz.
        const uint16_t block = static_cast<uint16_t>(s.channels * (s.bitsPerSample / 8));
        Put16(fmt, s.formatTag);
        Put16(fmt, s.channels);
        Put32(fmt, s.sampleRate);
        Put32(fmt, s.sampleRate * block);
        Put16(fmt, block);
        Put16(fmt, s.bitsPerSample);
        if (s.fmtSize > 16) Put16(fmt, static_cast<uint16_t>(s.fmtSize - 18));
        fmt.resize(s.fmtSize, 0);
        PutChunk(body, "fmt ", fmt);
    }
    if (s.writeData) PutChunk(body, "data", s.data, s.dataSizeField);
    std::vector<uint8_t> out;
    PutChunk(out, "RIFF", body);
    return out;
}

std::vector<uint8_t> Pcm16Bytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (int16_t v : samples)
        Put16(out, static_cast<uint16_t>(v));
    return out;
}

std::vector<int16_t> TestSignal(uint32_t frames, uint16_t channels, uint32_t rate, uint32_t seed) {
    std::vector<int16_t> out(size_t(frames) * channels);
    uint32_t noise = seed * 2654435761u + 12345;
    for (uint32_t i = 0; i < frames; ++i) {
        for (uint16_t c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double t = double(i) / rate;
            // The terms reach at most 9000, 4000 and 2048, so their sum fits int16_t without
            // clamping.
            const double v = 9000.0 * std::sin(2 * M_PI * (220.0 + 110.0 * c) * t) +
                             4000.0 * std::sin(2 * M_PI * 0.5 * t) +
                             double(int32_t(noise >> 16) - 32768) / 16.0;
            out[size_t(i) * channels + c] = static_cast<int16_t>(v);
        }
    }
    return out;
}
