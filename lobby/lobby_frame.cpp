// Scrambling, the client's frames, and the gathering of the server's frames into the queue.
#include "lobby/lobby_frame.h"

#include "platform/formats/byte_order.h"
#include "ui/aligned_alloc.h"

#include <algorithm>
#include <cstring>

// Indexed by position modulo 256. Both ends of the connection must hold the same table, so a
// changed entry makes the streams unreadable.
const uint8_t kLobbyPositionTable[256] = {
    0xB4, 0xF3, 0x64, 0x63, 0xFA, 0x95, 0xF9, 0x6C, 0x3D, 0x18, 0x57, 0xD3, 0x5F, 0x46, 0x92, 0x13,
    0xDD, 0xB9, 0x20, 0xC9, 0xCC, 0x29, 0x33, 0xDA, 0x95, 0x76, 0xD8, 0x64, 0x70, 0x74, 0xD4, 0x65,
    0xA1, 0x7A, 0x39, 0x2D, 0x75, 0xA9, 0xCC, 0x85, 0xFB, 0xFD, 0x16, 0x9D, 0x83, 0x15, 0x4C, 0xB6,
    0xD8, 0xC2, 0xE0, 0x94, 0x3D, 0x51, 0xE3, 0xA1, 0x28, 0x99, 0x21, 0xE1, 0xC0, 0xC3, 0xFB, 0x9A,
    0x18, 0xDC, 0x02, 0xBF, 0x29, 0x1C, 0x58, 0x20, 0x91, 0xF4, 0xC7, 0x54, 0x0E, 0xD9, 0x9E, 0x62,
    0xB9, 0xD3, 0x50, 0x32, 0x02, 0xC4, 0xCA, 0xB6, 0x6F, 0x79, 0x97, 0xD7, 0x14, 0x72, 0xB6, 0x22,
    0xD1, 0x71, 0x37, 0x2F, 0x4E, 0xC5, 0x98, 0xD5, 0xB7, 0x53, 0xE1, 0x0F, 0x38, 0x69, 0x81, 0xAD,
    0x38, 0x43, 0xE7, 0xBA, 0x55, 0x59, 0xE0, 0xB0, 0x22, 0x6E, 0xB3, 0x5E, 0xA2, 0x59, 0xFE, 0x95,
    0x84, 0x92, 0x4F, 0x96, 0x1C, 0x7C, 0x81, 0x3B, 0x25, 0x74, 0xDD, 0xE8, 0x39, 0x9D, 0xEC, 0x2F,
    0x0C, 0x6A, 0x1D, 0x45, 0x6C, 0xE8, 0x1C, 0x29, 0xF9, 0xD1, 0xEC, 0x8E, 0xA4, 0x51, 0xCA, 0x8D,
    0xE8, 0x95, 0xC2, 0x0C, 0xCB, 0x19, 0x0E, 0xEB, 0x93, 0xAE, 0x31, 0xF5, 0x49, 0x4E, 0xD8, 0x81,
    0xEF, 0xA0, 0x6B, 0xEB, 0x80, 0x49, 0x76, 0xB7, 0xAC, 0xF8, 0xBB, 0x7E, 0x50, 0x30, 0x13, 0xA0,
    0xB7, 0xD4, 0x09, 0xA8, 0x93, 0x74, 0x34, 0x7D, 0xB9, 0x5A, 0x58, 0x4E, 0xA0, 0x53, 0x3B, 0x3B,
    0x98, 0x3D, 0x49, 0xC4, 0xCA, 0x55, 0xE7, 0xF2, 0xF3, 0x3D, 0x97, 0x47, 0xDF, 0xD0, 0xD0, 0x67,
    0xA8, 0xA6, 0x9B, 0x83, 0xAC, 0x66, 0xED, 0x89, 0x4F, 0xCE, 0xC8, 0x0D, 0x75, 0x83, 0x10, 0xF5,
    0xBE, 0x9A, 0x2E, 0xE7, 0x80, 0xE2, 0x66, 0x74, 0x85, 0xF7, 0xF9, 0x01, 0x89, 0x08, 0xFA, 0x79,
};

// XOR undoes itself, so the same call with the same key scrambles and restores. Positions restart
// at 0 on each call, so a header or payload must be passed whole, not in arbitrary pieces.
void ScramblePacket(uint8_t* bytes, uint32_t count, uint8_t key) {
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] ^= uint8_t(kLobbyPositionTable[i & 0xFF] ^ key);
}

