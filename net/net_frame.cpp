// Splitting a byte stream into frames, and building one frame.
#include "net/net_frame.h"
#include "net/net_wire.h"

#include <cstdlib>
#include <cstring>

// Cuts a byte stream into frames and builds single frames, both with the size first and the kind
// second in the header. The scan hands payloads over in place, so the callback's pointer lives
// only as long as the caller's buffer; an empty payload arrives as null.
int32_t ScanNetFrames(const uint8_t* bytes, int32_t length, int32_t* consumed, NetFrameFn fn, void* context) {
    int32_t at = 0;
    while (at < length) {
        int32_t left = length - at;
        if (left < NET_HEADER_SIZE) return NET_HEADER_SIZE - left;
        int32_t size = WireGetU16(bytes + at);
        uint16_t kind = WireGetU16(bytes + at + 2);
        if (size > NET_MAX_PAYLOAD) return -1;
        int32_t total = size + NET_HEADER_SIZE;
        if (left < total) return total - left;
        if (!fn(context, kind, size ? bytes + at + NET_HEADER_SIZE : nullptr, size)) return -1;
        if (consumed) *consumed += total;
        at += total;
    }
    return 0;
}

void WriteNetFrame(uint8_t* out, const void* payload, int32_t size, uint16_t kind) {
    WireU16(out, uint16_t(size));
    WireU16(out + 2, kind);
    if (size > 0 && payload) memcpy(out + NET_HEADER_SIZE, payload, size_t(size));
}

uint8_t* BuildNetMessage(const void* payload, int32_t* size, uint16_t kind) {
    // Checked before the allocation, so a refused size leaves *size unchanged.
    if (!size || *size < 0 || *size > NET_MAX_PAYLOAD) return nullptr;
    uint8_t* frame = static_cast<uint8_t*>(malloc(size_t(*size) + NET_HEADER_SIZE));
    if (!frame) return nullptr;
    // *size must still be the payload size here, because the header stores it without its own 4
    // bytes.
    WriteNetFrame(frame, payload, *size, kind);
    *size += NET_HEADER_SIZE;
    return frame;
}
