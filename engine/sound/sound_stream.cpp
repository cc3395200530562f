// Looped whole sounds with a loop point, and streams refilled one second at a time.
#include "engine/sound/sound_internal.h"
#include "engine/sound/ogg_stream.h"
#include "engine/sound/wave_reader.h"
#include "platform/audio/audio.h"
#include "platform/sys/sys.h"

#include <cmath>
#include <cstring>

namespace {
uint32_t BytesPerSecond(const CSoundFormat* f) {
    return uint32_t(f->channels) * f->bytesPerSample * f->sampleRate;
}

// Fills one half (one second) of a stream copy's buffer from the record's source.
int FillStreamHalf(CSoundVoice* v, int half) {
    const CSoundFormat* f = v->format;
    const uint32_t second = BytesPerSecond(f);
    void* data = nullptr;
    if (!AudioLock(v->buffer, half * second, second, &data)) return OGG_READ_FAILED;
    auto* region = static_cast<uint8_t*>(data);
    int result = OGG_READ_FAILED;
    if (f->oggStream)
        result = ReadOggStream(region, second, v->loopStart, f->oggStream);
    else if (f->waveStream)
        result = ReadWaveStream(region, second, v->loopStart, f, f->waveStream);
    else
        std::memset(region, 0, second);
    AudioUnlock(v->buffer, half * second, second);
    v->fillCount.fetch_add(1);
    return result;
}

void FillSilence(CSoundVoice* v, int half) {
    const uint32_t second = BytesPerSecond(v->format);
    void* data = nullptr;
    if (AudioLock(v->buffer, half * second, second, &data)) {
        std::memset(data, v->format->bytesPerSample == 1 ? 0x80 : 0, second);
        AudioUnlock(v->buffer, half * second, second);
    }
    v->fillCount.fetch_add(1);
}

// The half that holds the end of a stream that does not loop (-1: not reached yet).
int EndedHalf(CSoundVoice* v, int half, int result) {
    if (result == OGG_READ_ENDED || (result == OGG_READ_FAILED && v->loopStart < -0.1f)) return half;
    return -1;
}

// Fills both halves, so the second second is ready when the cursor gets there, then plays
// unless a stop, a pause or the thread's end came meanwhile. A stop or pause that comes while
// play begins stops the buffer again. *endHalf: the half holding the end of a stream without
// a loop, or -1. False when the thread ends here.
bool StartStream(CSoundVoice* v, int* endHalf) {
    *endHalf = EndedHalf(v, 0, FillStreamHalf(v, 0));
    if (*endHalf < 0)
        *endHalf = EndedHalf(v, 1, FillStreamHalf(v, 1));
    else
        FillSilence(v, 1);
    if (v->quit.load() || !v->playFlags.load()) {
        v->starting.store(0);
        return false;
    }
    if (!v->paused.load() && !AudioPlay(v->buffer, AUDIO_PLAY_LOOPING)) {
        v->playFlags.store(0);
        v->starting.store(0);
        return false;
    }
    v->starting.store(0);
    if (!v->playFlags.load() || v->paused.load()) AudioStop(v->buffer);
    return true;
}

// One stream copy's thread: the buffer filled and played, then each offset notification
// says the next half in turn has played and is refilled. After the half that holds the end
// of a stream without a loop has played, the copy stops.
void StreamThread(void* arg) {
    auto* v = static_cast<CSoundVoice*>(arg);
    int next = 0;
    int endHalf = -1;
    if (!StartStream(v, &endHalf)) {
        v->streamDone.store(1);
        return;
    }
    for (;;) {
        const int which = SysWaitAnyEvent(v->events, 3, SYS_INFINITE);
        if (which < 0 || v->quit.load()) break;
        if (which == 2) {
            if (v->paused.load()) continue;
            break;
        }
        const int half = next;
        next ^= 1;
        if (endHalf == half) {
            v->playFlags.store(0);
            AudioStop(v->buffer);
            AudioSetPosition(v->buffer, 0);
            break;
        }
        if (endHalf >= 0) {
            FillSilence(v, half);
            continue;
        }
        endHalf = EndedHalf(v, half, FillStreamHalf(v, half));
    }
    v->streamDone.store(1);
}

// Replaces a copy's events with `count` new auto-reset ones.
void NewEvents(CSoundVoice* v, int count) {
    FreeVoiceEvents(v);
    for (int i = 0; i < count; ++i)
        v->events[i] = SysCreateEvent(false, false);
    v->eventCount = static_cast<uint8_t>(count);
}
} // namespace

