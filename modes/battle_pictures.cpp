// The console texture's battle pictures.
#include "modes/battle_pictures.h"

// Holds a texture rectangle (left, top, right, bottom) and a caption per picture, found purely by
// position: the first nine rows follow BattlePictureId, the rest are reached as BP_LABEL_0 plus a
// label code. LABEL_YES, code 10, is therefore row 9 + 10 = 19. The two empty rows keep the places
// of unused codes; without them the later labels would shift. The menu's DrawPiece draws nothing
// for an empty rectangle.
const ModePicture BattlePictures[] = {
    {TEX_CONSOLE, {96, 552, 512, 680}, "READY"},
    {TEX_CONSOLE, {96, 680, 384, 808}, "GO"},
    {TEX_CONSOLE, {96, 808, 384, 934}, "WIN"},
    {TEX_CONSOLE, {520, 560, 832, 672}, "LOSE"},
    {TEX_CONSOLE, {384, 680, 784, 808}, "DRAW"},
    {TEX_CONSOLE, {648, 512, 824, 520}, ""},
    {TEX_CONSOLE, {648, 521, 824, 544}, ""},
    {TEX_CONSOLE, {648, 544, 824, 552}, ""},
    {TEX_CONSOLE, {824, 512, 992, 536}, ">"},
    // Label codes 0-6: the menu items.
    {TEX_CONSOLE, {832, 536, 992, 560}, "RESUME"},
    {TEX_CONSOLE, {832, 560, 992, 584}, "COM LEVEL"},
    {TEX_CONSOLE, {832, 584, 992, 608}, "RESTART"},
    {TEX_CONSOLE, {832, 608, 992, 632}, "CHARACTER SELECT"},
    {TEX_CONSOLE, {832, 632, 992, 656}, "REMATCH"},
    {TEX_CONSOLE, {0, 0, 0, 0}, ""}, // 5 is no menu item
    {TEX_CONSOLE, {832, 656, 992, 680}, "TITLE"},
    {TEX_CONSOLE, {0, 0, 0, 0}, ""}, // 7 is no menu item
    {TEX_CONSOLE, {856, 968, 1000, 992}, "MISSION LIST"},
    // 9-11 the yes/no sub-menu, 12 level 5, 13-17 levels 0-4.
    {TEX_CONSOLE, {832, 680, 992, 704}, "ARE YOU SURE"},
    {TEX_CONSOLE, {832, 704, 992, 728}, "YES"},
    {TEX_CONSOLE, {832, 728, 992, 752}, "NO"},
    {TEX_CONSOLE, {832, 752, 992, 776}, "LEVEL 5"},
    {TEX_CONSOLE, {832, 776, 992, 800}, "LEVEL 0"},
    {TEX_CONSOLE, {832, 800, 992, 824}, "LEVEL 1"},
    {TEX_CONSOLE, {832, 824, 992, 848}, "LEVEL 2"},
    {TEX_CONSOLE, {832, 848, 992, 872}, "LEVEL 3"},
    {TEX_CONSOLE, {832, 872, 992, 896}, "LEVEL 4"},
};
// Catches a missing or extra row (9 + 18 = 27), but not two rows in swapped order.
static_assert(sizeof BattlePictures / sizeof BattlePictures[0] == BP_COUNT, "one picture per id");
