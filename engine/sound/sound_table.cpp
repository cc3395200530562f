// The sound table and the module's start-up and shut-down.
#include "engine/sound/sound_internal.h"
#include "platform/audio/audio.h"
#include "platform/window/window.h"

#include <cstdio>
#include <cstring>

SoundModule Sound;

namespace {
// "DirectSound8程序生成失败"
const char TextCreateFailed[] = "DirectSound8\xb3\xcc\xd0\xf2\xc9\xfa\xb3\xc9\xca\xa7\xb0\xdc";
// "错误"
const char TextErrorTitle[] = "\xb4\xed\xce\xf3";
} // namespace

CSoundRecord* SoundAt(uint16_t id) {
    return id < Sound.table.size() ? Sound.table[id] : nullptr;
}

// A non-null result guarantees an existing record and a buffer, so callers use both without
// further tests.
CSoundVoice* VoiceAt(uint16_t id, uint8_t copy) {
    CSoundRecord* rec = SoundAt(id);
    if (!rec || copy >= rec->copyCount || copy >= rec->copies.size()) return nullptr;
    CSoundVoice* v = rec->copies[copy].get();
    return v && v->buffer ? v : nullptr;
}

// Takes 64 bits so that callers can add two 32-bit volumes without overflow before the limits
// apply.
int32_t ClampVolume(int64_t volume) {
    if (volume < -10000) return -10000;
    if (volume > 0) return 0;
    return static_cast<int32_t>(volume);
}

namespace {
// Holds 63 characters and the terminator; longer text is cut. Each failure overwrites it,
// including for those who kept the pointer from GetSoundLoadError.
char LastLoadError[64];
}

void SoundLoadFailed(const char* text) {
    std::snprintf(LastLoadError, sizeof LastLoadError, "%s", text);
    ShowMessageBox(text, TextErrorTitle);
}

const char* GetSoundLoadError() {
    return LastLoadError;
}

int InitSound(CAppWindow* app, int use3D, uint16_t slotCount) {
    if (Sound.open) ShutdownSound();
    Sound.app = app;
    for (auto& l : Sound.listeners)
        l = nullptr;
    Sound.dopplerFactor = 0.0f;
    // Zero turns attenuation off until SetSoundRolloffFactor sets a positive value.
    Sound.rolloffFactor = 0.0f;
    if (!AudioInit()) {
        ShowMessageBox(TextCreateFailed, TextErrorTitle);
        return 0;
    }
    // Set only after the device opened, so ShutdownSound closes the device only if there is one.
    Sound.open = true;
    // The device has no 3D listener to set up: the distance attenuation is the engine's own.
    (void)use3D;
    if (slotCount) ResizeSoundTable(slotCount);
    return 1;
}

void ShutdownSound() {
    // Sounds go before the device, because destroying them stops and releases their buffers.
    FreeAllSounds();
    for (auto& l : Sound.listeners)
        l = nullptr;
    if (Sound.open) AudioShutdown();
    Sound.open = false;
}

// Records from n upwards are destroyed and their ids become invalid; lower ids keep their records,
// and added slots start empty.
void ResizeSoundTable(uint16_t n) {
    for (size_t i = n; i < Sound.table.size(); ++i)
        if (Sound.table[i]) Sound.table[i]->Destroy();
    Sound.table.resize(n, nullptr);
}

void FreeAllSounds() {
    for (CSoundRecord* rec : Sound.table)
        if (rec) rec->Destroy();
    Sound.table.clear();
    Sound.table.shrink_to_fit();
}

void FreeSound(uint16_t id) {
    CSoundRecord* rec = SoundAt(id);
    if (!rec) return;
    rec->Destroy();
    // Destroy deleted the record, so the slot must not keep its address.
    Sound.table[id] = nullptr;
}

uint32_t SoundNameHash(const char* name) {
    uint32_t h = 2166136261u;
    // Bytes are read as unsigned so that characters above 127 aren't sign-extended. The
    // multiplication wraps at 32 bits by design.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

uint16_t FindSound(const char* name) {
    if (!name) return SOUND_NOT_FOUND;
    const uint32_t h = SoundNameHash(name);
    // Stops below the marker value, so that a found index can't be mistaken for a failure.
    for (size_t i = 0; i < Sound.table.size() && i < SOUND_NOT_FOUND; ++i) {
        const CSoundRecord* rec = Sound.table[i];
        // The hash rejects most names cheaply; the string comparison settles collisions. Of two
        // records with the same name the lower id wins.
        if (rec && rec->nameHash == h && std::strcmp(rec->name, name) == 0) return static_cast<uint16_t>(i);
    }
    return SOUND_NOT_FOUND;
}

uint16_t GetSoundCount() {
    return Sound.table.size() > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(Sound.table.size());
}

CSoundRecord* GetSoundRecord(uint16_t id) {
    return SoundAt(id);
}

// Keeps the pointer, not the position, so the vector must outlive its use as a listener; null
// removes it. An index above 3 is ignored.
void SetSoundListener(const CkldVector3* position, uint8_t index) {
    if (index < 4) Sound.listeners[index] = position;
}

void SetSoundRolloffFactor(float factor) {
    Sound.rolloffFactor = factor;
}