int ReadWaveStream(uint8_t* region, uint32_t length, float loopStart, const CSoundFormat* f, WaveFile* wave) {
    const uint8_t silence = f->bytesPerSample == 1 ? 0x80 : 0;
    const uint32_t block = uint32_t(f->channels) * f->bytesPerSample;
    uint32_t at = 0;
    int result = OGG_READ_FULL;
    bool emptyPass = false;
    while (at < length) {
        const uint32_t n = ReadWaveData(wave, region + at, length - at);
        if (n == 0) {
            if (loopStart < -0.1f) {
                RewindWaveData(wave);
                result = OGG_READ_ENDED;
                break;
            }
            const double bytes =
                std::floor(double(loopStart > 0.0f ? loopStart : 0.0f) * f->sampleRate) * block;
            if (emptyPass || !SeekWaveData(wave, bytes > 4e9 ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes))) {
                result = OGG_READ_FAILED;
                break;
            }
            emptyPass = true;
            continue;
        }
        emptyPass = false;
        at += n;
    }
    if (at < length) std::memset(region + at, silence, length - at);
    return result;
}

int PlaySoundLooped(uint16_t id, uint8_t copy, float loopStart) {
    CSoundVoice* v = VoiceAt(id, copy);
    if (!v || !v->hasNotify) return 0;
    EndVoiceThread(v);
    AudioStop(v->buffer);
    AudioSetPosition(v->buffer, 0);
    v->loopStart = loopStart;
    v->playFlags.store(SOUND_PLAY_LOOPING);
    v->paused.store(0);
    // The jump is made by the mixer at the exact sample: from (duration - 0.02 s) back to
    // the whole-second mark of the loop start.
    const CSoundFormat* f = v->format;
    const double block = double(f->channels) * f->bytesPerSample;
    const double end = (double(f->duration) - 0.02) * f->sampleRate * block;
    const double to = std::trunc(double(loopStart)) * BytesPerSecond(f);
    const uint32_t bytes = AudioGetBufferBytes(v->buffer);
    uint32_t from = end > 0 && end < bytes ? static_cast<uint32_t>(end) : 0;
    from -= from % static_cast<uint32_t>(block);
    const uint32_t target = to > 0 && to < bytes ? static_cast<uint32_t>(to) : 0;
    AudioSetLoopJump(v->buffer, from, target);
    return AudioPlay(v->buffer, AUDIO_PLAY_LOOPING);
}

int PlayStream(uint16_t id, uint8_t copy, float loopStart) {
    CSoundVoice* v = VoiceAt(id, copy);
    if (!v || !v->hasNotify) return 0;
    EndVoiceThread(v);
    AudioStop(v->buffer);
    AudioSetLoopJump(v->buffer, 0, 0);
    AudioSetPosition(v->buffer, 0);
    CSoundFormat* f = v->format;
    if (f->waveStream ? !RewindWaveData(f->waveStream) : (!f->oggStream || !OggRewind(f->oggStream)))
        return 0;
    v->loopStart = loopStart;
    v->playFlags.store(SOUND_PLAY_LOOPING);
    v->paused.store(0);
    v->streamDone.store(0);
    v->fillCount.store(0);

    NewEvents(v, 3);
    const AudioNotify at[3] = {
        {0, v->events[0]}, {BytesPerSecond(f), v->events[1]}, {AUDIO_OFFSET_STOP, v->events[2]}};
    if (!AudioSetNotifications(v->buffer, at, 3)) return 0;

    // The decoding and the play start on the copy's own thread, off the caller's frame.
    v->starting.store(1);
    v->thread = SysStartThread(StreamThread, v);
    if (!v->thread) v->starting.store(0);
    return v->thread != nullptr;
}
