// Message frames of the battle session: a 4-byte header (u16 payload size, u16 kind) and the
// payload, back to back on a TCP stream or inside one datagram.
#pragma once

#include <cstdint>

struct tag_KLDNETMESSAGEHEADER {
    uint16_t size; // payload bytes, the header not counted
    uint16_t kind;
};

enum : int32_t {
    NET_HEADER_SIZE = 4,
    // No message of the game is larger than a few hundred bytes; a frame announcing more than
    // this is a broken or hostile stream.
    NET_MAX_PAYLOAD = 4092,
};

// Kinds the session layer keeps for itself.
enum : uint16_t {
    NET_KIND_NO_DATAGRAMS = 32763,
    NET_KIND_CONNECT_TO_ALL = 32764,
    NET_KIND_MEMBER_LIST = 32765,
    NET_KIND_NAME_REPLY = 32766,
    NET_KIND_HELLO = 32767,
};

inline bool IsSessionKind(uint32_t kind) {
    return kind >= NET_KIND_NO_DATAGRAMS && kind <= NET_KIND_HELLO;
}

// Called for each whole frame; false refuses it (the scan then stops with -1).
typedef bool (*NetFrameFn)(void* context, uint16_t kind, const uint8_t* payload, int32_t size);

// Walks the frames in bytes[0, length). Returns 0 when every byte was used up, a positive count
// of bytes still missing from a frame cut off at the end, or -1 when a frame announces more
// than NET_MAX_PAYLOAD or the callback refused one. *consumed (when given) grows by each
// whole frame handed over.
int32_t ScanNetFrames(const uint8_t* bytes, int32_t length, int32_t* consumed, NetFrameFn fn, void* context);

// A new frame of header and payload (malloc'd, freed by the caller); *size grows by the header.
// Null when the payload is larger than NET_MAX_PAYLOAD or memory runs out.
uint8_t* BuildNetMessage(const void* payload, int32_t* size, uint16_t kind);
// Writes the header and payload at out, which holds size + 4 bytes.
void WriteNetFrame(uint8_t* out, const void* payload, int32_t size, uint16_t kind);
