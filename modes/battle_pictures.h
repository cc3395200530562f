// The pictures the battle states cut from the console texture (slot 22): the start banners,
// the result banners, the menu window and its row labels. The sample data builder paints the
// texture from this table.
#pragma once

#include "modes/versus_pictures.h"

enum BattlePictureId : uint8_t {
    BP_READY,
    BP_GO,
    BP_WIN,
    BP_LOSE,
    BP_DRAW,
    BP_WINDOW_TOP,
    BP_WINDOW_ROW,
    BP_WINDOW_BOTTOM,
    BP_CURSOR,
    BP_LABEL_0, // menu labels by label code 0-17
    BP_COUNT = BP_LABEL_0 + 18
};
extern const ModePicture BattlePictures[];
inline const ModePicture& BattlePicture(uint8_t id) {
    return BattlePictures[id];
}
// The label of a menu row or sub-menu row (codes 0-17).
inline const ModePicture& MenuLabelPicture(uint8_t code) {
    return BattlePictures[BP_LABEL_0 + (code < 18 ? code : 0)];
}
