// The settings block the game obeys, its pending copy edited by the options pages, and the
// values read from it: the volumes the sound slots get and the size of the resolution setting.
#pragma once

#include <cstdint>

struct tag_KLDCONFIG {
    uint32_t Resolution;
    uint32_t FullScreen;
    uint32_t FrameRate60;
    uint32_t StageBarrier;
    uint32_t ReduceLoad;
    uint32_t ScreenShake;
    uint32_t SpareWord;
    int32_t BgmVolume;
    int32_t SeVolume;
    int32_t VoiceVolume;
    uint32_t UseKeyboard[2];
    uint8_t KeyMap[2][10];
    uint32_t StoryDifficulty;
    uint32_t PlayMovie;
    uint32_t RunInactive;
    uint32_t LoadingPictures;
    uint32_t CameraFlags;
    uint32_t TeleportMethod;
};
static_assert(sizeof(tag_KLDCONFIG) == 92, "the settings block is 92 bytes");

tag_KLDCONFIG* GetConfig();
tag_KLDCONFIG* GetPendingConfig();

// The music and voice volumes the slots get: half the setting, or silence when the
// setting is silent or the game is muted while inactive.
int32_t GetBgmVolume();
int32_t GetVoiceVolume();
struct TexelRect;
// 0, 0 and the size of the resolution setting; another index leaves the size as it was.
void GetResolutionRect(TexelRect* rect);
// Width and height of a Resolution value (its low byte; out of range gives 640x480).
void GetResolutionSize(uint32_t resolution, uint32_t* width, uint32_t* height);
