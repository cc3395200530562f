// What a room asks of those who join it and how its settings travel: the entry conditions
// by rating, the layers that show a condition and a character restriction, and the create
// and change messages the room-creation popup sends to the lobby server.
#pragma once

#include "lobby/lobby_records.h"

#include <cstdint>

constexpr uint32_t kLobbyConditionCount = 14; // 0-13, 13 lets anyone in
constexpr uint32_t kLobbyConditionAnyone = 13;
constexpr uint32_t kLobbyRestrictionCount = 4;

// Layer names of conditions 0-13 and restrictions 0-3.
extern const char* const kLobbyConditionLayers[kLobbyConditionCount];
extern const char* const kLobbyRestrictionLayers[kLobbyRestrictionCount];

// Whether a joiner of that rating may enter a room of that condition; a condition above 13
// lets nobody in.
bool LobbyConditionAllows(uint32_t condition, int32_t rating);
// The condition after (step +1) or before (-1) current in the popup's cycle 0, 1, 2, 3, 4,
// 6, 7, 8, 9, 10, 11, 13, passing over those the rating fails; current when none other passes.
// A current value outside the cycle starts from "anyone".
uint8_t StepLobbyCondition(uint8_t current, int32_t rating, int step);

// The room option's value as the room holds it in its value buffer (size 1, 2 or 4), and its
// store; 0 and nothing written when the buffer is missing or too short.
int32_t ReadRoomOption(const CLobbyRoom& room, int32_t option);
void WriteRoomOption(CLobbyRoom* room, int32_t option, int32_t value);

constexpr uint32_t kLobbyRoomCreateSize = 758;
constexpr uint32_t kLobbyRoomChangeSize = 398;
constexpr uint32_t kLobbyRoomChangeStart = 25; // the change message is the create's bytes 25-422

// The settings the popup edits.
struct tag_KLDROOMSETTINGS {
    const char* name;     // up to 24 bytes
    const char* comment;  // up to 255 bytes
    const char* password; // up to 8 bytes
    uint8_t condition;
};

// The 758-byte create message: the settings, the template's member limit and options, member
// count 1 and the creator's summary in entries 0 and 1.
void BuildRoomCreate(const tag_KLDROOMSETTINGS& settings, const CLobbyRoom& roomTemplate,
                     const tag_KLDUSERSUMMARY& creator, uint8_t out[kLobbyRoomCreateSize]);
// The 398-byte change message: the create message's bytes 25-422 (no name, no members).
void BuildRoomChange(const tag_KLDROOMSETTINGS& settings, const CLobbyRoom& roomTemplate,
                     uint8_t out[kLobbyRoomChangeSize]);
