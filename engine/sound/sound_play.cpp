// Playing, stopping, pausing, volumes, fades and the engine's distance attenuation.
#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/sound/sound_internal.h"
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

namespace {
// Milliseconds per fade tick, and before the attenuation follows the source each frame.
constexpr uint32_t FadeTickMs = 17;
// SetSound3D sets timer3D to zero, and UpdateSound counts it up to this value. With frames of 17
// ms the sixth update reaches 102. Until then UpdateSound doesn't test whether the copy plays, so
// a sound may be placed shortly before it is started.
constexpr uint32_t AttenuationDelayMs = 102;

// The nearest listener's distance to the copy's source, capped at the reach of the rolloff;
// the per-frame service also counts the eye of the current camera as a listener.
float NearestListener(const CSoundVoice* v, bool withCamera) {
    // A tracked position is read through its pointer on every call, so the pointed-to vector must
    // stay alive until the copy is stopped or no longer tracked.
    const CkldVector3& source = v->trackedPosition ? *v->trackedPosition : v->fixedPosition;
    // The distance at which attenuation alone takes off 10000: with a rolloff of 5 it is 2000.
    // With no listener set, d stays here and the sound ends up at the volume floor. Callers rule
    // out a rolloff of zero or less first.
    float d = std::fabs(-10000.0f / Sound.rolloffFactor);
    for (const CkldVector3* l : Sound.listeners)
        if (l) d = std::min(d, (source - *l).Length());
    if (withCamera)
        if (const CCameraRecord* camera = GetCurrentCamera())
            d = std::min(d, (source - camera->eye).Length());
    return d;
}

// Takes off rolloff times distance, truncated toward zero: volume -500, rolloff 5 and distance
// 100.5 give -500 - 502 = -1002. The result can fall below -10000, so callers pass it through
// ClampVolume.
int32_t Attenuated(int32_t volume, float d) {
    return static_cast<int32_t>(volume - static_cast<int64_t>(std::trunc(Sound.rolloffFactor * d)));
}

// A paused copy counts as playing, so IsSoundPlaying reports 1 for it and UpdateSound keeps its
// attenuation alive.
bool VoicePlaying(const CSoundVoice* v) {
    // A stream whose thread is still filling its buffer plays unless it was stopped meanwhile.
    return v->paused.load() || (v->starting.load() && v->playFlags.load()) ||
           (AudioGetStatus(v->buffer) & AUDIO_STATUS_PLAYING);
}

// Calls fn for the copies that have a buffer, in records first to end - 1. An end beyond the table
// is cut off there, and empty slots are skipped.
template <typename Fn> void EachVoice(uint16_t first, size_t end, Fn fn) {
    for (size_t id = first; id < end && id < Sound.table.size(); ++id) {
        CSoundRecord* rec = Sound.table[id];
        if (!rec) continue;
        for (uint8_t c = 0; c < rec->copyCount && c < rec->copies.size(); ++c)
            if (rec->copies[c]->buffer) fn(rec, rec->copies[c].get());
    }
}

void PauseVoice(CSoundRecord*, CSoundVoice* v) {
    if (!VoicePlaying(v)) return;
    // The stream thread wakes on the stop event and goes on waiting only if it finds this flag
    // set; otherwise it ends.
    v->paused.store(1); // before the stop wakes the copy's thread
    AudioStop(v->buffer);
}
} // namespace

// The flags are cleared before AudioStop so that a stream thread woken by the stop, or still
// filling its buffer, sees a real stop and ends. The thread isn't joined here; EndVoiceThread does
// that. Clearing modeFlags also ends a fade or attenuation.
void StopVoice(CSoundVoice* v, int rewind) {
    v->paused.store(0);
    v->playFlags.store(0);
    v->modeFlags = 0;
    v->trackedPosition = nullptr;
    AudioStop(v->buffer);
    if (rewind) AudioSetPosition(v->buffer, 0);
}

