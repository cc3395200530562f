// Whole-file reads and crash-safe replacement of save files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum SysReadResult { SYS_READ_OK, SYS_READ_MISSING, SYS_READ_FAILED };

// Reads a whole file (at most maxSize bytes; longer files fail).
SysReadResult SysReadWholeFile(const std::string& path, std::vector<uint8_t>* out, size_t maxSize);

// Writes the bytes to a new file beside `path`, checks every write, flushes it to disk and renames it
// over `path`. On any failure the old file is left as it was, the new one removed, and 0 returned.
int SysReplaceFile(const std::string& path, const void* data, size_t size);

// Renames a file; 1 or 0.
int SysRenameFile(const std::string& from, const std::string& to);

// For tests: every write after `bytes` more bytes fails as a full disk would; negative lifts it.
void SysSetWriteLimit(long long bytes);
