// The mixer: sound buffers, their copies, cursors, volumes and notifications.
#include "platform/audio/audio_internal.h"
#include "platform/sys/sys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Plays any number of buffers at once by moving a cursor through each one's converted frames and
// summing them into the output. A caller writes source bytes through AudioLock, and AudioUnlock
// converts them to mixer frames; until then the change is not heard. AudioMix then advances every
// playing buffer, scales its frames by its gain and sets notification events as the cursor passes
// them. Copies share one set of samples but have their own cursor, volume and notifications. One
// mutex guards the mixing state, and conversion runs outside it so that mixing need not wait.
constexpr int MaxNotifications = 16;
// Largest buffer accepted: 128 MiB of source bytes (12 minutes of CD-quality sound).
constexpr uint32_t MaxBufferBytes = 128u << 20;

// Held in common by a buffer and its duplicates: source keeps the bytes as the caller wrote them,
// mixed the stereo frames made from them, which are the ones heard.
struct AudioSamples {
    AudioFormat format;
    uint32_t block;
    uint32_t bytes;
    uint32_t frames; // mixer frames
    std::vector<uint8_t> source;
    std::vector<int16_t> mixed;
    // Changed under Lock once the buffer is listed; the release that brings it to 0 deletes the
    // samples and the converter.
    int refs;
    // Pieces written in play order are converted continuously (streams at other rates).
    AudioConverter* converter;
    // May equal bytes after a piece that ends the buffer, so it is compared modulo bytes.
    uint32_t convertNext;  // the byte where the next continuous piece starts
    bool convertFresh;     // the next piece starts a new run (a new play position)
    uint32_t convertBase;  // the mixer frame where the run started
};
} // namespace

struct AudioBuffer {
    AudioSamples* samples;
    uint32_t cursor; // mixer frame
    uint32_t flags;
    bool playing;
    int32_t volume;
    float gain;
    AudioNotify notify[MaxNotifications];
    uint32_t notifyFrame[MaxNotifications];
    int notifyCount;
    // Set only when jumpTo < jumpFrom < the buffer's frames, so that MixOne always has frames to
    // play between one jump and the next.
    bool jump;
    uint32_t jumpFrom, jumpTo; // mixer frames
};

namespace {
std::mutex Lock;
std::vector<AudioBuffer*> Buffers;
// Grows to the largest request and is then reused, so steady mixing does not allocate.
std::vector<float> Accumulator;

struct GainTable {
    float gain[10001];
    GainTable() {
        // Index i is an attenuation in hundredths of a decibel: 2000 gives 0.1, 600 about 0.5. The
        // last entry is a true zero, so MixOne can skip the sum.
        for (int i = 0; i < 10000; ++i)
            gain[i] = static_cast<float>(std::pow(10.0, -i / 2000.0));
        gain[10000] = 0.0f;
    }
};
const GainTable Gains;

// The division drops a partial block: in 16-bit mono, byte 1001 counts as source frame 500, as
// byte 1000 does.
uint32_t FrameOfByte(const AudioSamples* s, uint32_t offset) {
    return AudioMixFramesFor(s->format.sampleRate, offset / s->block);
}

// Called with Lock held when playing ends by itself, by AudioStop or by release, but not when a
// loop wraps.
void FireStop(AudioBuffer* b) {
    for (int i = 0; i < b->notifyCount; ++i)
        if (b->notify[i].offset == AUDIO_OFFSET_STOP && b->notify[i].event) SysSetEvent(b->notify[i].event);
}

// Fires the offset notifications whose frame lies in (from, to]; with wrapped, also those at 0.
void FireRange(AudioBuffer* b, uint32_t from, uint32_t to, bool wrapped) {
    for (int i = 0; i < b->notifyCount; ++i) {
        if (b->notify[i].offset == AUDIO_OFFSET_STOP || !b->notify[i].event) continue;
        const uint32_t f = b->notifyFrame[i];
        // The range leaves out its start because the step before, which ended there, has already
        // fired that frame. Frame 0 can therefore never match the range and needs the wrapped
        // case.
        if ((f > from && f <= to) || (wrapped && f == 0)) SysSetEvent(b->notify[i].event);
    }
}

void MixOne(AudioBuffer* b, float* acc, uint32_t frames) {
    AudioSamples* s = b->samples;
    uint32_t done = 0;
    // Each pass runs to the end of the request or to the next boundary. With 1000 looping frames,
    // the cursor at 900 and 1024 frames wanted, the first pass gives 100, the second 924, and the
    // cursor ends at 924.
    while (done < frames && b->playing) {
        const bool looping = (b->flags & AUDIO_PLAY_LOOPING) != 0;
        // A cursor already at or past jumpFrom plays on to the end and wraps to 0; the jump
        // applies from the next round.
        const bool jumping = looping && b->jump && b->cursor < b->jumpFrom;
        const uint32_t limit = jumping ? b->jumpFrom : s->frames;
        const uint32_t n = std::min(frames - done, limit - b->cursor);
        // A silent buffer skips only the sum: its cursor still moves and its notifications still
        // fire on time.
        if (b->gain > 0.0f) {
            const int16_t* src = s->mixed.data() + size_t(b->cursor) * 2;
            float* dst = acc + size_t(done) * 2;
            const float g = b->gain;
            for (uint32_t i = 0; i < n * 2; ++i)
                dst[i] += src[i] * g;
        }
        const uint32_t from = b->cursor;
        b->cursor += n;
        done += n;
        FireRange(b, from, b->cursor, false);
        if (b->cursor < limit) continue;
        if (jumping) {
            b->cursor = b->jumpTo;
        } else if (looping) {
            b->cursor = 0;
            FireRange(b, 0, 0, true);
        } else {
            b->playing = false;
            b->flags = 0;
            b->cursor = 0;
            FireStop(b);
        }
    }
}
} // namespace

