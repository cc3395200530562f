// The versus select screens' pictures.
#include "modes/versus_pictures.h"


// Picks the source rectangle for what the versus select screens draw, in texels on a numbered
// texture. Fixed pictures come from a table indexed by VersusPictureId, while faces, plates,
// marks, stages and music titles are computed from an id by small functions that share one helper.
// Each of those functions first reduces its id by modulo, so an id past the atlas wraps to an
// existing cell instead of reaching outside it. Nothing here keeps state or draws; the scene walks
// the texture list to load the slots and later to free the same ones.
const VersusTexture VersusTextures[VERSUS_TEXTURE_COUNT] = {
    {TEX_SELECT_A, "Texture\\Battle\\Select_04.dds"},     {TEX_SELECT_B, "Texture\\Battle\\Select_05.dds"},
    {TEX_SELECT_C, "Texture\\Battle\\Select_06.dds"},     {TEX_STENCIL_MASK, "Texture\\Battle\\StencilMask_01.dds"},
    {TEX_FACES_A, "Texture\\Battle\\CharaFace_01.dds"},   {TEX_FACES_B, "Texture\\Battle\\CharaFace_02.dds"},
    {TEX_FACES_C, "Texture\\Battle\\CharaFace_03.dds"},   {TEX_STAGES_A, "Texture\\Battle\\StageSam_01.dds"},
    {TEX_STAGES_B, "Texture\\Battle\\StageSam_02.dds"},   {TEX_MUSIC, "Texture\\Battle\\BgmName_01.dds"},
};

