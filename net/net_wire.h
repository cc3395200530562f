// Little-endian fields of message payloads, written and read at fixed offsets of a buffer
// whose size the caller has checked.
#pragma once

#include <cstdint>
#include <cstring>

inline void WireU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WireU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
inline void WireF32(uint8_t* p, float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    WireU32(p, bits);
}
inline uint16_t WireGetU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline int16_t WireGetI16(const uint8_t* p) {
    return int16_t(WireGetU16(p));
}
inline uint32_t WireGetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline float WireGetF32(const uint8_t* p) {
    uint32_t bits = WireGetU32(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}