// Kind lies at bytes 1-2, the zero code at 3-4, the length at 5-8 and the payload from 9. A
// payload of 5 bytes puts the end marker at out[14] and returns 15.
uint32_t BuildLobbyClientFrame(uint16_t kind, const void* payload, uint32_t length, uint8_t sessionKey,
                               uint8_t* out) {
    out[0] = kLobbyStartMarker;
    PutLe16(out + 1, kind);
    PutLe16(out + 3, 0);
    PutLe32(out + 5, length);
    // Header and payload are scrambled separately, each from position 0 with its own key; the two
    // markers stay plain.
    ScramblePacket(out + 1, kLobbyHeaderSize, kLobbyHeaderKey);
    // With no payload the pointer is not touched, so it may be null.
    if (length > 0) {
        memcpy(out + 9, payload, length);
        ScramblePacket(out + 9, length, sessionKey);
    }
    out[9 + length] = kLobbyEndMarker;
    return length + kLobbyClientFrameExtra;
}

int CFrameQueue::PushBack(const uint8_t* bytes, int32_t total, int32_t available) {
    if (total < 0) return 0;
    auto* node = static_cast<CFrameBlock*>(AllocAligned(sizeof(CFrameBlock), 16));
    if (!node) return 0;
    // The spare byte means that a total of 0 still asks for memory.
    node->bytes = static_cast<uint8_t*>(AllocAligned(size_t(total) + 1, 16));
    if (!node->bytes) {
        FreeAligned(node);
        return 0;
    }
    node->total = total;
    // Keeps filled between 0 and total, which GatherFrames relies on when it works out how much is
    // still to come.
    node->filled = std::clamp(available, 0, total);
    if (node->filled > 0) memcpy(node->bytes, bytes, size_t(node->filled));
    node->next = nullptr;
    node->prev = newest;
    if (newest)
        newest->next = node;
    else
        oldest = node;
    newest = node;
    ++count;
    return 1;
}

CFrameBlock* CFrameQueue::PopFront() {
    CFrameBlock* node = oldest;
    if (!node) return nullptr;
    oldest = node->next;
    // Taking the last block must clear both ends, or the next PushBack would link to a block
    // already handed out.
    if (oldest)
        oldest->prev = nullptr;
    else
        newest = nullptr;
    node->next = node->prev = nullptr;
    --count;
    return node;
}

void FreeFrameBlock(CFrameBlock* block) {
    if (!block) return;
    FreeAligned(block->bytes);
    FreeAligned(block);
}

// A half-gathered header is dropped too, so the next chunk is read from a frame's start.
void CFrameQueue::Clear() {
    while (CFrameBlock* node = PopFront())
        FreeFrameBlock(node);
    count = 0;
    partialLength = 0;
}

namespace {
// Starts the block of a frame whose descrambled header is at header; the payload bytes that
// follow in this chunk are copied by the caller's next round.
int StartFrame(CFrameQueue* queue, uint8_t* header) {
    ScramblePacket(header, kLobbyHeaderSize, kLobbyHeaderKey);
    uint32_t length = GetLe32(header + 4);
    // Checked before the header size is added, so the total is at most 614,408 and fits an
    // int32_t.
    if (length > kLobbyMaxPayload) return 0;
    int32_t total = int32_t(length + kLobbyHeaderSize);
    // Readers of the block find the total here: a payload of 100 bytes is stored as 108.
    PutLe32(header + 4, uint32_t(total));
    return queue->PushBack(header, total, int32_t(kLobbyHeaderSize));
}
} // namespace

// Each round either fills the newest block or gathers a header, so one chunk may end one frame,
// hold several and begin another. A result of 1 does not mean the newest frame is complete;
// compare filled with total.
int GatherFrames(CFrameQueue* queue, const uint8_t* bytes, int32_t count) {
    int32_t pos = 0;
    while (pos < count) {
        CFrameBlock* last = queue->newest;
        // Only the newest block can be incomplete, because a new one starts only after it is full.
        // A frame without payload is full at once, and the next round goes on to a header.
        if (last && last->filled < last->total) {
            int32_t n = std::min(last->total - last->filled, count - pos);
            memcpy(last->bytes + last->filled, bytes + pos, size_t(n));
            last->filled += n;
            pos += n;
            continue;
        }
        // A new frame: gather its header, which may have begun in an earlier chunk.
        int32_t need = int32_t(kLobbyHeaderSize - queue->partialLength);
        int32_t n = std::min(need, count - pos);
        memcpy(queue->partialHeader + queue->partialLength, bytes + pos, size_t(n));
        queue->partialLength += uint32_t(n);
        pos += n;
        // The chunk ended inside the header. If 5 bytes came now, the next call needs 3 more.
        if (queue->partialLength < kLobbyHeaderSize) return 1;
        // Reset before the block starts, so the next frame's header is gathered from byte 0 again.
        queue->partialLength = 0;
        if (!StartFrame(queue, queue->partialHeader)) return 0;
    }
    return 1;
}
