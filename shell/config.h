// The settings block the game obeys, and its pending copy edited by the options pages.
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
