// The network scene's menu pictures.
#include "net/net_pictures.h"

// Gives each menu picture its texture slot, rectangle and text, while the digits are computed from
// their place in a strip. NetPicture indexes this table by NetPictureId with no range check, so
// the rows must keep the enum's order; a row left out would shift the later ones and leave the
// last entry zeroed.
const ModePicture NetPictures[NP_COUNT] = {
    {NET_MENU_TEXTURE, {360, 432, 596, 472}, "DIRECT"},
    {NET_MENU_TEXTURE, {0, 432, 356, 472}, "LOBBY"},
    {NET_MENU_TEXTURE, {488, 512, 880, 596}, "DIRECT CONNECTION"},
    {NET_MENU_TEXTURE, {0, 624, 160, 664}, "ROLE"},
    {NET_MENU_TEXTURE, {528, 624, 688, 664}, "ADDRESS"},
    {NET_MENU_TEXTURE, {0, 668, 280, 708}, "ADDRESS LIST"},
    {NET_MENU_TEXTURE, {280, 668, 520, 708}, "NAME"},
    {NET_LABEL_TEXTURE, {602, 899, 685, 943}, "START"},
    {NET_MENU_TEXTURE, {160, 624, 280, 664}, "HOST"},
    {NET_MENU_TEXTURE, {280, 624, 520, 664}, "JOIN"},
    {NET_MENU_TEXTURE, {300, 600, 340, 608}, ""},
    {NET_MENU_TEXTURE, {520, 668, 544, 708}, ">"},
    {NET_MENU_TEXTURE, {0, 600, 300, 608}, ""},
    {NET_MENU_TEXTURE, {0, 712, 136, 780}, "LIST"},
    {NET_MENU_TEXTURE, {136, 712, 280, 796}, "ROOM"},
    {NET_MENU_TEXTURE, {612, 668, 772, 708}, "START"},
    {NET_MENU_TEXTURE, {784, 672, 904, 704}, "WINS"},
    {NET_MENU_TEXTURE, {480, 0, 512, 32}, "P"},
    {NET_MENU_TEXTURE, {192, 64, 224, 96}, ":"},
    {NET_MENU_TEXTURE, {936, 624, 960, 664}, "."},
    {NET_MENU_TEXTURE, {288, 64, 320, 96}, "."},
    {NET_BOX_TEXTURE, {384, 888, 544, 912}, "BACK TO ROOM"},
};

ModePicture NetSmallDigitPicture(uint8_t digit) {
    // The remainder keeps any value inside the ten cells: 7 gives 696 + 168 = 864 to 888, and 9
    // ends at 936, where the small dot's picture starts.
    const int32_t x = 696 + 24 * (digit % 10);
    return {NET_MENU_TEXTURE, {x, 624, x + 24, 664}, nullptr};
}

ModePicture NetLargeDigitPicture(uint8_t digit) {
    // Same scheme with wider cells: 9 gives 896 to 928.
    const int32_t x = 608 + 32 * (digit % 10);
    return {NET_MENU_TEXTURE, {x, 64, x + 32, 96}, nullptr};
}
