// The sprite sheets' areas: the game's rectangles paired with the labels they show.
#include "tools/sample_content/sprite_sheets.h"
#include "battle/shot_marks.h"
#include "tools/sample_content/mission_art.h"
#include "tools/sample_content/net_art.h"
#include "tools/sample_content/story_art.h"
#include "tools/sample_content/versus_art.h"
#include "shell/confirm_overlay.h"
#include "shell/loading_screens.h"
#include "shell/scene_draw.h"
#include "shell/title_sprites.h"
#include "modes/story_draw.h"

#include <algorithm>
#include <cstdlib>

namespace {
const char* const MenuLabelTexts[TITLE_LABEL_COUNT] = {
    "STORY", "VERSUS", "VERSUS 2", "NETWORK BATTLE", "SURVIVAL", "MISSION", "OPTIONS", "QUIT",
};

// The settings rows' labels and choices (the settings editor's names where it has them).
struct RowTexts {
    const char* label;
    const char* choices[SETTINGS_MAX_CHOICES];
};
const RowTexts SettingsRowTexts[SETTINGS_ROW_COUNT] = {
    {"SCREEN SIZE", {"640X480", "800X600", "1024X768"}},
    {"FULL SCREEN", {"ON", "OFF"}},
    {"FPS", {"60", "30"}},
    {"STAGE BARRIER", {"NEAR FIGHTERS", "ALWAYS"}},
    {"REDUCE LOAD", {"ON", "OFF"}},
    {"SHAKE", {"ON", "OFF"}},
    {"BGM", {}},
    {"SE", {}},
    {"VOICE", {}},
    {"STORY DIFFICULTY", {"EASY", "NORMAL", "HARD", "NIGHTMARE"}},
    {"RESET TO DEFAULTS", {}},
    {"1P", {}},
    {"2P", {}},
    {"", {}},
    {"OK", {}},
};

// The keys page's rows: the control method, the nine buttons (as the settings editor names
// them, in row order), the defaults and back (the settings page's own sprites).
const char* const KeysRowTexts[KEYS_ROW_COUNT] = {
    "CONTROLS",
    "ATTACK / SKILL 1",
    "SHOT / SKILL 2 / DECIDE",
    "GUARD / SKILL 3 / CANCEL",
    "DASH",
    "CHARGE / SKILL TRIGGER",
    "CHANGE TARGET",
    "UP",
    "DOWN",
    "MENU",
    "RESET TO DEFAULTS",
    "OK",
};
const char* const KeysMethodTexts[2] = {"JOYPAD", "KEYBOARD"};

void Add(std::vector<SheetArea>* areas, const TexelRect& rect, SheetFill fill, const std::string& text) {
    // One rectangle serves several rows (the on/off pair, defaults and OK): paint it once.
    for (const SheetArea& a : *areas)
        if (a.rect.left == rect.left && a.rect.top == rect.top && a.rect.right == rect.right &&
            a.rect.bottom == rect.bottom)
            return;
    areas->push_back({rect, fill, text});
}

std::vector<SheetArea> TitleSheet() {
    std::vector<SheetArea> a;
    Add(&a, TitleLogo.rect, SHEET_TEXT, "QZV");
    Add(&a, TitleFooter.rect, SHEET_TEXT, "SAMPLE DATA");
    Add(&a, StoryEndingLineRect, SHEET_TEXT, "THANK YOU FOR PLAYING");
    Add(&a, FirstLogo.rect, SHEET_BUTTON, "KORVANEL");
    for (int i = 0; i < TITLE_LABEL_COUNT; ++i) {
        Add(&a, TitleMenuLabels[i].normal, SHEET_BUTTON, MenuLabelTexts[i]);
        Add(&a, TitleMenuLabels[i].selected, SHEET_BUTTON_SELECTED, MenuLabelTexts[i]);
    }
    for (int row = 0; row < SETTINGS_ROW_COUNT; ++row) {
        const TitleSettingsRow& r = SettingsRows[row];
        if (!r.drawn) continue;
        Add(&a, r.label.rect, SHEET_TEXT, SettingsRowTexts[row].label);
        for (uint32_t k = 0; k < r.choiceCount; ++k)
            Add(&a, r.choices[k].sprite.rect, SHEET_TEXT, SettingsRowTexts[row].choices[k]);
    }
    Add(&a, VolumeWord.rect, SHEET_TEXT, "VOL");
    Add(&a, VolumeFrame.rect, SHEET_FRAME, "");
    Add(&a, VolumeBar.rect, SHEET_BAR, "");
    Add(&a, KeySettingsWord.rect, SHEET_TEXT, "KEY CONFIG");
    Add(&a, KeySettingsCursor.rect, SHEET_CURSOR, "");
    for (int row = 0; row < KEYS_ROW_COUNT; ++row)
        Add(&a, KeysRows[row].rect, SHEET_TEXT, KeysRowTexts[row]);
    for (int k = 0; k < 2; ++k)
        Add(&a, KeysMethodChoices[k].sprite.rect, SHEET_TEXT, KeysMethodTexts[k]);
    Add(&a, KeysButtonWord, SHEET_TEXT, "KEY");
    // Button numbers as players count them, from 1.
    for (int k = 0; k < KEYS_BUTTON_NUMBERS; ++k)
        Add(&a, KeysButtonNumbers[k], SHEET_DIGITS, std::to_string(k + 1));
    return a;
}

// The loading-screen areas every picture in texture slot 0 carries: the picture (an
// illustration, or the caption on its own), the label, the dot and the prompt.
std::vector<SheetArea> LoadingSheet(const std::string& caption, int illustration = -1) {
    std::vector<SheetArea> a;
    Add(&a, LoadingPictureRect, illustration >= 0 ? SHEET_SCENE : SHEET_PICTURE,
        illustration >= 0 ? "" : caption);
    if (illustration >= 0) a.back().index = illustration;
    Add(&a, LoadingLabelRect, SHEET_BUTTON, "NOW LOADING");
    Add(&a, LoadingDotRect, SHEET_BUTTON, ".");
    Add(&a, LoadingKeyPromptRect, SHEET_BUTTON, "PRESS A BUTTON");
    return a;
}

std::vector<SheetArea> MessageSheet() {
    std::vector<SheetArea> a = LoadingSheet("QZV");
    Add(&a, SecondLogo.rect, SHEET_BUTTON, "SAMPLE DATA");
    Add(&a, StoryEndingPictureRect, SHEET_PICTURE, "THE END");
    return a;
}

std::vector<SheetArea> SelectSheet() {
    std::vector<SheetArea> a;
    Add(&a, OptionsBackground, SHEET_BACKDROP, "");
    // The options title holds the training settings heading's second part, which shows
    // "SETTINGS" for both (painted with the versus pictures).
    Add(&a, KeysPlayerTitles[0].rect, SHEET_TEXT, "1P");
    Add(&a, KeysPlayerTitles[1].rect, SHEET_TEXT, "2P");
    Add(&a, KeysTitle.rect, SHEET_TEXT, "KEY CONFIG");
    return a;
}

// The union of rectangles: pieces of one frame cut from it, overlapping.
TexelRect Union(const TexelRect* rects, size_t count) {
    TexelRect u = rects[0];
    for (size_t i = 1; i < count; ++i)
        u = {std::min(u.left, rects[i].left), std::min(u.top, rects[i].top),
             std::max(u.right, rects[i].right), std::max(u.bottom, rects[i].bottom)};
    return u;
}

std::vector<SheetArea> ConsoleSheet() {
    std::vector<SheetArea> a;
    const TexelRect frame[3] = {ConfirmFrameTop, ConfirmFrameMiddle, ConfirmFrameBottom};
    Add(&a, Union(frame, 3), SHEET_WINDOW, "");
    Add(&a, ConfirmCursorMark, SHEET_FRAME, "");
    const char* const rows[3] = {"TO TITLE?", "YES", "NO"};
    for (int i = 0; i < 3; ++i)
        Add(&a, ConfirmRowTexts[i], SHEET_TEXT, rows[i]);
    // The marks of shots about to reach the viewer at each edge of its view, flashing between a
    // dim and a bright frame, and the radar dot of a marker shot (tinted when drawn).
    const char* const edges[4] = {"LEFT", "RIGHT", "UP", "DOWN"};
    for (int k = 0; k < 4; ++k) {
        Add(&a, ThreatMarkFrames[k][0], SHEET_BUTTON, edges[k]);
        Add(&a, ThreatMarkFrames[k][1], SHEET_BUTTON_SELECTED, edges[k]);
    }
    Add(&a, MarkerRadarDot, SHEET_FRAME, "");
    return a;
}

std::vector<SheetArea> WindowSheet() {
    return {{Union(WindowFrameParts, 9), SHEET_WINDOW, ""}};
}

// The loading pictures' entries (by name: the game's table builds its names into a small
// ring of buffers that a scan of all of them would overwrite under its callers).
bool IsLoadingPicture(const std::string& entry) {
    return entry.rfind("Texture\\Loading\\Loading_", 0) == 0 ||
           entry.rfind("Illust\\Loading_Illust_", 0) == 0;
}

// "LOADING PICTURE 07" for an entry whose name ends in _07.dds.
std::string LoadingCaption(const std::string& entry) {
    const size_t dot = entry.rfind('.'), bar = entry.rfind('_', dot);
    return "LOADING PICTURE " + entry.substr(bar + 1, dot - bar - 1);
}

// The number a loading picture's name ends in, and 18 more for the illustrations.
int LoadingNumber(const std::string& entry) {
    const size_t dot = entry.rfind('.'), bar = entry.rfind('_', dot);
    const int n = std::atoi(entry.substr(bar + 1, dot - bar - 1).c_str());
    return entry.find("Illust") != std::string::npos ? n + 28 : n;
}
} // namespace