int PlaySound(uint16_t id, uint8_t copy, uint32_t flags, int restart) {
    CSoundVoice* v = VoiceAt(id, copy);
    if (!v) return 0;
    if (restart) AudioSetPosition(v->buffer, 0);
    if (!AudioPlay(v->buffer, flags)) return 0;
    // Kept for ResumeAllSounds, which plays the copy again with the same flags. A failed play
    // leaves the old flags and pause state alone.
    v->playFlags.store(flags);
    v->paused.store(0);
    return 1;
}

uint8_t PlaySoundFree(uint16_t id, uint32_t flags, int restart) {
    CSoundRecord* rec = SoundAt(id);
    if (!rec) return SOUND_NO_COPY;
    for (uint8_t c = 0; c < rec->copyCount && c < rec->copies.size(); ++c) {
        CSoundVoice* v = rec->copies[c].get();
        // A paused copy is passed over although its buffer is stopped, because ResumeAllSounds
        // will start it again.
        if (!v->buffer || v->paused.load() || (AudioGetStatus(v->buffer) & AUDIO_STATUS_PLAYING)) continue;
        if (restart) AudioSetPosition(v->buffer, 0);
        if (!AudioPlay(v->buffer, flags)) continue;
        v->playFlags.store(flags);
        v->paused.store(0);
        // The index lets the caller address this copy in later volume, fade or stop calls.
        return c;
    }
    return SOUND_NO_COPY;
}

void StopSound(uint16_t id, uint8_t copy, int rewind) {
    if (CSoundVoice* v = VoiceAt(id, copy)) StopVoice(v, rewind);
}

void StopSoundAll(uint16_t id) {
    EachVoice(id, size_t(id) + 1, [](CSoundRecord*, CSoundVoice* v) { StopVoice(v, 1); });
}

void StopAllSounds(int rewind) {
    EachVoice(0, Sound.table.size(), [rewind](CSoundRecord*, CSoundVoice* v) { StopVoice(v, rewind); });
}

void PauseAllSounds() {
    EachVoice(0, Sound.table.size(), PauseVoice);
}

// The end is exclusive: 10 and 20 pause records 10 to 19.
void PauseSoundRange(uint16_t first, uint16_t end) {
    EachVoice(first, end, PauseVoice);
}

void ResumeAllSounds() {
    EachVoice(0, Sound.table.size(), [](CSoundRecord*, CSoundVoice* v) {
        if (!v->paused.load()) return;
        // No position is set here, and the stored flags keep a looping sound looping.
        AudioPlay(v->buffer, v->playFlags.load());
        v->paused.store(0);
    });
}

int SetSoundVolume(uint16_t id, uint8_t copy, int32_t volume) {
    CSoundRecord* rec = SoundAt(id);
    CSoundVoice* v = VoiceAt(id, copy);
    if (!v) return 0;
    // The record's offset is added to the requested volume: -300 with a master of -500 gives -800,
    // while +200 with a master of 0 is cut to 0.
    const int32_t final = ClampVolume(int64_t(volume) + rec->masterVolume);
    const int ok = AudioSetVolume(v->buffer, final);
    v->targetVolume = final;
    v->currentVolume = final;
    return ok;
}

// Replaces the volume of each copy instead of shifting it: after an offset of -500 they all stand
// at -500, whatever they were set to before.
void SetSoundMasterVolume(uint16_t id, int32_t offset) {
    CSoundRecord* rec = SoundAt(id);
    if (!rec) return;
    rec->masterVolume = offset;
    for (uint8_t c = 0; c < rec->copyCount; ++c)
        SetSoundVolume(id, c, 0);
}

// Sets the start volume at once and leaves the steps to UpdateSound. From -1000 to -500 with step
// 200 and no master offset, the ticks give -800, -600 and then -500, since -400 would overshoot.
// The step is a positive amount in both directions.
void FadeSound(uint16_t id, uint8_t copy, uint32_t mode, int32_t startVolume, int32_t targetVolume,
               int32_t step) {
    CSoundRecord* rec = SoundAt(id);
    CSoundVoice* v = VoiceAt(id, copy);
    if (!v) return;
    const int32_t start = ClampVolume(int64_t(startVolume) + rec->masterVolume);
    AudioSetVolume(v->buffer, start);
    v->fadeStep = step;
    // Only the fade bits are replaced, so a copy that is being attenuated stays so during the
    // fade.
    v->modeFlags =
        (v->modeFlags & ~(SOUND_FADE_IN | SOUND_FADE_OUT)) | (mode & (SOUND_FADE_IN | SOUND_FADE_OUT));
    v->targetVolume = static_cast<int32_t>(int64_t(rec->masterVolume) + targetVolume);
    v->currentVolume = start;
}

