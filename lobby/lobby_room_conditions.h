// What a room asks of the players who join it: the entry condition, a test of the joiner's
// rating, and the character restriction, the value of the room's first option. Each value
// has a layer that shows it on the room screens.
#pragma once

#include <cstdint>

struct CLobbyRoom;

constexpr uint32_t kLobbyConditionCount = 14; // 0-13; 13 lets anyone in
constexpr uint32_t kLobbyRestrictionCount = 4;

// The layer of each condition and of each restriction, indexed by value.
extern const char* const kLobbyConditionLayers[kLobbyConditionCount];
extern const char* const kLobbyRestrictionLayers[kLobbyRestrictionCount];

// Whether a player of this rating may enter a room of this condition; a condition past 13
// admits no one.
bool LobbyConditionAdmits(int32_t condition, int32_t rating);

// The room's value of the option (a signed number of the option's size); 0 when the room has
// no such option or no values.
int32_t LobbyRoomOptionValue(const CLobbyRoom& room, int32_t option);
