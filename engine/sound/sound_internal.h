// Shared by the sound modules: the table, the module state and the copies' threads.
#pragma once

#include "engine/sound/sound.h"

#include <vector>

struct SoundModule {
    std::vector<CSoundRecord*> table;
    CAppWindow* app;
    const CkldVector3* listeners[4];
    float dopplerFactor;
    float rolloffFactor;
    bool open;
};

extern SoundModule Sound;

// The record of an id, or null for an id beyond the table or an empty slot.
CSoundRecord* SoundAt(uint16_t id);
// The copy of an id, or null when the id, the copy index or the copy's buffer is missing.
CSoundVoice* VoiceAt(uint16_t id, uint8_t copy);
// Volumes sent to a buffer are kept in [-10000, 0].
int32_t ClampVolume(int64_t volume);
// The hash a record keeps of its name (FNV-1a).
uint32_t SoundNameHash(const char* name);
// Stops a copy as StopSound does.
void StopVoice(CSoundVoice* voice, int rewind);
// Ends a copy's stream thread (if any) and waits for it; closes its events.
void EndVoiceThread(CSoundVoice* voice);
void FreeVoiceEvents(CSoundVoice* voice);
// A WAVE stream read like ReadOggStream: at the end of the data it continues from the loop
// start, or, with no loop, ends with the rest of the region silent (OGG_READ_* results).
int ReadWaveStream(uint8_t* region, uint32_t length, float loopStart, const CSoundFormat* f, WaveFile* wave);
// Shows a loader's failure message (title "错误") and keeps it for GetSoundLoadError.
void SoundLoadFailed(const char* text);
