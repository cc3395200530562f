// Length-prefixed strings inside message buffers: one byte n + 1, then the n text bytes and a NUL.
#pragma once

#include <cstdint>

// Longest text a string carries, so that the length byte stays within 1..127.
constexpr uint32_t kNetStringMaxText = 126;

// Writes the string at buffer + *offset and advances *offset by what it wrote (n + 2). A longer
// text is cut to 126 bytes, never inside a two-byte character. Returns the bytes written, or 0
// (nothing written, offset kept) for null arguments or when bufferSize leaves no room.
uint32_t WriteNetString(uint8_t* buffer, uint32_t bufferSize, const char* text, uint32_t* offset);
// Copies the string at buffer + *offset, its NUL included, into dest and advances *offset by
// what it consumed (len + 1). Returns the bytes consumed, or 0 (offset kept, dest emptied) when
// the length byte is outside 1..127, the string runs past bufferSize, it is longer than destSize
// or its last byte is not the NUL.
uint32_t ReadNetString(char* dest, uint32_t destSize, const uint8_t* buffer, uint32_t bufferSize,
                       uint32_t* offset);
