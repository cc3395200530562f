// The line test server reads a client's 4-byte header and counts datagrams from anyone: only
// the lobby's range of counts and sizes passes, and counting only ever rises.
#include "net/line_tester.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint16_t count = 0, blockSize = 0;
    if (ParseLineTestHeader(data, uint32_t(size), &count, &blockSize) &&
        (count < 1 || count > LINE_TEST_MAX_COUNT || blockSize < 2 || blockSize > LINE_TEST_MAX_SIZE))
        __builtin_trap();
    tag_KLDNETWORKTESTCLIENT test{};
    // The rest of the input as a run of datagrams of 2-byte sequence numbers.
    for (size_t at = 0; at + 1 < size; at += 2) {
        uint32_t before = test.counted;
        uint16_t last = test.lastSequence;
        CountLineTestDatagram(&test, data + at, 2);
        if (test.counted < before || test.counted > before + 1 || test.lastSequence < last) __builtin_trap();
    }
    return 0;
}
