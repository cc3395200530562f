/*
 * Leaves zeroing to calloc and answers size 0 itself, since calloc's result for that varies.
 */
#include "engine/helpers/alloc_zeroed.h"

#include <cstdlib>

void* AllocZeroed(uint32_t size) {
    return size ? std::calloc(1, size) : nullptr;
}