namespace {
std::vector<SheetArea> SpriteSheetAreas(const std::string& entry) {
    if (entry == "Texture\\Title\\Title_01.dds") return TitleSheet();
    if (entry == "Texture\\Title\\Message_01.dds") return MessageSheet();
    if (entry == "Texture\\Battle\\Select_01.dds") return SelectSheet();
    if (entry == "Texture\\Battle\\Select_02.dds" || entry == "Texture\\Battle\\Select_03.dds")
        return {{{0, 0, 1024, 1024}, SHEET_PATTERN, ""}};
    if (entry == "Texture\\Battle\\Console_01.dds") return ConsoleSheet();
    if (entry == "Texture\\Battle\\Select_07.dds") return WindowSheet();
    if (IsLoadingPicture(entry)) return LoadingSheet(LoadingCaption(entry), LoadingNumber(entry));
    // The survival select's card sheet: the faces of the first sixteen characters.
    if (entry == "Texture\\Story\\StorySelect_Card.dds") {
        std::vector<SheetArea> cards;
        for (int k = 0; k < 16; ++k)
            cards.push_back(
                {{(k % 4) * 64, (k / 4) * 64, (k % 4) * 64 + 64, (k / 4) * 64 + 64}, SHEET_PORTRAIT, "", k});
        return cards;
    }
    return {};
}
} // namespace

std::vector<SheetArea> SheetAreas(const std::string& entry) {
    std::vector<SheetArea> areas = VersusSheetAreas(entry);
    if (!areas.empty()) return areas;
    areas = StorySheetAreas(entry);
    if (!areas.empty()) return areas;
    areas = SpriteSheetAreas(entry);
    AddVersusSheetAreas(entry, &areas);
    AddMissionSheetAreas(entry, &areas);
    AddNetSheetAreas(entry, &areas);
    return areas;
}
