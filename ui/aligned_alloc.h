// The class library's heap blocks: zero-filled and aligned, each one run-time allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// A zero-filled block of size bytes aligned to alignment (a power of two); null when the heap
// is exhausted or the alignment is not a power of two. A request for 0 bytes still gives a
// valid block.
void* AllocAligned(size_t size, size_t alignment);
// Releases a block from AllocAligned; null is ignored.
void FreeAligned(void* block);
