// The lobby's records: the wire forms the server and the client exchange (little-endian,
// packed), the users and rooms the client keeps, and the room options.
#pragma once

#include <cstddef>
#include <cstdint>

class CTexture;

#pragma pack(push, 1)
// One user of the user list; a room's member entries have the same layout.
struct tag_KLDUSERSUMMARY {
    uint32_t id;
    char name[25];
    int32_t rating;
    uint32_t status;
};
// A user's full record (kinds 1001 and 1015; the latter followed by the picture).
struct tag_KLDUSERDETAIL {
    tag_KLDUSERSUMMARY summary;
    char comment[257];
    uint32_t counters[3];
    uint32_t figure;
    int32_t pictureSize;
};
struct tag_KLDLOGINRECORD {
    char name[33];
    char password[17];
    uint16_t port;
    uint32_t address; // network order
};
struct tag_KLDCHATLINE {
    char name[25];
    char text[256];
};
// Entry 0 the host, entries 1..count the members.
struct tag_KLDROOMMEMBERS {
    int16_t count;
    tag_KLDUSERSUMMARY entries[9];
};
struct tag_KLDROOMDATA {
    uint32_t id;
    char name[25];
    uint32_t battle;
    uint32_t hasPassword;
    uint16_t memberLimit;
    char comment[256];
    char password[9];
    uint8_t templateMark; // 2 in the template
    uint8_t condition;    // 0-13
    uint8_t optionCount;
    uint8_t options[128]; // per option: value size, value
    tag_KLDROOMMEMBERS members;
};
#pragma pack(pop)

static_assert(sizeof(tag_KLDUSERSUMMARY) == 37);
static_assert(sizeof(tag_KLDUSERDETAIL) == 314);
static_assert(sizeof(tag_KLDLOGINRECORD) == 56);
static_assert(sizeof(tag_KLDCHATLINE) == 281);
static_assert(sizeof(tag_KLDROOMMEMBERS) == 335);
static_assert(sizeof(tag_KLDROOMDATA) == 770);

constexpr uint32_t kLobbyRoomSummarySize = 37; // the room data's first bytes
constexpr uint32_t kLobbyJoinAnswerSize = 776; // room data, u32 host address, u16 host port
constexpr uint32_t kLobbyMaxMembers = 8;

struct tag_KLDROOMOPTION {
    char label[24];
    uint8_t valueSize; // 1, 2 or 4
    uint8_t offset;    // of the value in the option value buffer
    uint32_t choices;
    uint32_t defaultValue;
    uint32_t spare;
    const char* const* choiceNames;
};

// The game's one room option: the character restriction, four choices, "no limit" by default.
extern const tag_KLDROOMOPTION kLobbyRoomOptions[1];
constexpr int32_t kLobbyRoomOptionCount = 1;
constexpr uint16_t kLobbyDefaultMemberLimit = 4;

struct CLobbyUser {
    tag_KLDUSERDETAIL detail{};
    tag_KLDLOGINRECORD login{}; // only in the player's own record
    uint8_t* picture = nullptr;
    CTexture* texture = nullptr;

    CLobbyUser() = default;
    ~CLobbyUser() { ReleasePicture(); }
    CLobbyUser(const CLobbyUser&) = delete;
    CLobbyUser& operator=(const CLobbyUser&) = delete;
    // Keeps a copy of the image and loads it as the user's picture: 1 when it loads.
    int SetPicture(const uint8_t* bytes, int32_t size);
    void ReleasePicture();
};

struct CLobbyRoom {
    int32_t optionCount = 0;
    const tag_KLDROOMOPTION* options = nullptr; // not owned
    uint8_t* values = nullptr;                  // owned
    tag_KLDROOMDATA data{};

    // The template: no id, the member limit, condition "anyone", every option at its default.
    CLobbyRoom(uint16_t memberLimit, int32_t count, const tag_KLDROOMOPTION* table);
    CLobbyRoom(const CLobbyRoom& source);
    CLobbyRoom& operator=(const CLobbyRoom&) = delete;
    ~CLobbyRoom() { ReleaseOptions(); }
    void ReleaseOptions();
    // Reads the option values out of the room data's packed options.
    void UnpackOptions();
    uint32_t ValuesSize() const;
};

// Whether the user is the room's host or one of its members.
bool IsRoomMember(const tag_KLDROOMMEMBERS& members, uint32_t userId);
// The member count clamped to the entries there are.
uint32_t RoomMemberCount(const tag_KLDROOMMEMBERS& members);

// Converts a NUL-terminated (or full) UTF-8 field of size bytes in place to the game's code
// page, cut at a whole character and always NUL-terminated.
void ConvertServerText(char* field, size_t size);
// Copies a text field with its end forced: the last byte is always NUL.
void TerminateField(char* field, size_t size);

#pragma pack(push, 1)
// One member of a room's battle session, as the host distributes them.
struct tag_KLDPEERMEMBER {
    char name[25];
    uint32_t counters[3]; // results 0, 1 and 2
    char id[45];          // the member's identifier
};
struct tag_KLDPEERMEMBERBLOCK {
    int16_t count;
    tag_KLDPEERMEMBER entries[8];
};
#pragma pack(pop)
static_assert(sizeof(tag_KLDPEERMEMBER) == 82);
static_assert(sizeof(tag_KLDPEERMEMBERBLOCK) == 658);
constexpr uint32_t kLobbyPeerMembers = 8;
