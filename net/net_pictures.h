// Where the network scene's menus cut their pictures: the road menu, the direct-connection
// menu, the saved-address list and the waiting room (texture slot 6 unless named), and the
// two digit atlases of the addresses. The sample data builder paints its textures from these
// same tables, so each picture shows what it stands for.
#pragma once

#include "modes/versus_pictures.h"

#include <cstdint>

enum : uint16_t { NET_MENU_TEXTURE = 6, NET_LABEL_TEXTURE = 4, NET_BOX_TEXTURE = 22 };

enum NetPictureId : uint8_t {
    NP_ROAD_DIRECT,
    NP_ROAD_LOBBY,
    NP_CONNECT_TITLE,
    NP_ITEM_ROLE,
    NP_ITEM_ADDRESS,
    NP_ITEM_LIST,
    NP_ITEM_NAME,
    NP_ITEM_START,
    NP_HOST,
    NP_JOIN,
    NP_DIGIT_CURSOR,
    NP_LIST_MARK,
    NP_NAME_LINE,
    NP_LIST_TITLE,
    NP_ROOM_TITLE,
    NP_ROOM_START,
    NP_ROOM_LABEL,
    NP_SLOT_MARK,
    NP_COLON,
    NP_SMALL_DOT,
    NP_LARGE_DOT,
    NP_QUESTION, // back to the room: the question box's question and an after-battle row
    NP_COUNT
};
extern const ModePicture NetPictures[NP_COUNT];
inline const ModePicture& NetPicture(uint8_t id) {
    return NetPictures[id];
}
// The address digits 0-9: small ones (24 wide) and large ones (32 wide).
ModePicture NetSmallDigitPicture(uint8_t digit);
ModePicture NetLargeDigitPicture(uint8_t digit);
