/*
 * Tests a player's rating against a room's entry condition and reads single option values from the
 * room's packed value buffer, alongside the layer name tables indexed by the same numbers.
 */
#include "lobby/lobby_room_conditions.h"

#include "lobby/lobby_records.h"

#include <cstring>

// Conditions 5 and 12 are tested like the others but share the layers of 0 and 4.
const char* const kLobbyConditionLayers[kLobbyConditionCount] = {
    "0-19",   "20-39",  "40-59", "60-79", "80-99", "0-19",  "40mima",
    "60mima", "80mima", "20ijo", "40ijo", "60ijo", "80-99", "museigen",
};
const char* const kLobbyRestrictionLayers[kLobbyRestrictionCount] = {"kinkyo", "chuukyo", "enkyo", "dore"};

bool LobbyConditionAdmits(int32_t condition, int32_t rating) {
    switch (condition) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        // Bands of twenty, both ends included: condition 2 admits 40 to 59.
        return rating >= 20 * condition && rating <= 20 * condition + 19;
    case 5:
    case 6:
    case 7:
    case 8:
        // Upper limits, exclusive: condition 6 admits ratings below 40.
        return rating < 20 * (condition - 4);
    case 9:
    case 10:
    case 11:
    case 12:
        // Lower limits, inclusive: condition 10 admits 40 and above.
        return rating >= 20 * (condition - 8);
    case 13:
        return true;
    default:
        return false;
    }
}

int32_t LobbyRoomOptionValue(const CLobbyRoom& room, int32_t option) {
    if (!room.values || !room.options || option < 0 || option >= room.optionCount) return 0;
    // Values lie back to back without padding, so the position is the sum of the sizes before it,
    // and wider values are copied out because they may be unaligned.
    uint32_t at = 0;
    for (int32_t i = 0; i < option; ++i)
        at += room.options[i].valueSize;
    switch (room.options[option].valueSize) {
    case 1:
        return int8_t(room.values[at]);
    case 2: {
        int16_t v;
        memcpy(&v, room.values + at, sizeof v);
        return v;
    }
    case 4: {
        int32_t v;
        memcpy(&v, room.values + at, sizeof v);
        return v;
    }
    default:
        return 0;
    }
}
