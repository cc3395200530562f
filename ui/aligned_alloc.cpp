// Aligned blocks carved out of one calloc each; the raw pointer sits in the word before the block.
#include "ui/aligned_alloc.h"

#include <cstdlib>
#include <cstring>

void* AllocAligned(size_t size, size_t alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
    const size_t header = sizeof(void*);
    if (size > SIZE_MAX - alignment - header) return nullptr;
    char* raw = static_cast<char*>(std::calloc(1, size + alignment + header - 1));
    if (!raw) return nullptr;
    uintptr_t first = reinterpret_cast<uintptr_t>(raw) + header;
    uintptr_t aligned = (first + alignment - 1) & ~uintptr_t(alignment - 1);
    char* block = reinterpret_cast<char*>(aligned);
    memcpy(block - header, &raw, header);
    return block;
}

void FreeAligned(void* block) {
    if (!block) return;
    void* raw;
    memcpy(&raw, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
    std::free(raw);
}
