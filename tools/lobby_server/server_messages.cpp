// The decoders of the client's messages.
#include "server_messages.h"

#include <cstring>

namespace lobbysrv {

namespace {
// Turns raw client payloads into checked structs, or refuses them with 0. The decoders compare the
// length first, and that test alone lets the helpers read fixed offsets without further bounds
// checks. Text is then copied with its terminator ensured, and numbers are checked against their
// ranges. A refused record may leave its output partly filled, so callers must use it only after a
// 1.
struct KindSize {
    uint16_t kind;
    int32_t size;
};
// The record decoders repeat their sizes as literals, so a changed layout must be changed in both
// places. A join's 41 bytes are a room id and a 37-byte summary.
constexpr KindSize kSizes[] = {
    {KIND_LOGIN, 56},       {KIND_ROOM_CREATE, 758},  {KIND_ROOM_CLOSE, 0},   {KIND_ROOM_CHANGE, 398},
    {KIND_ROOM_JOIN, 41},   {KIND_ROOM_PASSWORD, 13}, {KIND_ROOM_LEAVE, 0},   {KIND_BATTLE_FLAG, 4},
    {KIND_ROOM_DETAILS, 4}, {KIND_KICK, 4},           {KIND_USER_DETAILS, 4}, {KIND_RESULT, 4},
    {KIND_CHAT, 281},       {KIND_LINE_TEST, 4},      {KIND_KEEP_ALIVE, 0},
};

// Assembled byte by byte, so neither alignment nor the host's byte order matters: 01 02 00 00
// gives 513.
uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t GetU16(const uint8_t* at) {
    return uint16_t(at[0] | at[1] << 8);
}

// Copies a text field that must end inside its width; 0 when it does not.
int CopyTerminated(char* dst, const uint8_t* src, size_t size) {
    // Refusing here keeps later strlen calls inside the field; a 17-byte password field holds at
    // most 16 characters.
    if (!memchr(src, 0, size)) return 0;
    memcpy(dst, src, size);
    return 1;
}
// Copies a long text field, cutting one that runs to its end.
void CopyCut(char* dst, const uint8_t* src, size_t size) {
    memcpy(dst, src, size);
    dst[size - 1] = '\0';
}

// The casts matter where char is signed: bytes from 0x80 up, as in multi-byte names, would be
// negative and pass for control bytes.
bool HasControlBytes(const char* s) {
    for (; *s; ++s)
        if (uint8_t(*s) < 0x20 || uint8_t(*s) == 0x7F) return true;
    return false;
}

// The packed options: per option a value size (1, 2 or 4) and the value, all inside the
// field.
bool OptionsFit(uint8_t count, const uint8_t* options, size_t size) {
    // With count 2 and bytes 01 05 02 10 00, at goes 0, 2, 5. Ending exactly at size is allowed,
    // but another option after that is refused. Bytes past the last option are not checked.
    size_t at = 0;
    for (uint8_t i = 0; i < count; ++i) {
        if (at >= size) return false;
        uint8_t width = options[at];
        if (width != 1 && width != 2 && width != 4) return false;
        at += 1 + width;
        if (at > size) return false;
    }
    return true;
}

// The settings from limit onwards, at offset 0 of p (the change record; the creation
// record's bytes 25 on).
int DecodeSettingsTail(const uint8_t* p, RoomSettings* out) {
    out->memberLimit = GetU16(p);
    CopyCut(out->comment, p + 2, sizeof out->comment);
    if (!CopyTerminated(out->password, p + 258, sizeof out->password)) return 0;
    out->condition = p[268];
    out->optionCount = p[269];
    memcpy(out->options, p + 270, sizeof out->options);
    // Limits 2 to 8 pass; 1 and 9 are refused.
    if (out->memberLimit < 2 || out->memberLimit > kMaxMembers) return 0;
    if (out->condition >= kConditionCount) return 0;
    if (HasControlBytes(out->password)) return 0;
    return OptionsFit(out->optionCount, out->options, sizeof out->options) ? 1 : 0;
}
} // namespace

int32_t ClientPayloadSize(uint16_t kind) {
    for (const KindSize& k : kSizes)
        if (k.kind == kind) return k.size;
    return -1;
}

int DecodeLogin(const uint8_t* p, size_t n, LoginRequest* out) {
    if (n != 56) return 0;
    *out = {};
    if (!CopyTerminated(out->name, p, sizeof out->name)) return 0;
    if (!CopyTerminated(out->password, p + 33, sizeof out->password)) return 0;
    out->gamePort = GetU16(p + 50);
    out->address = GetU32(p + 52);
    // An empty password passes here; OnLogin refuses it, along with names too long for a summary.
    if (out->name[0] == '\0' || HasControlBytes(out->name)) return 0;
    return 1;
}

int DecodeRoomCreate(const uint8_t* p, size_t n, RoomSettings* out) {
    if (n != 758) return 0;
    *out = {};
    if (!CopyTerminated(out->name, p, sizeof out->name)) return 0;
    if (out->name[0] == '\0' || HasControlBytes(out->name)) return 0;
    // The tail takes 398 bytes, up to offset 423; the remaining 335, the size of a MemberBlock,
    // are not read.
    return DecodeSettingsTail(p + 25, out);
}

int DecodeRoomChange(const uint8_t* p, size_t n, RoomSettings* out) {
    if (n != 398) return 0;
    *out = {};
    return DecodeSettingsTail(p, out);
}

int DecodeRoomPassword(const uint8_t* p, size_t n, RoomPassword* out) {
    if (n != 13) return 0;
    *out = {};
    out->roomId = GetU32(p);
    return CopyTerminated(out->password, p + 4, sizeof out->password);
}

int DecodeWord(const uint8_t* p, size_t n, uint16_t kind, uint32_t* out) {
    int32_t size = ClientPayloadSize(kind);
    // Testing size first also drops the -1 of an unknown kind before it is cast to size_t.
    if (size < 4 || n != size_t(size)) return 0;
    *out = GetU32(p);
    if (kind == KIND_BATTLE_FLAG && *out > 1) return 0;
    if (kind == KIND_RESULT && *out > 2) return 0;
    return 1;
}

int DecodeChat(const uint8_t* p, size_t n, char (&text)[256]) {
    if (n != sizeof(ChatLine)) return 0;
    CopyCut(text, p + 25, sizeof text);
    return 1;
}

} // namespace lobbysrv
