// Bytes in memory read like a file: the decoder's view of a whole file or pack entry.
#pragma once

#include <cstdint>

struct CMemFile {
    uint8_t* data; // owned copy
    uint32_t size;
    uint32_t position;
};

// Reads the whole file into a new CMemFile; null when it does not open or is over 4 GiB.
CMemFile* MemFileOpenFile(const char* path, const char* mode);
// A new CMemFile over a copy of the bytes, at position 0.
CMemFile* MemFileOpen(const void* data, uint32_t size);
// Copies min(elementSize x count, bytes left); whole elements read, 0 at the end,
// -1 for a null buffer or file.
int64_t MemFileRead(void* buffer, uint32_t elementSize, uint32_t count, CMemFile* file);
// Position = base + offset (base: 0 start, 1 current, 2 end) clamped to [0, size]; 0 or -1.
int MemFileSeek(CMemFile* file, int64_t offset, int whence);
int64_t MemFileTell(CMemFile* file);
int MemFileClose(CMemFile* file);
