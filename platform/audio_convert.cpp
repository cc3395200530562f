// Conversion of buffer PCM to the mixer's 44100 Hz stereo 16-bit, through SDL_AudioStream.
#include "platform/audio_internal.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace {
// Turns source PCM into mixer frames by passing it through an SDL_AudioStream set up for the
// source format. AudioConvertToMix uses a stream of its own for a whole sound: it puts everything
// in, flushes, and reads until the output is full or the stream is empty. An AudioConverter keeps
// its stream from run to run, so the resampler carries on from one piece to the next until a
// reset. On success both fill exactly the frames asked for, padding what the stream does not
// deliver.
SDL_AudioStream* NewStream(const AudioFormat* f) {
    return SDL_NewAudioStream(f->bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                              static_cast<Uint8>(f->channels), static_cast<int>(f->sampleRate), AUDIO_S16SYS,
                              2, static_cast<int>(AUDIO_MIX_RATE));
}
} // namespace

bool AudioFormatValid(const AudioFormat* format) {
    if (!format) return false;
    if (format->channels != 1 && format->channels != 2) return false;
    if (format->bitsPerSample != 8 && format->bitsPerSample != 16) return false;
    return format->sampleRate >= 1000 && format->sampleRate <= 384000;
}

uint32_t AudioMixFramesFor(uint32_t sampleRate, uint64_t srcFrames) {
    if (sampleRate == 0) return 0;
    // The product is taken in 64 bits and the quotient rounded down: 100 frames at 48000 Hz become
    // 91.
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
    SDL_AudioStream* stream = NewStream(format);
    if (!stream) return 0;
    int ok = 1;
    // Fed in pieces so that a large sound never needs one huge request.
    const uint32_t piece = 65536;
    std::vector<uint8_t> out;
    for (uint32_t at = 0; at < srcFrames && ok; at += piece) {
        const uint32_t n = srcFrames - at < piece ? srcFrames - at : piece;
        if (SDL_AudioStreamPut(stream, src + size_t(at) * block, static_cast<int>(n * block)) != 0) ok = 0;
    }
    // The flush brings out the tail the resampler holds back while waiting for more input; without
    // it the end of the sound would be missing.
    if (ok && SDL_AudioStreamFlush(stream) != 0) ok = 0;
    uint32_t got = 0;
    while (ok && got < dstFrames) {
        const int avail = SDL_AudioStreamAvailable(stream);
        // Running out early is not a failure; the loop after the stream is freed fills the rest.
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
    // Repeats the last frame obtained rather than dropping suddenly to zero; if nothing came out,
    // the whole output is silence.
    for (uint32_t i = got; i < dstFrames; ++i) {
        dst[size_t(i) * 2] = got ? dst[size_t(got - 1) * 2] : 0;
        dst[size_t(i) * 2 + 1] = got ? dst[size_t(got - 1) * 2 + 1] : 0;
    }
    return 1;
}

struct AudioConverter {
    AudioFormat format;
    SDL_AudioStream* stream;
    // False until the first run after creation or a reset, the one run whose shortage is made up
    // in front.
    bool started;
};

AudioConverter* AudioConverterNew(const AudioFormat* format) {
    SDL_AudioStream* stream = NewStream(format);
    if (!stream) return nullptr;
    return new AudioConverter{*format, stream, false};
}

void AudioConverterFree(AudioConverter* c) {
    if (!c) return;
    SDL_FreeAudioStream(c->stream);
    delete c;
}

void AudioConverterReset(AudioConverter* c) {
    // Drops queued data as well, so nothing of the old sound leaks into the next.
    SDL_AudioStreamClear(c->stream);
    c->started = false;
}

int AudioConverterRun(AudioConverter* c, const uint8_t* src, uint32_t srcFrames, int16_t* dst,
                      uint32_t dstFrames) {
    const uint32_t block = c->format.channels * (c->format.bitsPerSample / 8);
    if (srcFrames && SDL_AudioStreamPut(c->stream, src, static_cast<int>(srcFrames * block)) != 0) return 0;
    const int avail = SDL_AudioStreamAvailable(c->stream) / 4;
    uint32_t have = avail > 0 ? static_cast<uint32_t>(avail) : 0;
    // Frames beyond the request stay in the stream for the next run.
    if (have > dstFrames) have = dstFrames;
    // The first piece: the frames still inside the resampler come first as silence.
    const uint32_t lead = c->started ? 0 : dstFrames - have;
    c->started = true;
    // On a first run with 1000 frames wanted and 960 ready, 40 silent frames lead. On a later run
    // with 998 ready there is no lead, and the last frame is repeated twice.
    std::memset(dst, 0, size_t(lead) * 4);
    const int got =
        have ? SDL_AudioStreamGet(c->stream, dst + size_t(lead) * 2, static_cast<int>(have * 4)) : 0;
    if (got < 0) return 0;
    const uint32_t done = lead + static_cast<uint32_t>(got) / 4;
    // A frame or two short by rounding: the last frame held.
    for (uint32_t i = done; i < dstFrames; ++i) {
        dst[size_t(i) * 2] = done ? dst[size_t(done - 1) * 2] : 0;
        dst[size_t(i) * 2 + 1] = done ? dst[size_t(done - 1) * 2 + 1] : 0;
    }
    return 1;
}