// The position in this table is the picture's id, so entries must stay in the order of
// VersusPictureId. Runs are reached by adding an offset: VP_ROW_LABEL_0 + 12 is the START label,
// and VP_PANEL_RED_0 + 8 is the first TEAM 2 panel. The same NONE rectangle stands twice because
// the fifth time value and VP_NONE are separate ids.
const ModePicture VersusPictures[] = {
    {TEX_SELECT_A, {4, 111, 976, 762}, "SLOT SET-UP"},
    {TEX_SELECT_A, {0, 948, 442, 1023}, "VERSUS"},
    {TEX_STENCIL_MASK, {4, 11, 976, 662}, ""},
    {TEX_SELECT_A, {536, 1008, 592, 1023}, "EMPTY"},
    {TEX_FACES_A, {400, 510, 800, 765}, "RANDOM"},
    {TEX_SELECT_A, {792, 7, 849, 29}, "TEAM"},
    {TEX_SELECT_A, {4, 0, 22, 35}, "-"},
    {TEX_SELECT_A, {22, 0, 40, 35}, "-"},
    {TEX_SELECT_A, {3, 46, 55, 102}, "1"},
    {TEX_SELECT_A, {55, 46, 96, 102}, "2"},
    {TEX_SELECT_A, {108, 46, 155, 102}, "3"},
    {TEX_SELECT_A, {160, 46, 207, 102}, "4"},
    {TEX_SELECT_A, {212, 42, 272, 101}, "1P"},
    {TEX_SELECT_A, {282, 42, 351, 101}, "2P"},
    {TEX_SELECT_A, {446, 975, 528, 1022}, "COM"},
    {TEX_SELECT_A, {258, 808, 358, 853}, "RANDOM"},
    {TEX_SELECT_A, {706, 947, 1020, 977}, ""},
    {TEX_SELECT_A, {703, 979, 1021, 1021}, ""},
    {TEX_SELECT_A, {282, 6, 349, 32}, "TYPE"},
    {TEX_SELECT_A, {859, 5, 969, 29}, "RANDOM"},
    {TEX_SELECT_A, {43, 4, 86, 35}, "DMG"},
    {TEX_SELECT_A, {92, 4, 128, 35}, "I"},
    {TEX_BACKDROP, {552, 858, 1023, 903}, ""},
    {TEX_STAGES_A, {832, 480, 960, 568}, "KIND"},
    {TEX_STAGES_A, {436, 331, 824, 605}, "CHARACTER"},
    {TEX_STAGES_A, {828, 331, 940, 475}, "TEAM"},
    {TEX_STAGES_A, {440, 608, 720, 664}, "HANDICAP"},
    {TEX_STAGES_A, {436, 0, 928, 329}, ""},
    {TEX_BACKDROP, {0, 868, 192, 990}, "START"},
    {TEX_FACES_A, {800, 0, 922, 123}, ""},
    {TEX_FACES_A, {800, 812, 896, 909}, "RND"},
    // Team panels: teams 0 and 2 from texture 4, 1 and 3 from texture 5, by slot.
    {TEX_SELECT_B, {5, 426, 489, 640}, "TEAM 1"},
    {TEX_SELECT_B, {489, 426, 973, 640}, "TEAM 1"},
    {TEX_SELECT_B, {5, 640, 489, 851}, "TEAM 1"},
    {TEX_SELECT_B, {489, 640, 973, 851}, "TEAM 1"},
    {TEX_SELECT_C, {5, 426, 489, 640}, "TEAM 2"},
    {TEX_SELECT_C, {489, 426, 973, 640}, "TEAM 2"},
    {TEX_SELECT_C, {5, 640, 489, 851}, "TEAM 2"},
    {TEX_SELECT_C, {489, 640, 973, 851}, "TEAM 2"},
    {TEX_SELECT_B, {5, 0, 489, 214}, "TEAM 3"},
    {TEX_SELECT_B, {489, 0, 973, 214}, "TEAM 3"},
    {TEX_SELECT_B, {5, 214, 489, 424}, "TEAM 3"},
    {TEX_SELECT_B, {489, 214, 973, 424}, "TEAM 3"},
    {TEX_SELECT_C, {5, 0, 489, 214}, "TEAM 4"},
    {TEX_SELECT_C, {489, 0, 973, 214}, "TEAM 4"},
    {TEX_SELECT_C, {5, 214, 489, 424}, "TEAM 4"},
    {TEX_SELECT_C, {489, 214, 973, 424}, "TEAM 4"},
    {TEX_BACKDROP, {408, 769, 696, 856}, "BATTLE RULES"},
    {TEX_BACKDROP, {224, 944, 400, 1023}, "TRAINING"},
    {TEX_BACKDROP, {192, 776, 376, 856}, "SETTINGS"},
    // The settings rows' labels.
    {TEX_SELECT_B, {2, 849, 161, 895}, "STAGE"},
    {TEX_SELECT_B, {164, 849, 277, 895}, "MUSIC"},
    {TEX_SELECT_B, {655, 949, 828, 995}, "STOCK"},
    {TEX_SELECT_B, {495, 949, 655, 995}, "STOCKS"},
    {TEX_SELECT_C, {0, 864, 272, 904}, "STAGE SHOTS"},
    {TEX_SELECT_B, {281, 849, 438, 895}, "TIME"},
    {TEX_SELECT_B, {442, 849, 601, 895}, "COM LEVEL"},
    {TEX_SELECT_B, {603, 849, 920, 895}, "MP RECOVERY"},
    {TEX_SELECT_B, {3, 899, 318, 943}, "BURST GAIN"},
    {TEX_SELECT_C, {672, 868, 944, 904}, "TEAM HITS"},
    {TEX_SELECT_C, {568, 944, 804, 984}, "ESCAPE"},
    {TEX_SELECT_B, {322, 899, 598, 943}, "DEFAULTS"},
    {TEX_SELECT_B, {602, 899, 685, 943}, "START"},
    {TEX_STAGES_A, {0, 840, 426, 976}, "RANDOM STAGE"},
    {TEX_SELECT_C, {903, 936, 936, 983}, "-"},
    {TEX_SELECT_C, {13, 990, 629, 996}, ""},
    {TEX_SELECT_C, {10, 943, 290, 982}, "OFF"},
    {TEX_SELECT_C, {287, 943, 567, 982}, "ON"},
    {TEX_SELECT_B, {5, 949, 16, 982}, "1"},
    {TEX_SELECT_B, {19, 949, 41, 982}, "2"},
    {TEX_SELECT_B, {43, 949, 68, 982}, "3"},
    {TEX_SELECT_B, {71, 949, 97, 982}, "4"},
    {TEX_SELECT_B, {100, 949, 125, 982}, "5"},
    {TEX_SELECT_C, {280, 864, 360, 904}, "0"},
    {TEX_SELECT_C, {368, 864, 488, 904}, "10"},
    {TEX_SELECT_C, {496, 864, 576, 904}, "15"},
    {TEX_SELECT_C, {584, 864, 664, 904}, "20"},
    {TEX_SELECT_B, {688, 907, 756, 939}, "200"},
    {TEX_SELECT_B, {756, 907, 828, 939}, "300"},
    {TEX_SELECT_B, {828, 907, 900, 939}, "400"},
    {TEX_SELECT_B, {952, 907, 1023, 939}, "500"},
    {TEX_SELECT_B, {900, 907, 952, 939}, "NONE"},
    {TEX_SELECT_B, {129, 949, 205, 982}, "X0.5"},
    {TEX_SELECT_B, {213, 949, 301, 982}, "X1.0"},
    {TEX_SELECT_B, {309, 949, 392, 982}, "X1.5"},
    {TEX_SELECT_B, {397, 949, 495, 982}, "X2.0"},
    {TEX_SELECT_B, {900, 907, 952, 939}, "NONE"},
    {TEX_SELECT_C, {948, 864, 1008, 904}, "ON"},
    {TEX_SELECT_C, {812, 944, 880, 984}, "OFF"},
    {TEX_SELECT_B, {832, 948, 992, 988}, "LIMITED"},
    {TEX_MUSIC, {0, 0, 152, 40}, "USER"},
    {TEX_MUSIC, {0, 80, 184, 120}, "RANDOM"},
};

