// A mutator for targets whose files carry checksums (PNG chunks, Ogg pages): random changes
// break a checksum and end the read at the first page or chunk, so after libFuzzer's own
// mutation the checksums are mended, seven times in eight (the eighth keeps testing the
// checksum checks themselves).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

inline size_t MutateAndMend(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                            void (*mend)(uint8_t*, size_t)) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 8 != 0) mend(data, size);
    return size;
}
