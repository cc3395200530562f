// The lobby client's frame gatherer reads whatever the server sends, cut anywhere: every block
// it queues must stay inside its own bytes, and a block that is full must hold its header.
#include "lobby/lobby_frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte gives the chunk length, so that headers and payloads split everywhere.
    size_t step = size_t(data[0] % 64) + 1;
    CFrameQueue queue;
    std::vector<uint8_t> chunk;
    for (size_t at = 1; at < size; at += step) {
        size_t n = at + step > size ? size - at : step;
        chunk.assign(data + at, data + at + n);
        if (!GatherFrames(&queue, chunk.data(), int32_t(n))) break;
        while (queue.oldest && queue.oldest->filled >= queue.oldest->total) {
            CFrameBlock* b = queue.PopFront();
            if (b->total < int32_t(kLobbyHeaderSize) || b->filled != b->total) __builtin_trap();
            ScramblePacket(b->bytes + kLobbyHeaderSize, uint32_t(b->total) - kLobbyHeaderSize, 0x11);
            FreeFrameBlock(b);
        }
    }
    for (CFrameBlock* b = queue.oldest; b; b = b->next)
        if (b->filled > b->total || b->total > int32_t(kLobbyMaxPayload + kLobbyHeaderSize)) __builtin_trap();
    return 0;
}
