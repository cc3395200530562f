// A sound record's copies and its destruction.
#include "engine/sound/sound_internal.h"
#include "engine/sound/ogg_stream.h"
#include "engine/sound/wave_reader.h"
#include "platform/audio/audio.h"
#include "platform/sys/sys.h"

// Call it only when no thread waits on these events and the buffer no longer signals them. A
// second call finds a count of zero and deletes nothing.
void FreeVoiceEvents(CSoundVoice* v) {
    for (int i = 0; i < v->eventCount; ++i)
        if (v->events[i]) SysDeleteEvent(v->events[i]);
    for (auto& e : v->events)
        e = nullptr;
    v->eventCount = 0;
}

void EndVoiceThread(CSoundVoice* v) {
    if (v->thread) {
        // Set before the wake-up, because the thread tests quit right after its wait returns.
        v->quit.store(1);
        if (v->eventCount) SysSetEvent(v->events[v->eventCount - 1]);
        SysJoinThread(v->thread);
        v->thread = nullptr;
        // Cleared for the next thread on this copy, which would otherwise end at once.
        v->quit.store(0);
    }
    // The buffer must let go of the event handles before they are deleted.
    if (v->buffer) AudioSetNotifications(v->buffer, nullptr, 0);
    FreeVoiceEvents(v);
}

namespace {
// The thread fills and plays the buffer, so it has to be joined before the buffer is released.
void ReleaseVoice(CSoundVoice* v) {
    StopVoice(v, 1);
    EndVoiceThread(v);
    AudioReleaseBuffer(v->buffer);
    v->buffer = nullptr;
}
} // namespace

void CSoundRecord::SetCopyCount(uint8_t n) {
    while (copies.size() > n) {
        if (copies.back()->buffer) ReleaseVoice(copies.back().get());
        copies.pop_back();
    }
    while (copies.size() < n)
        copies.push_back(std::make_unique<CSoundVoice>());
    copyCount = n;
    for (auto& v : copies) {
        // Without a master the new copies stay without a buffer, and VoiceAt returns null for
        // them.
        if (v->buffer || !master) continue;
        v->buffer = AudioDuplicateBuffer(master);
        // Points into the record, so a copy can't outlive it.
        v->format = &format;
        v->has3D = master3D;
        v->hasNotify = masterNotify;
    }
}

// Copies go first, as their threads read from the streams closed below. The record deletes itself,
// so it must come from new and the caller must drop its pointer.
void CSoundRecord::Destroy() {
    for (auto& v : copies)
        if (v->buffer) ReleaseVoice(v.get());
    copies.clear();
    copyCount = 0;
    AudioReleaseBuffer(master);
    master = nullptr;
    if (format.waveStream) {
        WaveClose(format.waveStream);
        delete format.waveStream;
    }
    OggClose(format.oggStream);
    delete format.waveFormat;
    delete this;
}
