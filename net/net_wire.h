// Little-endian fields of message payloads, written and read at fixed offsets of a buffer
// whose size the caller has checked.
#pragma once

#include "platform/formats/byte_order.h"

#include <cstdint>

inline void WireU16(uint8_t* p, uint16_t v) {
    PutLe16(p, v);
}
inline void WireU32(uint8_t* p, uint32_t v) {
    PutLe32(p, v);
}
inline void WireF32(uint8_t* p, float f) {
    PutLeF32(p, f);
}
inline uint16_t WireGetU16(const uint8_t* p) {
    return GetLe16(p);
}
inline int16_t WireGetI16(const uint8_t* p) {
    return int16_t(GetLe16(p));
}
inline uint32_t WireGetU32(const uint8_t* p) {
    return GetLe32(p);
}
inline float WireGetF32(const uint8_t* p) {
    return GetLeF32(p);
}
