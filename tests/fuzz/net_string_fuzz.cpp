// Reads message strings one after another from arbitrary bytes; every accepted string must
// write back to the same bytes.
#include "net/net_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 16) return 0;
    const uint32_t length = uint32_t(size);
    // Cycle through destination sizes so that the size check is exercised too.
    static const uint32_t destSizes[] = {127, 1, 16, 64};
    char dest[127];
    uint8_t again[128];
    uint32_t offset = 0;
    for (unsigned round = 0;; ++round) {
        uint32_t destSize = destSizes[round % 4];
        uint32_t before = offset;
        uint32_t used = ReadNetString(dest, destSize, data, length, &offset);
        if (!used) {
            if (offset != before) std::abort();
            break;
        }
        if (offset != before + used || used < 2 || used - 1 > destSize || dest[used - 2] != 0) std::abort();
        uint32_t at = 0;
        // Text with an inner NUL writes back shorter; the prefix must still match.
        uint32_t written = WriteNetString(again, sizeof again, dest, &at);
        if (written > used || std::memcmp(again + 1, data + before + 1, written - 1) != 0) std::abort();
    }
    return 0;
}
