// Small text helpers of the class library: wrapped line counts and file titles.
#pragma once

#include <cstddef>
#include <cstdint>

// Display lines of a CP936 text wrapped every bytesPerLine bytes (a two-byte character that
// starts on the last column stays on its line); LF starts a new line. An empty text has 1.
uint32_t CountWrappedLines(const char* text, uint32_t bytesPerLine);

// The file title of path (after its last folder separator, without its last extension) into
// out, cut to outSize - 1 bytes. A separator or '.' at index 0 does not count. 1, or 0 when a
// pointer is null or outSize is 0.
int ExtractFileTitle(const char* path, char* out, size_t outSize);