// The array takes its length from its entries, so this catches a picture added or dropped without
// its id. It can't catch two entries that were swapped.
static_assert(sizeof VersusPictures / sizeof VersusPictures[0] == VP_COUNT, "one picture per id");

// Four windows of 360 x 220 texels, two across and two down.
const TexelRect FaceWindows[4] = {
    {6, 51, 366, 271}, {594, 51, 954, 271}, {6, 344, 366, 564}, {594, 344, 954, 564}};

namespace {
// Turns a corner and a size into the left, top, right and bottom edges that TexelRect holds. The
// label stays null, so code that reads labels must not expect one from the atlas functions.
ModePicture At(uint16_t texture, int32_t x, int32_t y, int32_t w, int32_t h) {
    return ModePicture{texture, {x, y, x + w, y + h}, nullptr};
}
} // namespace

// Large faces 400 x 255: seven on the first sheet around the random face, eight on the others.
ModePicture LargeFacePicture(uint8_t character) {
    // The cell at 400, 510 is left out because VP_RANDOM_FACE occupies it, which is why this sheet
    // needs a list instead of a formula.
    static const int32_t firstSheet[7][2] = {{0, 0}, {400, 0}, {0, 255}, {400, 255}, {0, 510}, {0, 765}, {400, 765}};
    const uint32_t c = character % ATLAS_CHARACTERS;
    int32_t x, y;
    uint16_t texture;
    if (c < 7) {
        texture = TEX_FACES_A;
        x = firstSheet[c][0], y = firstSheet[c][1];
    } else {
        // Characters 7 to 14 fill the second sheet and 15 to 19 start the third, both from cell 0.
        // Character 16 gives k = 1, so it lies at 400, 0 on TEX_FACES_C.
        const uint32_t k = (c - 7) % 8;
        texture = uint16_t(c < 15 ? TEX_FACES_B : TEX_FACES_C);
        x = int32_t(k % 2) * 400, y = int32_t(k / 2) * 255;
    }
    return At(texture, x, y, 400, 255);
}

// Small faces 64 x 64 in three columns right of the large faces.
ModePicture SmallFacePicture(uint8_t character) {
    const int32_t c = character % ATLAS_CHARACTERS;
    // The step of 72 leaves 8 texels between faces. Character 19 is in column 1 of row 6, at 872,
    // 560; the columns start at y = 128, just below the wheel ring, which ends at 123.
    const int32_t x = 800 + 72 * (c % 3), y = 128 + 72 * (c / 3);
    return At(TEX_FACES_A, x, y, 64, 64);
}

// Name plates 100 x 44 in the band under the frame, clear of the random plate; from 16 on in
// the backdrop's lower band.
ModePicture NamePlatePicture(uint8_t character) {
    static const int32_t columns[8] = {0, 100, 360, 460, 560, 660, 760, 860};
    const int32_t c = character % ATLAS_CHARACTERS;
    // These four plates are smaller, 80 x 30, so a caller must take the size from the returned
    // rectangle. Character 19 starts at x = 940 and ends at 1020.
    if (c >= 16) return At(TEX_BACKDROP, 700 + 80 * (c - 16), 910, 80, 30);
    return At(TEX_SELECT_A, columns[c % 8], c < 8 ? 764 : 856, 100, 44);
}

// Marks are 110 wide on a step of 112, which puts type 7 at 784 to 894.
ModePicture TypeMarkPicture(uint8_t type) {
    return At(TEX_SELECT_A, 112 * (type % ATLAS_TYPES), 904, 110, 24);
}

// Stage pictures 426 x 136: six down the left of the first sheet and two under its highlights;
// seven a column on the second.
ModePicture StagePicture(uint8_t stage) {
    // Stage 5 ends at y = 816, above the random stage picture at 840. Stage 7 lies at 440, 816 on
    // the first sheet, stage 14 closes the first column of the second sheet at 0, 816, and stage
    // 15 opens the next at 440, 0.
    const int32_t s = stage % ATLAS_STAGES;
    int32_t x, y;
    if (s < 6)
        x = 0, y = 136 * s;
    else if (s < 8)
        x = 440, y = 672 + 144 * (s - 6);
    else
        x = 440 * ((s - 8) / 7), y = 136 * ((s - 8) % 7);
    return At(uint16_t(s < 8 ? TEX_STAGES_A : TEX_STAGES_B), x, y, 426, 136);
}

// Titles run left to right in two columns that begin at x = 300, which leaves the left edge to the
// user and random plates and the digits. Track 17 is at 660, 320.
ModePicture MusicPlatePicture(uint8_t track) {
    const int32_t t = track % ATLAS_TRACKS;
    return At(TEX_MUSIC, 300 + 360 * (t % 2), 40 * (t / 2), 300, 40);
}

// Digits are 28 wide on a step of 30, so digit 9 ends at 298, just short of the music plates'
// first column.
ModePicture MusicDigitPicture(uint8_t digit) {
    return At(TEX_MUSIC, 30 * (digit % 10), 160, 28, 40);
}
