// The output device: SDL2 audio at 44100 Hz stereo 16-bit, fed by the mixer.
#include "platform/audio/audio_internal.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
// Opens one SDL output device and lets its callback pull frames from AudioMix, or silence while
// manual mixing is on. AudioInit starts the device and AudioShutdown closes it; a nonzero Device
// means it is open, so a second AudioInit returns at once. The manual mixing flag is atomic
// because SDL runs the callback on its own thread.
SDL_AudioDeviceID Device = 0;
std::atomic<int> ManualMixing{0};

void Feed(void*, Uint8* stream, int len) {
    if (ManualMixing.load()) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    // A frame is two 16-bit samples, so 4096 bytes ask for 1024 frames.
    AudioMix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
}

SDL_AudioDeviceID OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(AUDIO_MIX_RATE);
    want.format = AUDIO_S16SYS;
    want.channels = AUDIO_MIX_CHANNELS;
    want.samples = 1024;
    want.callback = Feed;
    SDL_AudioSpec have{};
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}
} // namespace

int AudioInit() {
    if (Device) return 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        Device = OpenDevice();
        if (!Device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!Device) {
        // No sound card: the dummy driver plays nothing, and the game runs on silently.
        std::fprintf(stderr, "audio: no output device (%s), running silent\n", SDL_GetError());
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            Device = OpenDevice();
            if (!Device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!Device) return 0;
    // SDL opens a device paused; the callback starts running only from here.
    SDL_PauseAudioDevice(Device, 0);
    return 1;
}

void AudioShutdown() {
    if (!Device) return;
    SDL_CloseAudioDevice(Device);
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSetManualMixing(int on) {
    ManualMixing.store(on ? 1 : 0);
}
