// The mission and survival scenes' sample pictures.
#include "tools/sample_content/mission_art.h"
#include "modes/mission_pictures.h"

namespace {
const char ModeSheetEntry[] = "Texture\\Battle\\Select_07.dds";

// Digits and rank letters fill their cells; titles, banners and labels are buttons.
SheetFill FillOf(uint8_t id) {
    if (id >= MP_DIGIT_0 || (id >= MP_RANK_0 && id < MP_CLEAR_BANNER)) return SHEET_DIGITS;
    return SHEET_BUTTON;
}
} // namespace

void AddMissionSheetAreas(const std::string& entry, std::vector<SheetArea>* areas) {
    if (entry != ModeSheetEntry) return;
    for (uint8_t id = 0; id < MP_COUNT; ++id) {
        const ModePicture& p = MissionPicture(id);
        areas->push_back({p.rect, FillOf(id), p.label});
    }
}
