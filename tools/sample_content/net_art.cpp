// The network scene's sample pictures.
#include "tools/sample_content/net_art.h"
#include "net/net_pictures.h"

namespace {
// Picks the rectangles to paint for either of two textures, and how each is filled.
// AddNetSheetAreas turns the entry name into a texture number, then runs the scene's pictures
// through Add, which keeps those cut from that texture and appends them to the caller's list.
const char MenuSheetEntry[] = "Texture\\Battle\\Select_07.dds";
const char ConsoleEntry[] = "Texture\\Battle\\Console_01.dds";

SheetFill FillOf(uint8_t id) {
    if (id == NP_DIGIT_CURSOR || id == NP_NAME_LINE) return SHEET_CURSOR;
    // The dots and the address list's mark: a glyph filling its cell, light on dark.
    if (id == NP_SMALL_DOT || id == NP_LARGE_DOT || id == NP_COLON || id == NP_LIST_MARK) return SHEET_DIGITS;
    return SHEET_BUTTON;
}

// A null text is stored as an empty string.
void Add(std::vector<SheetArea>* areas, uint16_t texture, const ModePicture& p, SheetFill fill,
         const char* text) {
    if (p.texture == texture) areas->push_back({p.rect, fill, text ? text : ""});
}
} // namespace

void AddNetSheetAreas(const std::string& entry, std::vector<SheetArea>* areas) {
    // 0 means neither entry matched, so both texture constants must be non-zero or their pictures
    // would be skipped.
    const uint16_t texture = entry == MenuSheetEntry ? NET_MENU_TEXTURE
                             : entry == ConsoleEntry ? NET_BOX_TEXTURE
                                                     : 0;
    if (!texture) return;
    for (uint8_t id = 0; id < NP_COUNT; ++id)
        Add(areas, texture, NetPicture(id), FillOf(id), NetPicture(id).label);
    const char* const digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (uint8_t d = 0; d < 10; ++d) {
        Add(areas, texture, NetSmallDigitPicture(d), SHEET_DIGITS, digits[d]);
        Add(areas, texture, NetLargeDigitPicture(d), SHEET_DIGITS, digits[d]);
    }
}
