// The lobby's wire records as the server writes and reads them: little-endian, packed, texts
// NUL-terminated in fixed fields. User names in user entries and details are UTF-8; in room
// member entries and chat lines they are the game's own code page, as the clients typed them.
#pragma once

#include <cstdint>

namespace lobbysrv {

#pragma pack(push, 1)
struct UserSummary {
    uint32_t id;
    char name[25];
    int32_t rating;
    uint32_t status;
};
struct UserDetail {
    UserSummary summary;
    char comment[257];
    uint32_t counters[3]; // wins, losses, draws
    uint32_t figure;
    int32_t pictureSize;
};
struct ChatLine {
    char name[25];
    char text[256];
};
// Entry 0 the host; entries 1..count the members, entry 1 being the host again.
struct MemberBlock {
    int16_t count;
    UserSummary entries[9];
};
struct RoomData {
    uint32_t id;
    char name[25];
    uint32_t battle;
    uint32_t hasPassword;
    uint16_t memberLimit;
    char comment[256];
    char password[9]; // always blank on the wire
    uint8_t mark;
    uint8_t condition;
    uint8_t optionCount;
    uint8_t options[128];
    MemberBlock members;
};
#pragma pack(pop)

static_assert(sizeof(UserSummary) == 37);
static_assert(sizeof(UserDetail) == 314);
static_assert(sizeof(ChatLine) == 281);
static_assert(sizeof(MemberBlock) == 335);
static_assert(sizeof(RoomData) == 770);

constexpr uint32_t kRoomSummarySize = 37; // the room data's first bytes
constexpr uint32_t kMaxMembers = 8;       // entries 1..8
constexpr uint8_t kConditionCount = 14;   // entry conditions 0..13

// The message kinds of the lobby connection.
enum : uint16_t {
    KIND_HELLO = 100,
    KIND_LOGIN = 1001,
    KIND_ROOM_CREATE = 1002,
    KIND_ROOM_CLOSE = 1003,
    KIND_ROOM_CHANGE = 1004,
    KIND_ROOM_JOIN = 1005,
    KIND_ROOM_PASSWORD = 1006,
    KIND_ROOM_LEAVE = 1007,
    KIND_BATTLE_FLAG = 1008,
    KIND_ROOM_DETAILS = 1009,
    KIND_USER_LIST = 1010,
    KIND_ROOM_LIST = 1011,
    KIND_USER_JOINED = 1012,
    KIND_USER_GONE = 1013,
    KIND_KICK = 1014,
    KIND_USER_DETAILS = 1015,
    KIND_RESULT = 1016,
    KIND_CHAT = 1020,
    KIND_LINE_TEST = 1023,
    KIND_KEEP_ALIVE = 1024,
};
// What the server answers kinds with a result.
enum : uint16_t { CODE_NONE = 0, CODE_ACCEPTED = 1, CODE_REFUSED = 2 };

} // namespace lobbysrv
