// The game's files and messages are little-endian, field by field: the one place where bytes
// become numbers and numbers bytes again. Callers check that the bytes are there.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>

inline uint16_t GetLe16(const void* at) {
    const uint8_t* p = static_cast<const uint8_t*>(at);
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t GetLe32(const void* at) {
    const uint8_t* p = static_cast<const uint8_t*>(at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline float GetLeF32(const void* at) {
    const uint32_t bits = GetLe32(at);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}
// Big-endian fields, for the few outside formats that use them (Photoshop documents, PNG, X
// window dumps).
inline uint16_t GetBe16(const void* at) {
    const uint8_t* p = static_cast<const uint8_t*>(at);
    return uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t GetBe32(const void* at) {
    const uint8_t* p = static_cast<const uint8_t*>(at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void PutBe16(void* at, uint16_t v) {
    uint8_t* p = static_cast<uint8_t*>(at);
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void PutBe32(void* at, uint32_t v) {
    uint8_t* p = static_cast<uint8_t*>(at);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

inline void PutLe16(void* at, uint16_t v) {
    uint8_t* p = static_cast<uint8_t*>(at);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutLe32(void* at, uint32_t v) {
    uint8_t* p = static_cast<uint8_t*>(at);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
inline void PutLeF32(void* at, float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    PutLe32(at, bits);
}

// Appending to a growing byte string (std::string or std::vector of bytes).
template <typename Bytes> uint8_t* GrowBytes(Bytes* out, size_t n) {
    const size_t at = out->size();
    out->resize(at + n);
    return reinterpret_cast<uint8_t*>(&(*out)[at]);
}
template <typename Bytes> void AppendLe16(Bytes* out, uint16_t v) {
    PutLe16(GrowBytes(out, 2), v);
}
template <typename Bytes> void AppendLe32(Bytes* out, uint32_t v) {
    PutLe32(GrowBytes(out, 4), v);
}
template <typename Bytes> void AppendLeF32(Bytes* out, float f) {
    PutLeF32(GrowBytes(out, 4), f);
}
template <typename Bytes> void AppendBe16(Bytes* out, uint16_t v) {
    PutBe16(GrowBytes(out, 2), v);
}
template <typename Bytes> void AppendBe32(Bytes* out, uint32_t v) {
    PutBe32(GrowBytes(out, 4), v);
}