float AudioVolumeToGain(int32_t volume) {
    if (volume >= 0) return 1.0f;
    if (volume <= AUDIO_VOLUME_MIN) return 0.0f;
    // The two checks above keep the index inside the table and off positive volumes.
    return Gains.gain[-volume];
}

void AudioMix(int16_t* out, uint32_t frames) {
    std::lock_guard<std::mutex> guard(Lock);
    if (Accumulator.size() < size_t(frames) * 2) Accumulator.resize(size_t(frames) * 2);
    float* acc = Accumulator.data();
    std::fill(acc, acc + size_t(frames) * 2, 0.0f);
    for (AudioBuffer* b : Buffers)
        if (b->playing) MixOne(b, acc, frames);
    for (uint32_t i = 0; i < frames * 2; ++i) {
        // Limited only after every buffer is added: two samples of 30000 sum to 60000 and come out
        // as 32767, where 16-bit sums would wrap to a negative value.
        const float v = std::nearbyint(acc[i]);
        out[i] = static_cast<int16_t>(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
    }
}

AudioBuffer* AudioCreateBuffer(const AudioFormat* format, uint32_t bytes) {
    if (!AudioFormatValid(format)) return nullptr;
    const uint32_t block = format->channels * (format->bitsPerSample / 8);
    if (bytes == 0 || bytes > MaxBufferBytes || bytes % block != 0) return nullptr;
    const uint32_t frames = AudioMixFramesFor(format->sampleRate, bytes / block);
    // A very short sound at a high rate can round down to no frames, such as one frame at 96000
    // Hz. MixOne would loop over such a buffer forever without advancing.
    if (frames == 0) return nullptr;
    auto* s = new AudioSamples{};
    s->format = *format;
    s->block = block;
    s->bytes = bytes;
    s->frames = frames;
    // Unsigned 8-bit samples have their silence at 0x80, 16-bit ones at 0.
    s->source.assign(bytes, format->bitsPerSample == 8 ? 0x80 : 0);
    s->mixed.assign(size_t(frames) * 2, 0);
    s->refs = 1;
    s->convertFresh = true;
    auto* b = new AudioBuffer{};
    b->samples = s;
    b->gain = 1.0f;
    std::lock_guard<std::mutex> guard(Lock);
    Buffers.push_back(b);
    return b;
}

AudioBuffer* AudioDuplicateBuffer(AudioBuffer* buffer) {
    if (!buffer) return nullptr;
    std::lock_guard<std::mutex> guard(Lock);
    auto* b = new AudioBuffer{};
    b->samples = buffer->samples;
    // The copy starts stopped, at frame 0, at full volume and without notifications, whatever the
    // original's settings are.
    b->gain = 1.0f;
    ++b->samples->refs;
    Buffers.push_back(b);
    return b;
}

void AudioReleaseBuffer(AudioBuffer* buffer) {
    if (!buffer) return;
    std::lock_guard<std::mutex> guard(Lock);
    if (buffer->playing) FireStop(buffer);
    // Taken off the list under the lock, so AudioMix cannot be using the buffer when it is
    // deleted.
    Buffers.erase(std::remove(Buffers.begin(), Buffers.end(), buffer), Buffers.end());
    if (--buffer->samples->refs == 0) {
        AudioConverterFree(buffer->samples->converter);
        delete buffer->samples;
    }
    delete buffer;
}

uint32_t AudioGetBufferBytes(const AudioBuffer* buffer) {
    return buffer ? buffer->samples->bytes : 0;
}

int AudioLock(AudioBuffer* buffer, uint32_t offset, uint32_t bytes, void** data) {
    if (!buffer || !data) return 0;
    AudioSamples* s = buffer->samples;
    // Compared by subtraction because offset + bytes could overflow 32 bits and pass.
    if (offset > s->bytes || bytes > s->bytes - offset) return 0;
    *data = s->source.data() + offset;
    return 1;
}

int AudioUnlock(AudioBuffer* buffer, uint32_t offset, uint32_t bytes) {
    if (!buffer) return 0;
    AudioSamples* s = buffer->samples;
    if (offset > s->bytes || bytes > s->bytes - offset) return 0;
    const uint32_t first = offset / s->block;
    const uint32_t end = (offset + bytes) / s->block;
    const uint32_t mixFirst = AudioMixFramesFor(s->format.sampleRate, first);
    const uint32_t mixEnd = std::min(AudioMixFramesFor(s->format.sampleRate, end), s->frames);
    // Converted outside the lock; only the copy into the mixer's samples is guarded.
    const uint8_t* src = s->source.data() + size_t(first) * s->block;
    // At the mixer's own rate, source and mixer frames have the same numbers, so pieces join
    // without a running converter.
    const bool piece = bytes < s->bytes && s->format.sampleRate != AUDIO_MIX_RATE;
    if (!piece) {
        if (mixEnd <= mixFirst) return 1;
        std::vector<int16_t> converted(size_t(mixEnd - mixFirst) * 2);
        if (!AudioConvertToMix(&s->format, src, end - first, converted.data(), mixEnd - mixFirst)) return 0;
        std::lock_guard<std::mutex> guard(Lock);
        std::memcpy(s->mixed.data() + size_t(mixFirst) * 2, converted.data(), converted.size() * 2);
        return 1;
    }
    // A piece of a buffer at another rate, continuous with the piece before it when it
    // follows that one: its frames go where the run puts them, the first few finishing
    // the piece before, so refilled halves join as if the sound had been converted whole.
    if (!s->converter) s->converter = AudioConverterNew(&s->format);
    if (!s->converter) return 0;
    bool fresh;
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Read and cleared in one step under the lock, since AudioSetPosition sets it from
        // outside.
        fresh = s->convertFresh;
        s->convertFresh = false;
    }
    // Halves of an 8000-byte buffer: after the piece at 4000, convertNext is 8000, which is 0
    // modulo 8000, so a refill at 0 continues the run. Any other offset starts a new one.
    if (fresh || offset != s->convertNext % s->bytes) {
        AudioConverterReset(s->converter);
        s->convertBase = mixFirst;
    }
    s->convertNext = offset + bytes;
    std::vector<int16_t> converted;
    uint64_t at = 0;
    if (!AudioConverterRun(s->converter, src, end - first, &converted, &at)) return 0;
    std::lock_guard<std::mutex> guard(Lock);
    for (size_t i = 0; i < converted.size() / 2; ++i) {
        // The run's frame numbers keep growing while the buffer is refilled in a circle. With 1000
        // frames, base 0 and at 990, the frame for i = 15 lands at 5.
        const size_t frame = size_t((s->convertBase + at + i) % s->frames);
        s->mixed[frame * 2] = converted[i * 2];
        s->mixed[frame * 2 + 1] = converted[i * 2 + 1];
    }
    return 1;
}

