/*
 * Measures and trims text without allocating. One function counts the display lines of wrapped
 * text, stepping over two-byte characters as units; the other cuts a path down to its bare title
 * in a buffer of the caller's.
 */
#include "ui/text_lines.h"

#include "platform/sys/text.h"

#include <cstring>

uint32_t CountWrappedLines(const char* text, uint32_t bytesPerLine) {
    if (!text || !*text) return 1;
    const size_t length = strlen(text);
    uint32_t lines = 1, column = 0;
    for (size_t i = 0; i < length; i++) {
        // The wrap is tested before each character.
        if (column >= bytesPerLine) {
            lines++;
            column = 0;
        }
        uint8_t b = uint8_t(text[i]);
        if (TextIsLeadByte(b)) {
            column += 2;
            // Steps over the second byte so that it is not examined as a character of its own.
            i++;
        } else if (b == '\n') {
            lines++;
            column = 0;
        } else {
            column++;
        }
    }
    return lines;
}

int ExtractFileTitle(const char* path, char* out, size_t outSize) {
    if (!path || !out || outSize == 0) return 0;
    size_t start = 0;
    for (size_t i = strlen(path); i >= 1; i--)
        if (path[i] == '\\' || path[i] == '/') {
            start = i + 1;
            break;
        }
    size_t n = strlen(path + start);
    if (n > outSize - 1) n = outSize - 1;
    memcpy(out, path + start, n);
    out[n] = 0;
    // The extension is sought in the copy, after any cut to fit: "ui/menu.psd" is copied as
    // "menu.psd" and ends as "menu".
    for (size_t i = n; i >= 1; i--)
        if (out[i] == '.') {
            out[i] = 0;
            break;
        }
    return 1;
}
