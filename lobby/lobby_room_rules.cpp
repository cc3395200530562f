/*
 * Decides which ratings a room admits, reads and writes a room's option values, and lays out the
 * create and change messages byte by byte. Both messages go through PutSettings, so a field moved
 * there moves in both. Option access goes through OptionSlot, which checks the option's place in
 * the value buffer before a byte is touched.
 */
#include "lobby/lobby_room_rules.h"

#include <algorithm>
#include <cstring>

// Indexed by condition. Conditions 0 and 5 share a layer name, as do 4 and 12, so the closed and
// the open-ended range look the same on screen.
const char* const kLobbyConditionLayers[kLobbyConditionCount] = {
    "0-19",   "20-39",  "40-59", "60-79", "80-99", "0-19",  "40mima",
    "60mima", "80mima", "20ijo", "40ijo", "60ijo", "80-99", "museigen",
};
const char* const kLobbyRestrictionLayers[kLobbyRestrictionCount] = {"kinkyo", "chuukyo", "enkyo", "dore"};

namespace {
// Conditions 5 and 12 are left out, the two whose layer names repeat those of 0 and 4.
constexpr uint8_t kCycle[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13};
constexpr int kCycleLength = int(sizeof kCycle);

// The room-create message's offsets.
enum : uint32_t {
    // Each offset follows from the field sizes before it: the name takes 25 bytes, the limit 2 and
    // the comment 256, which puts the password at 283. Byte 292 is not written and stays zero.
    CREATE_NAME = 0,
    CREATE_LIMIT = 25,
    CREATE_COMMENT = 27,
    CREATE_PASSWORD = 283,
    CREATE_CONDITION = 293,
    CREATE_OPTION_COUNT = 294,
    CREATE_OPTIONS = 295,
    CREATE_MEMBER_COUNT = 423,
    CREATE_MEMBERS = 425,
};

// Copies at most size - 1 bytes of text, so the field always ends in NUL (the buffer is zero).
void PutText(uint8_t* at, const char* text, size_t size) {
    if (text) memcpy(at, text, strnlen(text, size - 1));
}

// The option bytes: per option its value size, then the value (little-endian).
void PutOptions(const CLobbyRoom& room, uint8_t* count, uint8_t* area) {
    *count = uint8_t(room.optionCount);
    uint32_t at = 0;
    for (int32_t i = 0; i < room.optionCount && room.options; ++i) {
        const uint8_t size = room.options[i].valueSize;
        // Stops before an option would run past the 128-byte area into the member count at 423. A
        // 4-byte option takes 5 bytes, so 25 of them fill 125 and a 26th is left out.
        if (at + 1 + size > 128) break;
        area[at++] = size;
        const uint32_t value = uint32_t(ReadRoomOption(room, i));
        for (uint8_t b = 0; b < size; ++b)
            area[at++] = uint8_t(value >> (8 * b));
    }
}

// The member limit and options come from the room, the rest from the settings. The name is not
// written here because the change message has no place for it.
void PutSettings(const tag_KLDROOMSETTINGS& s, const CLobbyRoom& room, uint8_t* create) {
    const uint16_t limit = room.data.memberLimit;
    create[CREATE_LIMIT] = uint8_t(limit);
    create[CREATE_LIMIT + 1] = uint8_t(limit >> 8);
    PutText(create + CREATE_COMMENT, s.comment, 256);
    PutText(create + CREATE_PASSWORD, s.password, 9);
    create[CREATE_CONDITION] = s.condition;
    PutOptions(room, create + CREATE_OPTION_COUNT, create + CREATE_OPTIONS);
}

// The outputs are set only when the result is true, so callers must test it before using them.
bool OptionSlot(const CLobbyRoom& room, int32_t option, uint32_t* offset, uint8_t* size) {
    if (!room.options || option < 0 || option >= room.optionCount || !room.values) return false;
    const tag_KLDROOMOPTION& o = room.options[option];
    if (o.valueSize != 1 && o.valueSize != 2 && o.valueSize != 4) return false;
    if (uint32_t(o.offset) + o.valueSize > room.ValuesSize()) return false;
    *offset = o.offset;
    *size = o.valueSize;
    return true;
}
} // namespace

