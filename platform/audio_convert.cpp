// Conversion of buffer PCM to the mixer's 44100 Hz stereo 16-bit, through SDL_AudioStream.
#include "platform/audio_internal.h"

#include <SDL.h>

#include <cstring>
#include <vector>

bool AudioFormatValid(const AudioFormat* format) {
    if (!format) return false;
    if (format->channels != 1 && format->channels != 2) return false;
    if (format->bitsPerSample != 8 && format->bitsPerSample != 16) return false;
    return format->sampleRate >= 1000 && format->sampleRate <= 384000;
}

uint32_t AudioMixFramesFor(uint32_t sampleRate, uint64_t srcFrames) {
    if (sampleRate == 0) return 0;
    return static_cast<uint32_t>(srcFrames * AUDIO_MIX_RATE / sampleRate);
}

int AudioConvertToMix(const AudioFormat* format, const uint8_t* src, uint32_t srcFrames, int16_t* dst,
                      uint32_t dstFrames) {
    if (dstFrames == 0) return 1;
    const uint32_t block = format->channels * (format->bitsPerSample / 8);
    if (format->channels == 2 && format->bitsPerSample == 16 && format->sampleRate == AUDIO_MIX_RATE) {
        // Already the mixer's format: copied as it stands.
        const uint32_t n = srcFrames < dstFrames ? srcFrames : dstFrames;
        std::memcpy(dst, src, size_t(n) * 4);
        if (n < dstFrames) std::memset(dst + size_t(n) * 2, 0, size_t(dstFrames - n) * 4);
        return 1;
    }
    SDL_AudioFormat from = format->bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    SDL_AudioStream* stream =
        SDL_NewAudioStream(from, static_cast<Uint8>(format->channels), static_cast<int>(format->sampleRate),
                           AUDIO_S16SYS, 2, static_cast<int>(AUDIO_MIX_RATE));
    if (!stream) return 0;
    int ok = 1;
    // Fed in pieces so that a large sound never needs one huge request.
    const uint32_t piece = 65536;
    std::vector<uint8_t> out;
    for (uint32_t at = 0; at < srcFrames && ok; at += piece) {
        const uint32_t n = srcFrames - at < piece ? srcFrames - at : piece;
        if (SDL_AudioStreamPut(stream, src + size_t(at) * block, static_cast<int>(n * block)) != 0) ok = 0;
    }
    if (ok && SDL_AudioStreamFlush(stream) != 0) ok = 0;
    uint32_t got = 0;
    while (ok && got < dstFrames) {
        const int avail = SDL_AudioStreamAvailable(stream);
        if (avail <= 0) break;
        const uint32_t want = dstFrames - got;
        const int n = SDL_AudioStreamGet(stream, dst + size_t(got) * 2, static_cast<int>(want * 4));
        if (n < 0) {
            ok = 0;
            break;
        }
        if (n == 0) break;
        got += static_cast<uint32_t>(n) / 4;
    }
    SDL_FreeAudioStream(stream);
    if (!ok) return 0;
    for (uint32_t i = got; i < dstFrames; ++i) {
        dst[size_t(i) * 2] = got ? dst[size_t(got - 1) * 2] : 0;
        dst[size_t(i) * 2 + 1] = got ? dst[size_t(got - 1) * 2 + 1] : 0;
    }
    return 1;
}