int AudioPlay(AudioBuffer* buffer, uint32_t flags) {
    if (!buffer) return 0;
    std::lock_guard<std::mutex> guard(Lock);
    // The cursor is left alone: playing resumes where AudioStop left it, or from 0 after the sound
    // ran out.
    buffer->flags = flags;
    buffer->playing = true;
    return 1;
}

int AudioStop(AudioBuffer* buffer) {
    if (!buffer) return 0;
    std::lock_guard<std::mutex> guard(Lock);
    if (buffer->playing) {
        buffer->playing = false;
        buffer->flags = 0;
        FireStop(buffer);
    }
    return 1;
}

uint32_t AudioGetStatus(const AudioBuffer* buffer) {
    if (!buffer) return 0;
    std::lock_guard<std::mutex> guard(Lock);
    if (!buffer->playing) return 0;
    return AUDIO_STATUS_PLAYING | ((buffer->flags & AUDIO_PLAY_LOOPING) ? AUDIO_STATUS_LOOPING : 0);
}

uint32_t AudioGetPosition(const AudioBuffer* buffer) {
    if (!buffer) return 0;
    std::lock_guard<std::mutex> guard(Lock);
    const AudioSamples* s = buffer->samples;
    // Widened to 64 bits before multiplying, and rounded down to a whole source frame: cursor 441
    // at 22050 Hz is frame 220, byte 440 in 16-bit mono.
    const uint64_t src = uint64_t(buffer->cursor) * s->format.sampleRate / AUDIO_MIX_RATE;
    return static_cast<uint32_t>(src * s->block);
}

