// Writing and reading length-prefixed message strings, bounded on both sides.
#include "net/net_string.h"

#include "platform/sys/text.h"

#include <cstring>

namespace {
// Length of text cut to the maximum without splitting a two-byte character.
uint32_t CutLength(const char* text) {
    uint32_t n = uint32_t(std::strlen(text));
    uint32_t i = 0;
    while (i < n) {
        // A lead byte that ends the text counts as one byte, so the index never passes the end.
        uint32_t size = (TextIsLeadByte(uint8_t(text[i])) && i + 1 < n) ? 2 : 1;
        // A two-byte character starting at index 125 would make 127 bytes, so the cut falls at
        // 125.
        if (i + size > kNetStringMaxText) break;
        i += size;
    }
    return i;
}
} // namespace

uint32_t WriteNetString(uint8_t* buffer, uint32_t bufferSize, const char* text, uint32_t* offset) {
    if (!buffer || !text || !offset) return 0;
    uint32_t n = CutLength(text);
    uint32_t at = *offset;
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (at > bufferSize || bufferSize - at < n + 2) return 0;
    // "abc" is stored as 4, a, b, c, 0 and moves the offset by 5.
    buffer[at] = uint8_t(n + 1);
    std::memcpy(buffer + at + 1, text, n);
    buffer[at + 1 + n] = 0;
    *offset = at + n + 2;
    return n + 2;
}

uint32_t ReadNetString(char* dest, uint32_t destSize, const uint8_t* buffer, uint32_t bufferSize,
                       uint32_t* offset) {
    if (dest && destSize) dest[0] = 0;
    if (!dest || !buffer || !offset) return 0;
    uint32_t at = *offset;
    if (at >= bufferSize) return 0;
    // Read as signed, length bytes from 128 up turn negative and are refused with zero.
    int8_t len = int8_t(buffer[at]);
    if (len < 1) return 0;
    uint32_t size = uint32_t(len);
    // The bounds test must precede the read of the closing NUL.
    if (bufferSize - at - 1 < size || size > destSize || buffer[at + size] != 0) return 0;
    std::memcpy(dest, buffer + at + 1, size);
    *offset = at + size + 1;
    return size + 1;
}
