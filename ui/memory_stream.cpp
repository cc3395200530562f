/*
 * Serves bounded element reads from memory, moving the cursor on with each copy.
 */
#include "ui/memory_stream.h"

#include <cstring>

int32_t ReadMemoryStream(tag_KLDMEMORYSTREAM* stream, void* destination, uint32_t elementSize,
                         uint32_t count) {
    if (!destination) return -1;
    if (!stream || stream->position >= stream->size) return 0;
    // The product is 64-bit so that it cannot wrap. A request for exactly what is left takes the
    // tail path.
    const uint64_t wanted = uint64_t(elementSize) * count;
    const uint64_t left = stream->size - stream->position;
    if (wanted < left) {
        memcpy(destination, stream->data + stream->position, size_t(wanted));
        stream->position += uint32_t(wanted);
        return int32_t(count);
    }
    memcpy(destination, stream->data + stream->position, size_t(left));
    stream->position = stream->size;
    return elementSize ? int32_t(left / elementSize) : 0;
}
