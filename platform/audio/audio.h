// Sound output: one device at 44100 Hz stereo 16-bit and our own mixer of sound buffers.
// A buffer holds PCM in its own format (8-bit unsigned or 16-bit signed, mono or stereo,
// any rate); what is written into it is converted once to the mixer's format. Copies
// made with AudioDuplicateBuffer share the samples and keep their own cursor, volume,
// state and notifications.
#pragma once

#include <cstdint>

struct SysEvent;

constexpr uint32_t AUDIO_MIX_RATE = 44100;
constexpr uint32_t AUDIO_MIX_CHANNELS = 2;

// Volumes in hundredths of a decibel.
constexpr int32_t AUDIO_VOLUME_MIN = -10000;
constexpr int32_t AUDIO_VOLUME_MAX = 0;

// Play flags and status bits.
constexpr uint32_t AUDIO_PLAY_LOOPING = 1;
constexpr uint32_t AUDIO_STATUS_PLAYING = 1;
constexpr uint32_t AUDIO_STATUS_LOOPING = 4;

// The notification offset that fires when the buffer stops.
constexpr uint32_t AUDIO_OFFSET_STOP = 0xFFFFFFFFu;

struct AudioFormat {
    uint16_t channels;      // 1 or 2
    uint16_t bitsPerSample; // 8 (unsigned) or 16 (signed little-endian)
    uint32_t sampleRate;
};

struct AudioNotify {
    uint32_t offset; // byte offset in the buffer, or AUDIO_OFFSET_STOP
    SysEvent* event;
};

struct AudioBuffer;

// Opens the device; when no device opens on the default driver, reopens on SDL's dummy
// driver so the program runs silent. 1, or 0 when not even that opens.
int AudioInit();
// Closes the device. Buffers still alive stay valid but are no longer heard.
void AudioShutdown();
// While on, the device plays silence and only AudioMix advances buffers (tests).
void AudioSetManualMixing(int on);
// Mixes every playing buffer into frames of interleaved stereo 16-bit samples and
// advances them, firing their notifications.
void AudioMix(int16_t* out, uint32_t frames);

// Amplitude of a volume in hundredths of a decibel: 10^(v/2000), exactly 0 at -10000.
float AudioVolumeToGain(int32_t volume);

// A buffer of the given size in bytes (a whole number of sample frames); null when the
// format is not one of those above or the size is 0 or absurd.
AudioBuffer* AudioCreateBuffer(const AudioFormat* format, uint32_t bytes);
// A copy sharing the samples: stopped at position 0, volume 0, no notifications.
AudioBuffer* AudioDuplicateBuffer(AudioBuffer* buffer);
// Stops it (firing its stop notification) and frees it; the samples go with the last copy.
void AudioReleaseBuffer(AudioBuffer* buffer);

uint32_t AudioGetBufferBytes(const AudioBuffer* buffer);

// Gives the source-format bytes [offset, offset + bytes) to write; 1, or 0 when the range
// does not fit. AudioUnlock converts that range for the mixer.
int AudioLock(AudioBuffer* buffer, uint32_t offset, uint32_t bytes, void** data);
int AudioUnlock(AudioBuffer* buffer, uint32_t offset, uint32_t bytes);

// Plays from the current position (a playing buffer takes the new flags). Playing to the
// end without looping stops it and rewinds it to 0.
int AudioPlay(AudioBuffer* buffer, uint32_t flags);
// Stops, keeping the position.
int AudioStop(AudioBuffer* buffer);
uint32_t AudioGetStatus(const AudioBuffer* buffer);
// The play position in bytes of the buffer's own format.
uint32_t AudioGetPosition(const AudioBuffer* buffer);
int AudioSetPosition(AudioBuffer* buffer, uint32_t offset);
// Refuses (0) values outside [-10000, 0] and keeps the old volume.
int AudioSetVolume(AudioBuffer* buffer, int32_t volume);
int32_t AudioGetVolume(const AudioBuffer* buffer);
// Replaces the notification positions (at most 16). An offset event fires when the play
// cursor arrives at it (offset 0 when a looping buffer wraps); the stop event when the
// buffer stops.
int AudioSetNotifications(AudioBuffer* buffer, const AudioNotify* positions, int count);
// While looping, the cursor arriving at byte `from` continues at byte `to` instead;
// from == 0 clears the jump.
int AudioSetLoopJump(AudioBuffer* buffer, uint32_t from, uint32_t to);
