// PackBits run-length decoding of Photoshop channel data.
#include "ui/psd_load.h"

#include <cstring>

uint32_t DecodePackBitsCounted(const uint8_t* source, uint32_t sourceSize, uint8_t* output,
                               uint32_t outputSize, uint32_t* used) {
    uint32_t in = 0, out = 0;
    // A full output ends the loop before another header is read, so the used count stops right
    // after the run that filled it; ReadMergedImage relies on this to find the next plane.
    while (in < sourceSize && out < outputSize) {
        const uint8_t n = source[in++];
        if (n < 128) {
            // A literal run: the source moves past all of it even when the output is full.
            uint32_t literal = uint32_t(n) + 1;
            if (literal > sourceSize - in) literal = sourceSize - in;
            const uint32_t copied = literal < outputSize - out ? literal : outputSize - out;
            memcpy(output + out, source + in, copied);
            in += literal;
            out += copied;
        } else if (n > 128) {
            if (in >= sourceSize) break;
            const uint8_t value = source[in++];
            // Header 254 gives 257 - 254 = 3 copies of the value; the run is then cut to the room
            // left.
            uint32_t run = 257u - n;
            if (run > outputSize - out) run = outputSize - out;
            memset(output + out, value, run);
            out += run;
        }
    }
    if (used) *used = in;
    return out;
}

// The null checks are here; DecodePackBitsCounted expects valid pointers.
uint32_t DecodePackBits(const uint8_t* source, uint32_t sourceSize, uint8_t* output, uint32_t outputSize) {
    if (!source || !output) return 0;
    return DecodePackBitsCounted(source, sourceSize, output, outputSize, nullptr);
}
