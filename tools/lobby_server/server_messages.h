// The client's messages, each checked against its layout: a payload of the wrong size, a
// value out of range or a text that does not fit its field is refused before any handler
// sees it. Texts come out NUL-terminated.
#pragma once

#include "server_records.h"

#include <cstddef>
#include <cstdint>

namespace lobbysrv {

struct LoginRequest {
    char name[33];
    char password[17];
    uint16_t gamePort;
    uint32_t address; // network order, as the client reports it
};

// The room settings a creation or a change carries.
struct RoomSettings {
    char name[25]; // creation only
    uint16_t memberLimit;
    char comment[256];
    char password[9];
    uint8_t condition;
    uint8_t optionCount;
    uint8_t options[128];
};

struct RoomPassword {
    uint32_t roomId;
    char password[9];
};

// The payload size each client kind must have; -1 for a kind clients do not send.
int32_t ClientPayloadSize(uint16_t kind);

int DecodeLogin(const uint8_t* p, size_t n, LoginRequest* out);
int DecodeRoomCreate(const uint8_t* p, size_t n, RoomSettings* out);
int DecodeRoomChange(const uint8_t* p, size_t n, RoomSettings* out);
int DecodeRoomPassword(const uint8_t* p, size_t n, RoomPassword* out);
// The kinds that carry one u32 (room or user id, battle flag, result); the join request's
// room id too (its summary is not read: the server has its own).
int DecodeWord(const uint8_t* p, size_t n, uint16_t kind, uint32_t* out);
// A chat line's text; the name is not read.
int DecodeChat(const uint8_t* p, size_t n, char (&text)[256]);

} // namespace lobbysrv
