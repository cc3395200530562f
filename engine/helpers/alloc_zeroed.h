// A zero-filled block from the C heap, released with free().
#pragma once

#include <cstdint>

// Null for a size of 0 or when the allocation fails.
void* AllocZeroed(uint32_t size);
