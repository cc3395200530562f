// The read cursor over a scene image held in memory.
#pragma once

#include <cstdint>

struct tag_KLDMEMORYSTREAM {
    const uint8_t* data; // not owned
    uint32_t size;       // bytes
    uint32_t position;   // the next byte to read
};

// Copies count elements of elementSize bytes to destination and advances: count when they
// are all there; otherwise the rest of the image, the position at the end, and the number of
// whole elements in it. 0 at the end; -1 for a null destination.
int32_t ReadMemoryStream(tag_KLDMEMORYSTREAM* stream, void* destination, uint32_t elementSize,
                         uint32_t count);