int AudioSetPosition(AudioBuffer* buffer, uint32_t offset) {
    if (!buffer || offset >= buffer->samples->bytes) return 0;
    std::lock_guard<std::mutex> guard(Lock);
    buffer->cursor = FrameOfByte(buffer->samples, offset);
    // Pieces written from here on are a new run, not the continuation of the last one.
    buffer->samples->convertFresh = true;
    return 1;
}

int AudioSetVolume(AudioBuffer* buffer, int32_t volume) {
    if (!buffer || volume < AUDIO_VOLUME_MIN || volume > AUDIO_VOLUME_MAX) return 0;
    std::lock_guard<std::mutex> guard(Lock);
    buffer->volume = volume;
    buffer->gain = AudioVolumeToGain(volume);
    return 1;
}

int32_t AudioGetVolume(const AudioBuffer* buffer) {
    return buffer ? buffer->volume : 0;
}

int AudioSetNotifications(AudioBuffer* buffer, const AudioNotify* positions, int count) {
    if (!buffer || count < 0 || count > MaxNotifications || (count > 0 && !positions)) return 0;
    // All positions are checked before one is stored, so a refused call leaves the old set
    // working.
    for (int i = 0; i < count; ++i)
        if (positions[i].offset != AUDIO_OFFSET_STOP && positions[i].offset >= buffer->samples->bytes)
            return 0;
    std::lock_guard<std::mutex> guard(Lock);
    for (int i = 0; i < count; ++i) {
        buffer->notify[i] = positions[i];
        // The 0 for a stop entry is never used, as FireRange skips those entries.
        buffer->notifyFrame[i] =
            positions[i].offset == AUDIO_OFFSET_STOP ? 0 : FrameOfByte(buffer->samples, positions[i].offset);
    }
    buffer->notifyCount = count;
    return 1;
}

int AudioSetLoopJump(AudioBuffer* buffer, uint32_t from, uint32_t to) {
    if (!buffer) return 0;
    std::lock_guard<std::mutex> guard(Lock);
    const AudioSamples* s = buffer->samples;
    const uint32_t f = FrameOfByte(s, from), t = FrameOfByte(s, to);
    // A from of 0 turns the jump off, as does a target that is not before the jump point once both
    // are in mixer frames.
    buffer->jump = from != 0 && f < s->frames && t < f;
    buffer->jumpFrom = f;
    buffer->jumpTo = t;
    return 1;
}
