// Where the versus select screens cut their pictures: the ten textures the scene loads, every
// fixed picture with its texture and rectangle, and the atlases of faces, name plates, type
// marks, stage pictures, music plates and digits. The sample data builder paints its textures
// from these same tables, so each picture shows what it stands for.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

// The textures the versus scene loads (and frees) and the catalogue's textures it draws.
enum : uint16_t {
    TEX_BACKDROP = 2,    // the backdrop, the start button, the ribbon, headings, plates from 16
    TEX_SELECT_A = 3,    // frame, labels, marks, name plates below 16
    TEX_SELECT_B = 4,    // team panels of teams 0 and 2, settings labels and values
    TEX_SELECT_C = 5,    // team panels of teams 1 and 3, settings labels and values
    TEX_STENCIL_MASK = 7,
    TEX_FACES_A = 14,    // large faces of sheet 0, small faces, the wheel ring
    TEX_FACES_B = 15,
    TEX_FACES_C = 16,
    TEX_STAGES_A = 17,   // stage pictures below 8, the editor highlights
    TEX_STAGES_B = 18,   // stage pictures from 8 on
    TEX_MUSIC = 19,      // music plates and digits
    TEX_CONSOLE = 22,    // menus and banners of the battle states
};

struct VersusTexture {
    uint16_t slot;
    const char* entry; // in the main pack
};
enum { VERSUS_TEXTURE_COUNT = 10 };
extern const VersusTexture VersusTextures[VERSUS_TEXTURE_COUNT];

// A picture of a texture: its rectangle and what it shows (the atlases leave the label to
// whoever paints them).
struct ModePicture {
    uint16_t texture;
    TexelRect rect;
    const char* label;
};

// The fixed pictures of the select screens.
enum VersusPictureId : uint8_t {
    VP_FRAME,
    VP_HEADING,
    VP_MASK,
    VP_EMPTY_MARK,
    VP_RANDOM_FACE,
    VP_TEAM_LABEL,
    VP_LEFT_BRACKET,
    VP_RIGHT_BRACKET,
    VP_TEAM_DIGIT_0, // .. 3
    VP_TEAM_DIGIT_3 = VP_TEAM_DIGIT_0 + 3,
    VP_KIND_PAD1,
    VP_KIND_PAD2,
    VP_KIND_COMPUTER,
    VP_RANDOM_PLATE,
    VP_UPPER_BAR,
    VP_LOWER_BAR,
    VP_TYPE_LABEL,
    VP_RANDOM_TYPE,
    VP_HANDICAP_LABEL,
    VP_HANDICAP_PIP,
    VP_RIBBON,
    VP_KIND_HIGHLIGHT,
    VP_CHARACTER_HIGHLIGHT,
    VP_TEAM_HIGHLIGHT,
    VP_HANDICAP_HIGHLIGHT,
    VP_PANEL_HIGHLIGHT,
    VP_START_BUTTON,
    VP_WHEEL_RING,
    VP_RANDOM_SMALL_FACE,
    VP_PANEL_RED_0, // teams 0 and 1 by slot 0-3 (texture 4 for team 0, 5 for team 1)
    VP_PANEL_BLUE_0 = VP_PANEL_RED_0 + 8,
    VP_SETTINGS_HEADING = VP_PANEL_BLUE_0 + 8,
    VP_TRAINING_HEADING_A,
    VP_TRAINING_HEADING_B,
    VP_ROW_LABEL_0, // .. 12
    VP_RANDOM_STAGE = VP_ROW_LABEL_0 + 13,
    VP_ARROW,
    VP_ROW_LINE,
    VP_STOCK_OFF,
    VP_STOCK_ON,
    VP_NUMBER_1, // .. 5
    VP_SCATTER_0 = VP_NUMBER_1 + 5, // .. 3
    VP_TIME_0 = VP_SCATTER_0 + 4,   // .. 4
    VP_RATE_0 = VP_TIME_0 + 5,      // .. 3, then the "none" value
    VP_NONE = VP_RATE_0 + 4,
    VP_RULE_ON,
    VP_RULE_OFF,
    VP_RULE_LIMITED,
    VP_USER_MUSIC,
    VP_RANDOM_MUSIC,
    VP_COUNT
};
extern const ModePicture VersusPictures[];
inline const ModePicture& VersusPicture(uint8_t id) {
    return VersusPictures[id];
}

// The atlases: by character id (0-19), character type (0-7), stage id, built-in track (0-17)
// and digit (0-9).
enum { ATLAS_CHARACTERS = 20, ATLAS_TYPES = 8, ATLAS_STAGES = 16, ATLAS_TRACKS = 18 };
ModePicture LargeFacePicture(uint8_t character);
ModePicture SmallFacePicture(uint8_t character);
ModePicture NamePlatePicture(uint8_t character);
ModePicture TypeMarkPicture(uint8_t type);
ModePicture StagePicture(uint8_t stage);
ModePicture MusicPlatePicture(uint8_t track);
ModePicture MusicDigitPicture(uint8_t digit);
// The face windows of the stencil mask, relative to where the mask is drawn.
extern const TexelRect FaceWindows[4];