void SetSound3D(uint16_t id, uint8_t copy, const CkldVector3* position, int track) {
    CSoundVoice* v = VoiceAt(id, copy);
    if (!v) return;
    if (track) {
        // With a null pointer the copy falls back to its last fixed position.
        v->trackedPosition = position;
    } else {
        if (position) v->fixedPosition = *position;
        v->trackedPosition = nullptr;
    }
    v->modeFlags |= SOUND_ATTENUATE;
    v->timer3D = 0;
    // Without a positive rolloff there is no reach (and no attenuation) to apply.
    if (Sound.rolloffFactor <= 0.0f) return;
    // Applied at once so the sound doesn't start at full volume while the delay runs.
    // currentVolume keeps the unattenuated value, from which later updates calculate again.
    AudioSetVolume(v->buffer, ClampVolume(Attenuated(v->currentVolume, NearestListener(v, false))));
}

int IsSoundPlaying(uint16_t id, uint8_t copy) {
    CSoundVoice* v = VoiceAt(id, copy);
    return v && VoicePlaying(v) ? 1 : 0;
}

void UpdateSound() {
    const uint32_t ms = FrameMs;
    EachVoice(0, Sound.table.size(), [ms](CSoundRecord*, CSoundVoice* v) {
        // A local copy: fades write it back to currentVolume, attenuation doesn't. Otherwise the
        // distance would be taken off again each frame.
        int32_t volume = v->currentVolume;
        bool changed = false;
        if (v->modeFlags & (SOUND_FADE_IN | SOUND_FADE_OUT)) {
            v->fadeTimer += ms;
            if (v->fadeTimer >= FadeTickMs) {
                // Restarting from zero allows at most one step per call: 16 ms frames step on
                // every second update, and a 40 ms frame still makes one step.
                v->fadeTimer = 0;
                if (v->modeFlags & SOUND_FADE_IN) {
                    volume += v->fadeStep;
                    if (volume > v->targetVolume || volume >= 0) {
                        volume = v->targetVolume;
                        v->modeFlags &= ~(SOUND_FADE_IN | SOUND_FADE_OUT);
                    }
                } else {
                    volume -= v->fadeStep;
                    // A fade-out ends by stopping and rewinding the copy. From 0 to -10000 with
                    // step 1000, the tenth tick reaches -10000 and stops it. StopVoice clears all
                    // mode flags, so the attenuation below is then skipped.
                    if (!(volume >= v->targetVolume && volume > -10000)) {
                        volume = v->targetVolume;
                        v->modeFlags &= ~(SOUND_FADE_IN | SOUND_FADE_OUT);
                        StopVoice(v, 1);
                    }
                }
                v->currentVolume = volume;
                changed = true;
            }
        }
        if (v->modeFlags & SOUND_ATTENUATE) {
            // Gathered up to the delay only: from then on it runs every frame.
            v->timer3D = v->timer3D + ms >= AttenuationDelayMs ? AttenuationDelayMs : v->timer3D + ms;
            if (v->timer3D >= AttenuationDelayMs) {
                if (Sound.rolloffFactor <= 0.0f || !VoicePlaying(v)) {
                    // Once the sound has ended, the caller's pointer is dropped; playing the copy
                    // again needs a new SetSound3D call to be attenuated.
                    v->modeFlags &= ~SOUND_ATTENUATE;
                    v->trackedPosition = nullptr;
                } else {
                    volume = Attenuated(volume, NearestListener(v, true));
                    changed = true;
                }
            }
        }
        if (changed) AudioSetVolume(v->buffer, ClampVolume(volume));
    });
}
