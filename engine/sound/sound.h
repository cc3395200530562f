// The sound table: sounds by 16-bit id, each with copies that can play at once; play,
// loop, stream, pause, volumes relative to a master offset, fades and distance attenuation.
#pragma once

#include "engine/math/vector.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct AudioBuffer;
struct CAppWindow;
struct CPackFile;
struct OggDecoder;
struct SysEvent;
struct SysThread;
struct WaveFile;
struct WaveFormat;

// Extra buffer flags of the whole loaders.
constexpr uint32_t DSBCAPS_CTRL3D = 0x10;
constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;

// Play flags.
constexpr uint32_t SOUND_PLAY_LOOPING = 1;

// Mode flags of a copy.
constexpr uint32_t SOUND_FADE_IN = 1;
constexpr uint32_t SOUND_FADE_OUT = 2;
constexpr uint32_t SOUND_ATTENUATE = 4;

constexpr uint8_t SOUND_NO_COPY = 0xFF;
constexpr uint16_t SOUND_NOT_FOUND = 0xFFFF;

// Where a record's samples come from.
constexpr uint32_t SOUND_SOURCE_WAVE = 0;
constexpr uint32_t SOUND_SOURCE_OGG = 1;

// The format block shared by a record's copies.
struct CSoundFormat {
    float duration; // seconds
    uint32_t dataSize;
    uint16_t channels;
    uint16_t bytesPerSample;
    uint32_t sampleRate;
    uint32_t sourceKind;
    WaveFile* waveStream;   // the open WAVE file of a stream
    OggDecoder* oggStream;  // the Ogg decoder of a stream
    WaveFormat* waveFormat; // owned
};

// One copy of a sound.
struct CSoundVoice {
    AudioBuffer* buffer; // shares the master's samples
    bool has3D;
    bool hasNotify;
    int32_t fadeStep;
    uint32_t fadeTimer;
    uint32_t timer3D;
    std::atomic<uint32_t> playFlags;
    float loopStart; // seconds; below -0.1: no loop
    std::atomic<uint8_t> paused;
    int32_t targetVolume;
    int32_t currentVolume;
    uint32_t modeFlags;
    const CkldVector3* trackedPosition;
    CkldVector3 fixedPosition;
    SysEvent* events[3];
    uint8_t eventCount;
    CSoundFormat* format;
    // The stream thread of this copy, joined before the copy is replayed or released.
    SysThread* thread;
    std::atomic<int> quit;
    std::atomic<uint32_t> fillCount; // stream halves filled since the play began
    std::atomic<int> streamDone;     // the stream thread has ended
    std::atomic<uint8_t> starting;   // the stream thread is filling the buffer before its play
};

struct CSoundRecord {
    char name[260];
    uint32_t nameHash; // of name, so a search by name compares few names
    AudioBuffer* master;
    bool master3D;
    bool masterNotify;
    CSoundFormat format;
    int32_t masterVolume;
    uint8_t copyCount;
    std::vector<std::unique_ptr<CSoundVoice>> copies;

    // n copies: those below min(old, n) kept, the rest released, new ones duplicated.
    void SetCopyCount(uint8_t n);
    // Stops every copy, ends their threads, releases buffers and the stream source.
    void Destroy();
};

int InitSound(CAppWindow* app, int use3D, uint16_t slotCount);
void ShutdownSound();
void ResizeSoundTable(uint16_t n);
void FreeAllSounds();
void FreeSound(uint16_t id);
uint16_t FindSound(const char* name);
uint16_t GetSoundCount();
// The record in a slot, or null.
CSoundRecord* GetSoundRecord(uint16_t id);

int LoadSoundFile(const char* path, uint32_t flags, uint16_t id, uint8_t copyCount);
int LoadSoundMemory(const char* name, const void* bytes, uint32_t size, uint32_t flags, uint16_t id,
                    uint8_t copyCount);
int LoadSoundPack(CPackFile* pack, const char* entry, uint32_t flags, uint16_t id, uint8_t copyCount);
int LoadStreamFile(const char* path, uint16_t id, uint8_t copyCount);
int LoadStreamPack(CPackFile* pack, const char* entry, uint16_t id, uint8_t copyCount);
int LoadStreamMemory(const char* name, const void* bytes, uint32_t size, uint16_t id, uint8_t copyCount);

int PlaySound(uint16_t id, uint8_t copy, uint32_t flags, int restart);
int PlaySoundLooped(uint16_t id, uint8_t copy, float loopStart);
int PlayStream(uint16_t id, uint8_t copy, float loopStart);
uint8_t PlaySoundFree(uint16_t id, uint32_t flags, int restart);
void StopSound(uint16_t id, uint8_t copy, int rewind);
void StopSoundAll(uint16_t id);
void StopAllSounds(int rewind);
void PauseAllSounds();
void PauseSoundRange(uint16_t first, uint16_t end);
void ResumeAllSounds();
// The per-frame service: fades and distance attenuation, by the frame's milliseconds.
void UpdateSound();

int SetSoundVolume(uint16_t id, uint8_t copy, int32_t volume);
void SetSoundMasterVolume(uint16_t id, int32_t offset);
void FadeSound(uint16_t id, uint8_t copy, uint32_t mode, int32_t startVolume, int32_t targetVolume,
               int32_t step);
void SetSound3D(uint16_t id, uint8_t copy, const CkldVector3* position, int track);
int IsSoundPlaying(uint16_t id, uint8_t copy);
void SetSoundListener(const CkldVector3* position, uint8_t index);
void SetSoundRolloffFactor(float factor);

// The text of the last loader failure shown ("" when none), for callers that log it.
const char* GetSoundLoadError();