// A rating of 45, for example, passes conditions 2, 7, 8, 9, 10 and 13. Ratings below 0 or above
// 99 fail the closed ranges 0-4 but can pass the open-ended ones.
bool LobbyConditionAllows(uint32_t condition, int32_t r) {
    switch (condition) {
    case 0:
        return r >= 0 && r <= 19;
    case 1:
        return r >= 20 && r <= 39;
    case 2:
        return r >= 40 && r <= 59;
    case 3:
        return r >= 60 && r <= 79;
    case 4:
        return r >= 80 && r <= 99;
    case 5:
        return r < 20;
    case 6:
        return r < 40;
    case 7:
        return r < 60;
    case 8:
        return r < 80;
    case 9:
        return r >= 20;
    case 10:
        return r >= 40;
    case 11:
        return r >= 60;
    case 12:
        return r >= 80;
    case 13:
        return true;
    default:
        return false;
    }
}

uint8_t StepLobbyCondition(uint8_t current, int32_t rating, int step) {
    int at = kCycleLength - 1;
    for (int i = 0; i < kCycleLength; ++i)
        if (kCycle[i] == current) at = i;
    const uint8_t start = kCycle[at];
    // Going back is done by adding 11 modulo 12, which keeps the index from turning negative.
    const int by = step < 0 ? kCycleLength - 1 : 1;
    for (int n = 0; n < kCycleLength; ++n) {
        at = (at + by) % kCycleLength;
        // With rating 45 and current 2, a forward step passes over 3, 4 and 6 and returns 7.
        // Reaching the start again ends the search even if the rating fails that condition.
        if (kCycle[at] == start || LobbyConditionAllows(kCycle[at], rating)) return kCycle[at];
    }
    return start;
}

int32_t ReadRoomOption(const CLobbyRoom& room, int32_t option) {
    uint32_t offset;
    uint8_t size;
    if (!OptionSlot(room, option, &offset, &size)) return 0;
    const uint8_t* v = room.values + offset;
    // Narrow values are sign-extended, so a stored byte 0xFF reads as -1.
    if (size == 1) return int8_t(v[0]);
    if (size == 2) return int16_t(uint16_t(v[0] | v[1] << 8));
    return int32_t(uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24);
}

// Only the option's low bytes are kept: 300 written to a one-byte option is stored as 44.
void WriteRoomOption(CLobbyRoom* room, int32_t option, int32_t value) {
    uint32_t offset;
    uint8_t size;
    if (!room || !OptionSlot(*room, option, &offset, &size)) return;
    for (uint8_t b = 0; b < size; ++b)
        room->values[offset + b] = uint8_t(uint32_t(value) >> (8 * b));
}

void BuildRoomCreate(const tag_KLDROOMSETTINGS& settings, const CLobbyRoom& roomTemplate,
                     const tag_KLDUSERSUMMARY& creator, uint8_t out[kLobbyRoomCreateSize]) {
    // PutText and the high byte of the member count rely on this zero fill.
    memset(out, 0, kLobbyRoomCreateSize);
    PutText(out + CREATE_NAME, settings.name, 25);
    PutSettings(settings, roomTemplate, out);
    out[CREATE_MEMBER_COUNT] = 1;
    memcpy(out + CREATE_MEMBERS, &creator, sizeof creator);
    memcpy(out + CREATE_MEMBERS + sizeof creator, &creator, sizeof creator);
}

void BuildRoomChange(const tag_KLDROOMSETTINGS& settings, const CLobbyRoom& roomTemplate,
                     uint8_t out[kLobbyRoomChangeSize]) {
    uint8_t create[kLobbyRoomCreateSize] = {};
    PutSettings(settings, roomTemplate, create);
    // The slice ends just before the member count. Offsets shift down by 25, so the password lies
    // at 258 of the change message.
    memcpy(out, create + kLobbyRoomChangeStart, kLobbyRoomChangeSize);
}
