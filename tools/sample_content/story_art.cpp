// The story screens' sample pictures.
#include "tools/sample_content/story_art.h"
#include "modes/story_draw.h"
#include "modes/story_pictures.h"

namespace {
bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::vector<SheetArea> SelectSheet() {
    return {{StoryBackgroundRect, SHEET_BACKDROP, ""},
            {StorySelectTitleRect, SHEET_BUTTON, "CHARACTER SELECT"},
            {StoryPrologueTitleRect, SHEET_BUTTON, "PROLOGUE"}};
}

// The first story character whose portrait sheet this is, or -1.
int PortraitOwner(const std::string& entry) {
    for (int k = 0; k < STORY_PORTRAITS; ++k)
        if (entry == StoryPortraitTable[k]) return k;
    return -1;
}

// A portrait sheet: the character's portrait, name plate, description and subtitle, and the
// wheel's icons (the story's by story character, the survival cards' by character) with the
// wheel's frame and arrows.
std::vector<SheetArea> PortraitSheet(int k) {
    const std::string who = "STORY " + std::to_string(k + 1);
    std::vector<SheetArea> a = {{StoryPortraitRect, SHEET_PORTRAIT, "", k},
                                {StoryDescriptionRect, SHEET_TEXT, "ABOUT " + who},
                                {StoryNamePlateRect(uint8_t(k)), SHEET_BUTTON, who},
                                {StorySubtitleRect, SHEET_TEXT, "THE TALE OF " + who}};
    // The wheel's cards, each the face of its character (the story's by story character, which
    // is the character of the same number; the survival cards' by character). Cards past 16
    // share a place with the description.
    for (uint8_t i = 0; i < 17; ++i)
        a.push_back({StoryIconRect(i), SHEET_PORTRAIT, "", i});
    a.push_back({StoryIconFrameRect, SHEET_FRAME, ""});
    a.push_back({StoryArrowRects[0], SHEET_BUTTON, "<"});
    a.push_back({StoryArrowRects[1], SHEET_BUTTON, ">"});
    return a;
}

// Picture A: the title card's background and the stage-number labels.
std::vector<SheetArea> CardSheet() {
    std::vector<SheetArea> a = {{StoryCardBackRect, SHEET_BACKDROP, ""}};
    for (uint8_t n = 0; n < 7; ++n)
        a.push_back({StoryStageLabelRect(n), SHEET_BUTTON, "STAGE " + std::to_string(n + 1)});
    return a;
}

// Picture B: a title strip per row.
std::vector<SheetArea> TitleSheet() {
    std::vector<SheetArea> a;
    for (uint8_t r = 0; r < 9; ++r)
        a.push_back({StoryTitleStripRect(r), SHEET_TEXT, "STAGE TITLE " + std::to_string(r + 1)});
    return a;
}
} // namespace

std::vector<SheetArea> StorySheetAreas(const std::string& entry) {
    if (entry == StorySelectPicture) return SelectSheet();
    const int owner = PortraitOwner(entry);
    if (owner >= 0) return PortraitSheet(owner);
    if (StartsWith(entry, "Texture\\Story\\StoryCard_")) return CardSheet();
    if (StartsWith(entry, "Texture\\Story\\StoryTitle_")) return TitleSheet();
    return {};
}

std::vector<std::string> StoryScenePictures() {
    std::vector<std::string> names = {StorySelectPicture, StorySelectCardPicture};
    for (const char* p : StoryPortraitTable) {
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || n == p;
        if (!seen) names.push_back(p);
    }
    return names;
}
