// Where the title scene's sprites lie in its textures and where they go on the 1024x768
// layout (multiplied by the screen scale when drawn).
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

enum : uint16_t {
    TITLE_MESSAGE_TEXTURE = 0, // second logo
    TITLE_TEXTURE = 1,         // logo, labels, option texts
    TITLE_SELECT_TEXTURE = 2,  // options background and page titles
    TITLE_DECOR_TEXTURE_A = 20,
    TITLE_DECOR_TEXTURE_B = 21,
};

// A sprite at a layout position.
struct TitleSprite {
    float x, y;
    TexelRect rect;
};
// One choice of a settings row: drawn white when the row's value is `value`.
struct TitleChoice {
    TitleSprite sprite;
    uint32_t value;
};

struct TitleMenuLabel {
    TexelRect normal, selected;
};
enum { TITLE_LABEL_COUNT = 8, TITLE_LABEL_OPTIONS = 6, TITLE_LABEL_QUIT = 7 };
extern const TitleMenuLabel TitleMenuLabels[TITLE_LABEL_COUNT];

extern const TitleSprite TitleLogo, TitleFooter, FirstLogo, SecondLogo;
extern const TexelRect OptionsBackground;

// Settings page.
enum { SETTINGS_ROW_COUNT = 15, SETTINGS_MAX_CHOICES = 4 };
struct TitleSettingsRow {
    bool drawn;
    TitleSprite label;
    uint32_t choiceCount;
    TitleChoice choices[SETTINGS_MAX_CHOICES];
};
extern const TitleSettingsRow SettingsRows[SETTINGS_ROW_COUNT];
extern const TitleSprite SettingsTitle;
// The volume rows' word, bar frame and bar (the bar cut to the volume), for row 6; rows 7 and
// 8 are 44 lower each.
extern const TitleSprite VolumeWord, VolumeFrame, VolumeBar;
constexpr float kVolumeRowStep = 44.0f;
// The key-settings rows' word and blinking cursor, for row 11; row 12 is 260 to the right.
extern const TitleSprite KeySettingsWord, KeySettingsCursor;
constexpr float kKeySettingsStep = 260.0f;

// Keys page.
enum { KEYS_ROW_COUNT = 12, KEYS_BUTTON_NUMBERS = 12 };
extern const TitleSprite KeysRows[KEYS_ROW_COUNT];
extern const TitleChoice KeysMethodChoices[2];
// The key-map entry each of rows 1-9 shows and edits (entry 8 has no row).
extern const uint8_t KeysRowEntries[9];
extern const TitleSprite KeysPlayerTitles[2], KeysTitle;
extern const TexelRect KeysButtonWord;
extern const TexelRect KeysButtonNumbers[KEYS_BUTTON_NUMBERS];
constexpr float kKeysButtonWordX = 658.0f, kKeysButtonNumberX = 722.0f;
