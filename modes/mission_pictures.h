// The pictures the mission and survival scenes cut from texture slot 6 (beside the window
// frame's pieces): titles, the rank letters large and small, the result banners, the battle
// counters' labels and digits. The sample data builder paints the texture from this table.
#pragma once

#include "modes/versus_pictures.h"

enum : uint16_t { TEX_MODE_SHEET = 6 };

enum MissionPictureId : uint8_t {
    MP_MISSION_TITLE,
    MP_SURVIVAL_TITLE,
    MP_RECORDS_HEADER,
    MP_RANK_0,                       // .. 4, large
    MP_SMALL_RANK_0 = MP_RANK_0 + 5, // .. 4
    MP_CLEAR_BANNER = MP_SMALL_RANK_0 + 5,
    MP_FAILED_BANNER,
    MP_REMAINING_LABEL,
    MP_DEFEATED_LABEL,
    MP_COUNT_LABEL,
    MP_COUNT_SUFFIX,
    MP_DIGIT_0, // .. 9
    MP_COUNT = MP_DIGIT_0 + 10
};
extern const ModePicture MissionPictures[MP_COUNT];
inline const ModePicture& MissionPicture(uint8_t id) {
    return MissionPictures[id];
}

struct TexelRect;
// The battle counters, in screen pixels from the screen's bottom-left (values of 1000 or more
// show their last three digits): enemies or targets left, opponents defeated, a count with
// its suffix.
void DrawRemainingCounter(const TexelRect& screen, uint32_t value);
void DrawKillCounter(const TexelRect& screen, uint32_t value);
void DrawCountCounter(const TexelRect& screen, uint32_t value);
// The digits a counter shows, highest first: 0-999 as they are, from 1000 on always the last
// three ("005" for 1005).
void MissionCounterDigits(uint32_t value, char out[4]);
